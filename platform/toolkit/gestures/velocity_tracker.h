#pragma once

// How fast a pointer moved when it was released: a least-squares fit of a quadratic to the last
// positions (at most 20, none older than 100 ms before the newest, and none after a pause of
// more than 40 ms, also before the release), whose slope at the newest sample is the velocity.
// Positions come with the events' time stamps; samples with no time between them give no estimate
// (zero velocity).

#include "toolkit/foundation/geometry.h"

#include "base/value.h"

#include <array>
#include <optional>
#include <vector>

namespace tk {

struct VelocityEstimate {
    // Pixels per second.
    Offset pixelsPerSecond;
    // How well the fit matches the samples, 0 to 1.
    double confidence = 0;
    // The time and distance the samples span.
    quorl::Duration duration{};
    Offset offset;
};

// Fits a polynomial of a degree to weighted points (x, y) by least squares (QR decomposition).
class LeastSquaresSolver {
public:
    LeastSquaresSolver(std::vector<double> x, std::vector<double> y, std::vector<double> w)
        : m_x(std::move(x))
        , m_y(std::move(y))
        , m_w(std::move(w))
    {}
    struct Fit {
        // The coefficients of x^0, x^1, ...
        std::vector<double> coefficients;
        double confidence = 0;
    };
    // Nothing when there are too few points or they do not determine a fit.
    [[nodiscard]] std::optional<Fit> solve(int degree) const;

private:
    std::vector<double> m_x, m_y, m_w;
};

class VelocityTracker {
public:
    void addPosition(quorl::Duration time, Offset position);
    // Nothing before the first position.
    [[nodiscard]] std::optional<VelocityEstimate> velocityEstimate() const;
    // As of `now` (the release): a pointer that rested longer than 40 ms since its last position
    // has no velocity.
    [[nodiscard]] std::optional<VelocityEstimate> velocityEstimateAt(quorl::Duration now) const;
    Offset velocity() const;
    void reset();

private:
    struct Sample {
        quorl::Duration time;
        Offset position;
    };
    static constexpr int kHistorySize = 20;
    static constexpr double kHorizonMilliseconds = 100;
    static constexpr double kAssumePointerMoveStoppedMilliseconds = 40;
    static constexpr int kMinSampleSize = 3;

    std::array<std::optional<Sample>, kHistorySize> m_samples{};
    int m_index = 0;
};

} // namespace tk
