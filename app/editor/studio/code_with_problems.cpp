/*
 * Shows the code view with an optional, resizable strip of problems below it. The strip is a view
 * of its own that listens to the diagnostics hub, so a notice from the hub rebuilds the list and
 * leaves the code alone. The outer state measures the available height, clamps the strip to it and
 * handles dragging. While a drag lasts, the height lives in `m_dragHeight`; afterwards it is
 * handed to the owner through `onHeightChanged` and comes back as `problemsHeight`.
 */
#include "code_with_problems.h"

#include "pane_layout.h"

#include "async/subscription.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/diagnostics_panel_widget.h"
#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"

#include <algorithm>
#include <optional>

namespace quorl {

// Orders by severity with the lowest enum value first, then by file, then by start line. For one
// severity, b:1, a:9, a:2 becomes a:2, a:9, b:1. The sort is stable and ignores columns, so
// problems on the same line keep the order they came in.
std::vector<QuorlIssue> problemsInPanelOrder(std::vector<QuorlIssue> issues)
{
    std::stable_sort(issues.begin(), issues.end(), [](const QuorlIssue& a, const QuorlIssue& b) {
        if (a.severity != b.severity)
            return int(a.severity) < int(b.severity);
        if (a.file != b.file)
            return a.file < b.file;
        return a.range.start.line < b.range.start.line;
    });
    return issues;
}

namespace {

using tk::make;
using tk::ViewPtr;

// The grip above the strip is taller than the line it draws, so it is easy to catch.
constexpr double kGripHeight = 5;

// The strip's list, rebuilt by the hub's notices alone.
class ProblemsStrip final : public tk::StatefulView {
public:
    using Props = CodeWithProblems::Props;
    TK_VIEW_CLASS(ProblemsStrip)
    explicit ProblemsStrip(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Holds at most one listener on the hub, following it from `initState` until `dispose`.
class ProblemsStripState final : public tk::State<ProblemsStrip> {
public:
    void initState() override { follow(); }
    void didUpdateView(const tk::View& old) override
    {
        // Re-subscribes only when the hub itself is another one; changed callbacks are picked up
        // by `build`, which reads the current props.
        if (static_cast<const ProblemsStrip&>(old).props().hub != view().props().hub)
            follow();
    }
    // The listener captures `this`, so it has to be cancelled before the state goes away.
    void dispose() override { m_hubChanges.cancel(); }

    ViewPtr build(tk::BuildContext&) override
    {
        const CodeWithProblems::Props& props = view().props();
        auto panel =
            make<DiagnosticsPanelWidget>({.key = tk::valueKey(Value(u"studio:problems"_qs)),
                                          .issues = problemsInPanelOrder(props.hub->deduplicated()),
                                          .onOpenIssue = props.onOpenIssue,
                                          .onClose = props.onClose,
                                          .onFix = props.onFix,
                                          .onFixAll = props.onFixAll,
                                          .onIgnore = props.onIgnore,
                                          .onRevealData = props.onRevealData});
        if (!props.problemsFocus)
            return panel;
        return make<tk::Focus>({.child = std::move(panel), .focusNode = props.problemsFocus});
    }

private:
    void follow()
    {
        // Cancelling first keeps the old hub from calling back after a switch, also when the new
        // hub is null.
        m_hubChanges.cancel();
        if (DiagnosticsHub* hub = view().props().hub)
            m_hubChanges = hub->addListener([this] { setState(); });
    }

    Subscription m_hubChanges;
};

std::unique_ptr<tk::StateBase> ProblemsStrip::createState() const
{
    return std::make_unique<ProblemsStripState>();
}

class CodeWithProblemsState final : public tk::State<CodeWithProblems> {
public:
    ViewPtr build(tk::BuildContext& context) override
    {
        // One structure whether the strip shows or not, so that opening it keeps the editor's
        // state (its caret, its focus) in place.
        const tk::Color border = QuorlEditorTheme::of(context).colors().border;
        // The height is known only during layout, hence the builder. The border colour is read
        // from the outer context and carried in by value.
        return make<tk::LayoutBuilder>(
            {.builder = [this, border](tk::BuildContext&, const tk::BoxConstraints& constraints) {
                return layout(constraints.maxHeight, border);
            }});
    }

private:
    ViewPtr layout(double available, tk::Color border)
    {
        const CodeWithProblems::Props& props = view().props();
        // The code is the first child of the column with or without the strip, which is what keeps
        // its state when the strip appears.
        std::vector<ViewPtr> column{make<tk::Expanded>({.child = props.code})};
        if (!props.problemsOpen || !props.hub)
            return make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                     .children = std::move(column)});
        // A running drag takes precedence over the owner's height. Clamping on each layout keeps
        // the strip fitting when the window shrinks, without altering the stored value.
        const double height =
            clampProblemsHeight(m_dragHeight.value_or(props.problemsHeight), available);
        // Remembered for the drag handlers, which need the clamped height on screen and not the
        // one that was asked for.
        m_shownHeight = height;
        auto grip = make<tk::MouseRegion>(
            {.cursor = tk::MouseCursor::resizeRow,
             .child = make<tk::GestureDetector>(
                 {.child = make<tk::SizedBox>(
                      {.height = kGripHeight,
                       .child = make<tk::Align>(
                           {.child = make<tk::SizedBox>(
                                {.height = 1,
                                 .child = make<tk::ColoredBox>({.color = border})})})}),
                  .behavior = tk::HitTestBehavior::opaque,
                  .onVerticalDragStart =
                      [this](const tk::DragStartDetails&) { m_dragHeight = m_shownHeight; },
                  .onVerticalDragUpdate =
                      [this](const tk::DragUpdateDetails& details) {
                          // Dragging up makes the strip taller.
                          setState([&] {
                              // The delta is negative when moving up: 200 shown and a delta of -10
                              // give 210. Starting from the clamped height means that pulling past
                              // a limit does not pile up, so moving back takes effect at once.
                              m_dragHeight = m_shownHeight - details.primaryDelta.value_or(0);
                          });
                      },
                  .onVerticalDragEnd = [this](const tk::DragEndDetails&) { endDrag(); },
                  .onVerticalDragCancel = [this] { endDrag(); }})});
        column.push_back(std::move(grip));
        // The grip is part of the strip's height: a height of 200 leaves 195 for the list, and an
        // available 600 leaves 400 for the code.
        column.push_back(make<tk::SizedBox>(
            {.height = height - kGripHeight, .child = make<ProblemsStrip>(props)}));
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(column)});
    }

    // Serves both the end and the cancelling of a drag, so a cancelled drag keeps the height it
    // had reached and reports it.
    void endDrag()
    {
        if (!m_dragHeight)
            return;
        // Copied before the reset, because the next layout falls back to `problemsHeight` and
        // overwrites `m_shownHeight`. The owner must therefore store the reported height and pass
        // it back, or the strip returns to its old size.
        const double height = m_shownHeight;
        setState([this] { m_dragHeight.reset(); });
        if (view().props().onHeightChanged)
            view().props().onHeightChanged(height);
    }

    // Set only while a drag is running; empty means the owner's `problemsHeight` applies.
    std::optional<double> m_dragHeight;
    double m_shownHeight = 0;
};

} // namespace

std::unique_ptr<tk::StateBase> CodeWithProblems::createState() const
{
    return std::make_unique<CodeWithProblemsState>();
}

} // namespace quorl
