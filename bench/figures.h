#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// What the benchmark programs share to report their figures.

inline double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// A budget in user terms beside the figure measured, one line each, e.g.
//   budget: add with repaint at 100000 entries: 1.31 ms, within 4 ms
// The programs exit non-zero when a budget is exceeded.
class Budgets {
public:
    void check(const char* what, double measured, double budget, const char* unit) {
        const bool within = measured <= budget;
        std::printf("budget: %s: %.3g %s, %s %.3g %s\n", what, measured, unit,
                    within ? "within" : "OVER", budget, unit);
        all_within = all_within && within;
    }
    int exit_status() const { return all_within ? 0 : 1; }

private:
    bool all_within = true;
};
