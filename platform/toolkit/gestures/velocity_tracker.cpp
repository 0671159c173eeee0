/*
 * Keeps the latest pointer positions in a ring and turns them into a velocity on request. Adding a
 * position overwrites the oldest slot; a query walks the ring backwards from the newest sample,
 * gathers x, y and time, and fits each axis against time on its own. Time is counted from the
 * newest sample, so the linear coefficient of each fit is the slope at that moment. Queries change
 * no state and compute the fit afresh.
 */
#include "toolkit/gestures/velocity_tracker.h"

#include <cmath>

namespace tk {

namespace {

constexpr double kPrecisionErrorTolerance = 1e-10;

// The length comes from a, so b must hold at least as many values.
double dot(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

double milliseconds(quorl::Duration d)
{
    return double(d.microseconds) / 1000.0;
}

} // namespace

std::optional<LeastSquaresSolver::Fit> LeastSquaresSolver::solve(int degree) const
{
    const std::size_t m = m_x.size();
    const std::size_t n = std::size_t(degree) + 1;
    // A degree of -1 would make n zero and pass the n > m test, so the sign is tested separately,
    // before anything is allocated.
    if (degree < 0 || n > m || m_y.size() != m || m_w.size() != m)
        return std::nullopt;

    // The Vandermonde matrix of the points, weighted, one row per power.
    std::vector<std::vector<double>> a(n, std::vector<double>(m));
    for (std::size_t h = 0; h < m; ++h) {
        a[0][h] = m_w[h];
        for (std::size_t i = 1; i < n; ++i)
            a[i][h] = a[i - 1][h] * m_x[h];
    }
    // Gram-Schmidt: A = QR with orthonormal rows of Q and R upper triangular.
    std::vector<std::vector<double>> q(n, std::vector<double>(m));
    std::vector<std::vector<double>> r(n, std::vector<double>(n));
    for (std::size_t j = 0; j < n; ++j) {
        q[j] = a[j];
        for (std::size_t i = 0; i < j; ++i) {
            // The projection is taken from the already reduced row, not from a[j], which loses
            // less precision when the powers are nearly parallel.
            const double d = dot(q[j], q[i]);
            for (std::size_t h = 0; h < m; ++h)
                q[j][h] -= d * q[i][h];
        }
        const double norm = std::sqrt(dot(q[j], q[j]));
        // Repeated times can end up here: x = -10, -10, 0 gives the rows (-10, -10, 0) and (100,
        // 100, 0), and the second is a multiple of the first, so about nothing remains of it. The
        // negated comparison also rejects NaN.
        if (!(norm >= kPrecisionErrorTolerance))
            return std::nullopt; // the points do not determine this degree
        for (std::size_t h = 0; h < m; ++h)
            q[j][h] /= norm;
        for (std::size_t i = 0; i < n; ++i)
            r[j][i] = i < j ? 0.0 : dot(q[j], a[i]);
    }
    // Back substitution: R b = Q^T (w y).
    std::vector<double> wy(m);
    for (std::size_t h = 0; h < m; ++h)
        wy[h] = m_y[h] * m_w[h];
    Fit fit;
    fit.coefficients.assign(n, 0.0);
    // Highest power first, since each coefficient needs those above it; testing before the
    // decrement lets the unsigned index stop after 0.
    for (std::size_t i = n; i-- > 0;) {
        double c = dot(q[i], wy);
        for (std::size_t j = n - 1; j > i; --j)
            c -= r[i][j] * fit.coefficients[j];
        fit.coefficients[i] = c / r[i][i];
    }
    // Confidence: one minus the share of the variance the fit leaves unexplained.
    double mean = 0;
    for (double y : m_y)
        mean += y;
    mean /= double(m);
    double sumSquaredError = 0, sumSquaredTotal = 0;
    for (std::size_t h = 0; h < m; ++h) {
        double term = 1;
        double error = m_y[h] - fit.coefficients[0];
        for (std::size_t i = 1; i < n; ++i) {
            term *= m_x[h];
            error -= term * fit.coefficients[i];
        }
        // The weights are squared because the fit scaled both the powers and y by w.
        sumSquaredError += m_w[h] * m_w[h] * error * error;
        const double v = m_y[h] - mean;
        sumSquaredTotal += m_w[h] * m_w[h] * v * v;
    }
    // When y hardly varies the ratio would divide by about zero, so such a fit counts as perfect;
    // a purely horizontal drag thus keeps the confidence of its x fit.
    fit.confidence =
        sumSquaredTotal <= kPrecisionErrorTolerance ? 1.0 : 1.0 - sumSquaredError / sumSquaredTotal;
    return fit;
}

void VelocityTracker::addPosition(quorl::Duration time, Offset position)
{
    if (!position.isFinite())
        return;
    // The index moves before the write, so it names the newest sample; from slot 19 it wraps to 0.
    m_index = (m_index + 1) % kHistorySize;
    m_samples[std::size_t(m_index)] = Sample{time, position};
}

void VelocityTracker::reset()
{
    m_samples = {};
    m_index = 0;
}

std::optional<VelocityEstimate> VelocityTracker::velocityEstimate() const
{
    const std::optional<Sample>& newest = m_samples[std::size_t(m_index)];
    if (!newest)
        return std::nullopt;
    std::vector<double> x, y, w, time;
    Sample previous = *newest;
    Sample oldest = *newest;
    int index = m_index;
    int count = 0;
    // From the newest back, while the samples are recent and the pointer kept moving.
    do {
        const std::optional<Sample>& sample = m_samples[std::size_t(index)];
        if (!sample)
            break;
        // The age is measured to the newest sample, the gap to the next newer one. With samples at
        // 0, 50 and 60 ms the walk takes 60 and 50, then stops at 0, whose gap is 50 ms though its
        // age of 60 is allowed.
        const double age = milliseconds(newest->time) - milliseconds(sample->time);
        const double gap = std::abs(milliseconds(sample->time) - milliseconds(previous.time));
        previous = *sample;
        if (age > kHorizonMilliseconds || gap > kAssumePointerMoveStoppedMilliseconds)
            break;
        oldest = *sample;
        x.push_back(sample->position.dx);
        y.push_back(sample->position.dy);
        w.push_back(1.0);
        time.push_back(-age);
        index = (index == 0 ? kHistorySize : index) - 1;
        ++count;
    } while (count < kHistorySize);

    VelocityEstimate estimate;
    estimate.duration = quorl::Duration{newest->time.microseconds - oldest.time.microseconds};
    estimate.offset = newest->position - oldest.position;
    estimate.confidence = 1.0;
    if (count >= kMinSampleSize) {
        const std::optional<LeastSquaresSolver::Fit> xFit = LeastSquaresSolver(time, x, w).solve(2);
        if (xFit) {
            const std::optional<LeastSquaresSolver::Fit> yFit =
                LeastSquaresSolver(time, y, w).solve(2);
            if (yFit) {
                // Slopes per millisecond, as pixels per second.
                estimate.pixelsPerSecond = {xFit->coefficients[1] * 1000,
                                            yFit->coefficients[1] * 1000};
                estimate.confidence = xFit->confidence * yFit->confidence;
                return estimate;
            }
        }
    }
    // Too few samples, or no time between them: no measurable speed.
    estimate.pixelsPerSecond = {};
    return estimate;
}

std::optional<VelocityEstimate> VelocityTracker::velocityEstimateAt(quorl::Duration now) const
{
    std::optional<VelocityEstimate> estimate = velocityEstimate();
    const std::optional<Sample>& newest = m_samples[std::size_t(m_index)];
    // Just the speed is cleared; confidence, duration and offset still describe the samples.
    if (estimate && newest &&
        milliseconds(now) - milliseconds(newest->time) > kAssumePointerMoveStoppedMilliseconds)
        estimate->pixelsPerSecond = {};
    return estimate;
}

Offset VelocityTracker::velocity() const
{
    const std::optional<VelocityEstimate> estimate = velocityEstimate();
    return estimate ? estimate->pixelsPerSecond : Offset{};
}

} // namespace tk
