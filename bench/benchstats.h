// What the benches that run their two sides in turns make of the rounds.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The ratios a[i] / b[i] of the rounds' pairs (each side's time against the other's in the same
// round): their median, least and greatest; all 0 for no pair.
struct PairedRatios {
    double median = 0, least = 0, greatest = 0;
};

inline PairedRatios RatiosOfPairs(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    if (ratios.empty())
        return {};
    return {Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end())};
}

} // namespace bench
