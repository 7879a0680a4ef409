#include "log/rounding.h"

#include <charconv>

double round_to_thousandths(double value) {
    // Fixed notation of the largest double needs 309 digits before the point.
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (written.ec != std::errc())
        return value;
    double rounded = value;
    std::from_chars(buffer, written.ptr, rounded);
    return rounded;
}
