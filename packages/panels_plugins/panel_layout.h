#pragma once

// "PanelLayout": a row or a column of resizable panels for the editor's own screens, on the
// toolkit's SplitView. Each child element of the markup is one panel; its parameters give the
// panel's id, size ("pixel" over "fraction", 1 when neither), limits, visibility and auto-hide,
// and its first child is the panel's content. When a child's parameters are bound to live data,
// the layout is rebuilt when the data changes; a layout whose panels differ only in content
// keeps the sizes the user dragged.
//
// While the panels' sizes change (a drag, a panel hiding) the engine's panelResizeDragNotifier
// is true, until 100 ms after the last change.

#include "render/builder_kinds.h"

#include "toolkit/foundation/axis.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/split_view.h"

#include "async/notifier.h"
#include "engine/timer.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlListenable;

struct PanelEntry {
    QString id;
    QuorlElementRef content;
    std::optional<double> pixel, minPixel, maxPixel;
    std::optional<double> fraction, minFraction, maxFraction;
    bool visible = true;
    bool autoHide = false;
    // Equal when everything but the content is.
    bool operator==(const PanelEntry& other) const;
};

// The engine's two busy flags: a panel layout's sizes are changing; the studio's own layout is.
[[nodiscard]] ValueNotifier<bool>& panelResizeDragNotifier();
[[nodiscard]] ValueNotifier<bool>& previewLayoutBusyNotifier();

// Holds one of the busy flags true from a change until 100 ms after the last one. Whoever moves
// a layout calls changed() on every step; release() (and the destructor) lets go at once.
class BusyFlagHold {
public:
    static constexpr Duration kHold = Duration::fromMilliseconds(100);

    explicit BusyFlagHold(ValueNotifier<bool>& (*flag)())
        : m_flag(flag)
    {}
    ~BusyFlagHold() { release(); }
    BusyFlagHold(const BusyFlagHold&) = delete;
    BusyFlagHold& operator=(const BusyFlagHold&) = delete;

    void changed();
    void release();

private:
    ValueNotifier<bool>& (*m_flag)();
    Timer m_timer;
    bool m_holding = false;
};

// The pane the split view is given for an entry.
[[nodiscard]] tk::SplitPane splitPaneOf(const PanelEntry& entry);

// The entries of the children, in order. Throws when a child has no content child or a size or
// limit is negative or not a number.
[[nodiscard]] std::vector<PanelEntry>
readPanelEntries(const std::vector<QuorlElementRef>& children);

class PanelLayout final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::Axis axis = tk::Axis::horizontal;
        std::vector<PanelEntry> entries{};
    };
    TK_VIEW_CLASS(PanelLayout)
    explicit PanelLayout(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Adds "PanelLayout" to the engine's element register.
void registerPanelLayoutBuilder();

} // namespace quorl
