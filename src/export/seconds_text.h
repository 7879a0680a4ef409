#pragma once

#include <QByteArray>

#include <cstddef>

// Room write_seconds_text may need: the plain digits of any finite double
// (the smallest subnormal takes 326 characters), a sign and a ".0".
inline constexpr std::size_t seconds_text_max_size = 330;

// A position in seconds as the shortest plain decimal that reads back as the
// same double, with at least one digit after the point and never in exponent
// form: 0.0, 7.0, 12.5, 61.234, 100000.0. Writes at most
// seconds_text_max_size characters and returns the end.
char* write_seconds_text(char* out, double seconds);

QByteArray seconds_text(double seconds);
