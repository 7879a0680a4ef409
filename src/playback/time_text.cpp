#include "playback/time_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

QString format_time(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return QStringLiteral("00:00");
    // Both parts come from one floor of the whole value, so no boundary value
    // can round into the next minute.
    const double whole = std::floor(seconds);
    char buffer[400];
    char* end;
    int second_part;
    if (whole < 9.0e18) {
        const auto total = static_cast<std::uint64_t>(whole);
        end = std::to_chars(buffer, buffer + sizeof buffer, total / 60).ptr;
        second_part = static_cast<int>(total % 60);
    } else {
        // Past 2^63 every double is a whole number, so fmod is exact.
        second_part = static_cast<int>(std::fmod(whole, 60.0));
        end = std::to_chars(buffer, buffer + sizeof buffer, (whole - second_part) / 60.0,
                            std::chars_format::fixed, 0)
                  .ptr;
    }
    QString text;
    if (end - buffer < 2)
        text += QLatin1Char('0');
    text += QLatin1String(buffer, end - buffer);
    text += QLatin1Char(':');
    text += QLatin1Char(static_cast<char>('0' + second_part / 10));
    text += QLatin1Char(static_cast<char>('0' + second_part % 10));
    return text;
}
