#pragma once

// A motion scene measured at several moments: the screen facts of each moment, and the elements
// followed from frame to frame (traces), which the motion checks judge across time.
//
// Pure data, immutable once built; thread-agnostic. The traces are built once, when the model is
// made, and shared by every check that reads it.

#include "mcp_tools/vision/screen_model.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace quorl {

// One measured moment: the time asked for and the screen drawn then.
struct MotionSample {
    double seconds = 0;
    ScreenModel screen;
};

// One element followed through the frames.
struct MotionTrace {
    QString key;
    // One slot per sample: the trace's node in that sample, or nothing.
    std::vector<std::optional<ScreenFactNode>> nodes;

    // The indices of the filled slots, ascending.
    [[nodiscard]] std::vector<std::size_t> presentAt() const;
    // The node in the first filled slot; null for a trace without one.
    [[nodiscard]] const ScreenFactNode* first() const;
};

class MotionModel {
public:
    // `samples` in ascending time, as they were gathered.
    explicit MotionModel(std::vector<MotionSample> samples = {});

    [[nodiscard]] const std::vector<MotionSample>& samples() const { return m_samples; }
    // In the order in which their keys first appear, walking the samples and each one's nodes.
    [[nodiscard]] const std::vector<MotionTrace>& traces() const { return m_traces; }
    // The trace with that key, or null.
    [[nodiscard]] const MotionTrace* trace(const QString& key) const;

    // The seconds of the first and of the last sample; 0 without samples.
    [[nodiscard]] double from() const;
    [[nodiscard]] double to() const;

    // Whether the node can be seen in the sample: sized, not hidden, offstage or unplaced, not
    // empty or transparent, with ink, and inside what its clip leaves of the screen.
    [[nodiscard]] bool visibleAt(std::size_t sample, const ScreenFactNode& node) const;

    // "<sourcePath>:<sourceOffset>#<ordinal>", or "n/<name>#<ordinal>" without a source
    // position; `ordinal` counts the nodes of the same source (or name) before it in its frame,
    // so the n-th element built from one place is matched with the n-th of every other frame.
    [[nodiscard]] static QString identify(const ScreenFactNode& node, int ordinal);

private:
    void buildTraces();

    std::vector<MotionSample> m_samples;
    std::vector<MotionTrace> m_traces;
    QHash<QString, std::size_t> m_traceIndex;
};

// Time text of the motion reports: whole seconds as an integer ("2"), others with at most two
// decimals and no trailing zeros ("1.5", "0.25"; 1.999 gives "2").
[[nodiscard]] QString formatSeconds(double seconds);

// "<from>s–<to>s"
[[nodiscard]] QString formatSpan(double from, double to);

} // namespace quorl
