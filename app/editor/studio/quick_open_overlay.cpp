/*
 * Shows a search dialog and connects its input to a QuickOpenSearch that the dialog's state owns.
 * Typed text, keys and taps go to the search; the search notifies its listener, and the state
 * rebuilds from the rows and highlight it reads back. Closing runs the same way round: the panel
 * asks the search to close, and the search's callback pops the route. The look comes from the
 * chrome factory when there is one, else from the panel built here, and both drive the same
 * search.
 */
#include "quick_open_overlay.h"

#include "studio_views.h"

#include "async/subscription.h"
#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <QDebug>

#include <algorithm>

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

constexpr double kPanelWidth = 620;
constexpr double kListHeight = 380;

// Carries the two factories to the state, which calls makeSearch once when it starts and chrome on
// its builds.
class QuickOpenPanel final : public tk::StatefulView {
public:
    struct Props {
        QuickOpenSearchFactory makeSearch{};
        StudioChromeFactory chrome{};
    };
    TK_VIEW_CLASS(QuickOpenPanel)
    explicit QuickOpenPanel(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class QuickOpenPanelState final : public tk::State<QuickOpenPanel> {
public:
    // Makes the search and starts listening to it. makeSearch is called unchecked, so it must hold
    // a function, but it may return null: the panel then shows without rows and ignores its keys.
    void initState() override
    {
        // The callback can be called after this view has gone, so it asks the anchor before it
        // touches any member.
        const tk::StateAnchor alive = anchor();
        m_search = view().props().makeSearch([this, alive] {
            if (!alive.mounted() || m_closing)
                return;
            // Set before the pop, so a second close while the route is leaving cannot pop the
            // route beneath it.
            m_closing = true;
            if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(context(), true))
                navigator->pop();
        });
        if (m_search)
            m_rowsChanged = m_search->addListener([this] { setState(); });
        qInfo().noquote() << "[studio] quick open shown";
    }

    // Ends the listening first, so a search that finishes late does not call setState on a
    // disposed state.
    void dispose() override { m_rowsChanged.cancel(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const StudioChromeFactory& chrome = view().props().chrome;
        if (!chrome || !m_search)
            return nativePanel(context);
        // Borrowed from m_search; the action handler below must not be called once this state is
        // destroyed.
        QuickOpenSearch* search = m_search.get();
        // The scope puts the search above the chrome document as its controller, while the
        // document's actions come back as strings through onAction.
        return make<SearchPanelScope>(
            {.controller = search,
             .child = make<tk::Align>(
                 {.alignment = tk::Alignment{0, -0.6},
                  .child =
                      chrome({.key = QStringLiteral("chrome/components/search_panel"),
                              .fallback = [this](tk::BuildContext& at) { return nativePanel(at); },
                              .onAction =
                                  [search](const QString& action) {
                                      return handleQuickOpenAction(*search, action);
                                  }})})});
    }

private:
    // Also the chrome's fallback, so it has to work with and without a chrome factory. The Focus
    // around the panel receives the key events that onKey turns into moves and closing.
    ViewPtr nativePanel(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return make<tk::Align>(
            {.alignment = tk::Alignment{0, -0.6},
             .child = make<tk::Focus>(
                 {.child = make<tk::Container>(
                      {.padding = tk::EdgeInsets::all(8),
                       .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                           .color = colors.backgroundElevated,
                           .borderRadius = tk::BorderRadius::circular(10)}),
                       .width = kPanelWidth,
                       .child =
                           make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                             .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                             .children = {queryField(colors), rowsList(colors)}})}),
                  .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                      // Keys that onKey does not use are reported as ignored, which leaves them to
                      // other handlers.
                      return onKey(event) ? tk::KeyEventResult::handled
                                          : tk::KeyEventResult::ignored;
                  }})});
    }

    // The controller and focus node are members rather than made here, so the text and the focus
    // last through the rebuild that follows each change of rows.
    ViewPtr queryField(const QuorlColors& colors)
    {
        tk::TextStyle style;
        style.color = colors.textPrimary;
        style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
        style.fontSize = 14;
        tk::EditableText::Props editable;
        editable.controller = &m_query;
        editable.focusNode = m_queryFocus;
        editable.style = style;
        editable.autofocus = true;
        editable.cursorColor = colors.textPrimary;
        editable.onChanged = [this](const QString& text) {
            if (m_search)
                m_search->search(text);
        };
        // Enter arrives here as a submit, which is why onKey has no case for it.
        editable.onSubmitted = [this](const QString&) { openHighlighted(); };
        return make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(10, 8),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundSurface, .borderRadius = tk::BorderRadius::circular(6)}),
             .child = make<tk::EditableText>(std::move(editable))});
    }

    // Builds a hint when there are no rows, else the rows with a heading wherever the kind
    // changes.
    ViewPtr rowsList(const QuorlColors& colors)
    {
        if (!m_search || m_search->rows().empty()) {
            const QString hint =
                m_query.text().isEmpty()
                    ? u"Type a file name, “/” for commands, “:” and a line number"_qs
                    : u"Nothing matches"_qs;
            return make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(10, 10),
                                      .child = studioText(hint, colors.textMuted, 12)});
        }
        const std::vector<SearchPanelRow>& rows = m_search->rows();
        std::vector<ViewPtr> children;
        QString group;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Relies on rows of one kind standing together: file, file, content gives two
            // headings, while file, content, file would give three. A leading row with an empty
            // kind gets none.
            if (rows[i].kind != group) {
                group = rows[i].kind;
                children.push_back(make<tk::Padding>(
                    {.padding = tk::EdgeInsets::only(10, 8, 10, 2),
                     .child = studioText(quickOpenGroupTitle(group), colors.textMuted, 11, true)}));
            }
            // Passes the position among the rows, not among the children, which the headings
            // shift; select counts rows.
            children.push_back(rowView(int(i), rows[i], colors));
        }
        // With shrinkWrap and loose constraints a short list takes the height of its rows, and a
        // long one scrolls at kListHeight.
        return make<tk::ConstrainedBox>(
            {.constraints = tk::BoxConstraints::loose({kPanelWidth, kListHeight}),
             .child = make<tk::ListView>(
                 {.options = {.shrinkWrap = true},
                  .delegate = tk::SliverChildDelegate::list(std::move(children))})});
    }

    ViewPtr rowView(int index, const SearchPanelRow& row, const QuorlColors& colors)
    {
        // Read anew on each build; the search notifies when the highlight moves, and that brings
        // the build about.
        const bool highlighted = index == m_search->highlighted();
        std::vector<ViewPtr> line{studioText(row.title, colors.textPrimary, 13)};
        if (!row.subtitle.isEmpty()) {
            line.push_back(make<tk::SizedBox>({.width = 10}));
            line.push_back(
                make<tk::Flexible>({.child = studioText(row.subtitle, colors.textMuted, 12)}));
        }
        return make<tk::MouseRegion>(
            {.key = tk::valueKey(Value(u"quick-open:"_qs + QString::number(index))),
             .cursor = tk::MouseCursor::click,
             .child = make<tk::GestureDetector>(
                 {.child = make<tk::Container>(
                      {.padding = tk::EdgeInsets::symmetric(10, 5),
                       .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                           .color = highlighted ? colors.backgroundActive : tk::Color(0x00000000),
                           .borderRadius = tk::BorderRadius::circular(6)}),
                       .child = make<tk::Row>({.children = std::move(line)})}),
                  .behavior = tk::HitTestBehavior::opaque,
                  .onTap = [this, index] { open(index); }})});
    }

    // Acts on key events other than releases, so one press and release moves the highlight once.
    // True means the key was used.
    bool onKey(const tk::KeyEvent& event)
    {
        if (event.kind == tk::KeyEventKind::up || !m_search)
            return false;
        if (event.logical == tk::LogicalKeyboardKey::escape) {
            m_search->close();
            return true;
        }
        if (event.logical == tk::LogicalKeyboardKey::arrowDown ||
            event.logical == tk::LogicalKeyboardKey::arrowUp) {
            // The search stops at the first and last row, so the highlight does not wrap around.
            m_search->moveHighlight(event.logical == tk::LogicalKeyboardKey::arrowDown ? 1 : -1);
            return true;
        }
        return false;
    }

    // With no rows the highlighted index is out of range for select, which then does nothing, so
    // Enter on an empty list leaves the overlay open.
    void openHighlighted()
    {
        if (m_search)
            open(m_search->highlighted());
    }

    void open(int index)
    {
        if (!m_search)
            return;
        // The search closes the overlay before it acts, so what it opens takes the keys.
        m_search->select(index);
    }

    // Declared before m_rowsChanged and so destroyed after it: the subscription goes while the
    // search still exists.
    std::unique_ptr<QuickOpenSearch> m_search;
    Subscription m_rowsChanged;
    tk::TextEditingController m_query;
    tk::FocusNodePtr m_queryFocus =
        std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"quick open"_qs});
    // True from the first close on; later calls of the close callback return at once.
    bool m_closing = false;
};

std::unique_ptr<tk::StateBase> QuickOpenPanel::createState() const
{
    return std::make_unique<QuickOpenPanelState>();
}

} // namespace

// The kinds are the strings QuickOpenSearch writes into its rows, so a new kind there needs a
// title here; until then its own name is the heading.
QString quickOpenGroupTitle(const QString& kind)
{
    if (kind == u"command")
        return u"Commands"_qs;
    if (kind == u"line")
        return u"Go to line"_qs;
    if (kind == u"file")
        return u"Files"_qs;
    if (kind == u"content")
        return u"In files"_qs;
    return kind;
}

tk::RouteFuture showQuickOpen(tk::BuildContext& context, QuickOpenSearchFactory makeSearch,
                              StudioChromeFactory chrome)
{
    return tk::showDialog(
        context,
        [makeSearch = std::move(makeSearch), chrome = std::move(chrome)](tk::BuildContext&) {
            // Copies the factories instead of moving them, so the builder can run again.
            return make<QuickOpenPanel>({.makeSearch = makeSearch, .chrome = chrome});
        },
        {.barrierDismissible = true, .barrierColor = QuorlEditorTheme::of(context).colors().scrim});
}

} // namespace quorl
