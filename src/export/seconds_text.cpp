#include "export/seconds_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Below this, doubles lie far closer together than a thousandth.
constexpr double thousandths_exact_below = 8589934592.0; // 2^33

// Positions are kept rounded to thousandths, and such a value's shortest
// round-trip text is simply its thousandths with the trailing zeros dropped:
// any shorter decimal is at least 0.001 away, which is far more than the gap
// between neighbouring doubles below 2^33. Writing that directly is several
// times faster than the general search, which matters for long logs.
char* write_thousandths(char* out, long long thousandths) {
    out = std::to_chars(out, out + 20, thousandths / 1000).ptr;
    *out++ = '.';
    int fraction = static_cast<int>(thousandths % 1000);
    if (fraction == 0) {
        *out++ = '0';
        return out;
    }
    int digits = 3;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return out + digits;
}

} // namespace

char* write_seconds_text(char* out, double seconds) {
    if (!std::signbit(seconds) && seconds < thousandths_exact_below) {
        // Any rounding will do: the check below decides.
        const auto thousandths = static_cast<long long>(seconds * 1000.0 + 0.5);
        if (static_cast<double>(thousandths) / 1000.0 == seconds)
            return write_thousandths(out, thousandths);
    }
    // Fixed notation without a precision is the shortest round trip in plain
    // digits; the format-less form would write 100000.0 as "1e+05".
    const auto result =
        std::to_chars(out, out + seconds_text_max_size - 2, seconds, std::chars_format::fixed);
    char* end = result.ptr;
    if (std::isfinite(seconds) && std::find(out, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

QByteArray seconds_text(double seconds) {
    char buffer[seconds_text_max_size];
    return QByteArray(buffer, write_seconds_text(buffer, seconds) - buffer);
}
