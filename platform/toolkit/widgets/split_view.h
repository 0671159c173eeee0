#pragma once

// SplitView: panes in a row or a column with a draggable separator between each two visible ones.
// A pane's size is a number of logical pixels or a fraction; pixel panes take their size first and
// fraction panes share what is left in proportion to their fractions. Limits (pixels, or fractions
// of the whole extent) hold while laying out and while dragging. A pane with autoHide hides when a
// drag takes it below its minimum (or below 24 pixels without one).
//
// The SplitViewController holds the panes and is the one place sizes change: a drag writes the
// dragged sizes back into it (pixel panes keep pixels, fraction panes get new fractions), so a
// rebuild or a window resize keeps what the user chose. Changes that do not come from a drag
// (visibility, new sizes) animate over `animationDuration` with `curve`; drags follow the pointer.

#include "toolkit/animation/curves.h"
#include "toolkit/foundation/axis.h"
#include "toolkit/widgets/component.h"

#include "async/notifier.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk {

// A size or limit: logical pixels, or a fraction of the available extent.
struct SplitSize {
    double value = 1;
    bool pixels = false;
    static SplitSize pixel(double px) { return {px, true}; }
    static SplitSize fraction(double f) { return {f, false}; }
    bool operator==(const SplitSize&) const = default;
};

struct SplitPane {
    QString id;
    bool visible = true;
    SplitSize size{};
    std::optional<SplitSize> minimum{};
    std::optional<SplitSize> maximum{};
    bool autoHide = false;
    bool operator==(const SplitPane&) const = default;
};

// The extents of the panes along the axis (0 for hidden ones) that fill `available`, the room left
// once the separators are taken off. Limits are kept where the room allows.
[[nodiscard]] std::vector<double> resolveSplitExtents(const std::vector<SplitPane>& panes,
                                                      double available);

class SplitViewController final : public quorl::ChangeNotifier {
public:
    explicit SplitViewController(std::vector<SplitPane> panes);

    const std::vector<SplitPane>& panes() const { return m_panes; }
    // Whether the last change came from a separator drag (shown at once, not animated).
    bool lastChangeWasDrag() const { return m_lastChangeWasDrag; }

    void setPanes(std::vector<SplitPane> panes);
    void setVisible(const QString& id, bool visible);
    // Moves the separator after visible pane `before` by `delta` pixels (positive grows it),
    // within both panes' limits; `available` is the extent without separators.
    void dragSeparator(std::size_t before, double delta, double available);

private:
    std::vector<SplitPane> m_panes;
    bool m_lastChangeWasDrag = false;
};

class SplitView final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        Axis axis = Axis::horizontal;
        std::shared_ptr<SplitViewController> controller{};
        // The content of the pane with this id; null gives an empty box.
        std::function<ViewPtr(const QString& id)> paneBuilder{};
        double separatorThickness = 6;
        quorl::Duration animationDuration = quorl::Duration::fromMilliseconds(250);
        const Curve* curve = &Curves::easeInOut;
    };
    TK_VIEW_CLASS(SplitView)
    TK_VIEW_FACTORY(SplitView)
    explicit SplitView(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
