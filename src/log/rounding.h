#pragma once

// The value rounded to the nearest thousandth, ties to even. Rounding works on
// the exact binary value, so 1.0005 (stored just below) gives 1.0 and 0.0625
// (an exact tie) gives 0.062.
double round_to_thousandths(double value);
