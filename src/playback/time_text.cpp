#include "playback/time_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Minutes and seconds of a whole number too large for any integer type,
// exactly: its plain digits are exact, and long division by 60 runs on them.
std::string split_large(double whole, int& second_part) {
    char digits[400];
    const char* end =
        std::to_chars(digits, digits + sizeof digits, whole, std::chars_format::fixed).ptr;
    std::string minutes;
    int remainder = 0;
    for (const char* p = digits; p != end; ++p) {
        remainder = remainder * 10 + (*p - '0');
        if (!minutes.empty() || remainder >= 60)
            minutes += static_cast<char>('0' + remainder / 60);
        remainder %= 60;
    }
    second_part = remainder;
    return minutes;
}

} // namespace

QString format_time(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return QStringLiteral("00:00");
    // Both parts come from one floor of the whole value, so no value just
    // under a minute's end can round into the next minute.
    const double whole = std::floor(seconds);
    int second_part = 0;
    std::string minutes;
    if (whole < std::ldexp(1.0, 64)) {
        const auto total = static_cast<std::uint64_t>(whole);
        minutes = std::to_string(total / 60);
        second_part = static_cast<int>(total % 60);
    } else {
        minutes = split_large(whole, second_part);
    }
    QString text;
    if (minutes.size() < 2)
        text += QLatin1Char('0');
    text += QLatin1String(minutes.data(), static_cast<qsizetype>(minutes.size()));
    text += QLatin1Char(':');
    text += QLatin1Char(static_cast<char>('0' + second_part / 10));
    text += QLatin1Char(static_cast<char>('0' + second_part % 10));
    return text;
}
