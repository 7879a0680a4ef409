#include "playback/time_text.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Divides a number held as 32-bit limbs, least significant first, in place;
// returns the remainder.
std::uint32_t divide(std::vector<std::uint32_t>& limbs, std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
        const std::uint64_t part = remainder << 32 | *limb;
        *limb = static_cast<std::uint32_t>(part / divisor);
        remainder = part % divisor;
    }
    while (!limbs.empty() && limbs.back() == 0)
        limbs.pop_back();
    return static_cast<std::uint32_t>(remainder);
}

// Minutes and seconds of a whole number too large for any integer type,
// exactly: every double is a 53-bit integer times a power of two.
std::string split_large(double whole, int& second_part) {
    int exponent = 0;
    const double fraction = std::frexp(whole, &exponent);
    const auto digits = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    std::vector<std::uint32_t> limbs(static_cast<std::size_t>(exponent / 32), 0);
    const int shift = exponent % 32;
    const unsigned __int128 shifted = static_cast<unsigned __int128>(digits) << shift;
    for (int i = 0; i < 3; ++i)
        limbs.push_back(static_cast<std::uint32_t>(shifted >> (32 * i)));
    second_part = static_cast<int>(divide(limbs, 60));
    std::string minutes;
    while (!limbs.empty()) {
        std::string chunk = std::to_string(divide(limbs, 1000000000));
        if (!limbs.empty())
            chunk.insert(0, 9 - chunk.size(), '0');
        minutes.insert(0, chunk);
    }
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
