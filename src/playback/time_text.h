#pragma once

#include <QString>

// Minutes and seconds, both truncated and zero-padded to two digits at least:
// 0 gives "00:00", 61.5 gives "01:01", 6000 gives "100:00". Negative and
// non-finite values give "00:00".
QString format_time(double seconds);
