/*
 * Turns distances between neighbouring key values into a running sum of seconds. pathKeyTimes asks
 * pathSegmentLength about each pair of neighbours, and one pair that cannot be measured voids the
 * whole result, so a caller gets a moment for each key or none.
 */
#include "analyzer/path_times.h"

#include <cmath>

namespace quorl {

std::optional<double> pathSegmentLength(const Value& from, const Value& to)
{
    if (from.isNumber() && to.isNumber())
        return std::abs(to.toNumber() - from.toNumber());
    if (!from.isList() || !to.isList())
        return std::nullopt;
    const ValueList& a = *from.toList();
    const ValueList& b = *to.toList();
    if (a.size() != b.size())
        return std::nullopt;
    double sum = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (!a[k].isNumber() || !b[k].isNumber())
            return std::nullopt;
        const double step = b[k].toNumber() - a[k].toNumber();
        sum += step * step;
    }
    return std::sqrt(sum);
}

std::optional<std::vector<double>> pathKeyTimes(const std::vector<Value>& values,
                                                const std::vector<double>& pauses, double speed)
{
    // Written so that a NaN speed proceeds, as the timeline's own reading does.
    if (speed <= 0 || values.empty())
        return std::nullopt;
    std::vector<double> moments{0.0};
    for (std::size_t k = 1; k < values.size(); ++k) {
        const std::optional<double> distance = pathSegmentLength(values[k - 1], values[k]);
        if (!distance)
            return std::nullopt;
        const double pause = k - 1 < pauses.size() ? pauses[k - 1] : 0.0;
        // The pause belongs to the key being left, hence index k - 1. Values 0, 30, 10 with pauses
        // {1} and speed 10 give 0, then 0 + 1 + 3 = 4, then 4 + 0 + 2 = 6.
        moments.push_back(moments.back() + pause + *distance / speed);
    }
    return moments;
}

} // namespace quorl
