/*
 * Builds the search panel and ties its controls to a ProjectSearch that the state object owns.
 * Typing and the two option buttons go to that search; its notifications call setState, and build
 * then reads the query, error, progress and outcome back from it. Rows are made afresh from the
 * outcome in each build, while the typed text and the set of folded files live in the state and
 * outlast a build. Taps on a match and requests to close leave through the callbacks in the props.
 */
#include "code_editor/search_results_widget.h"

#include "code_editor/editor_tabs_controller.h"
#include "code_editor/project_search.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QDir>
#include <QSet>

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

// The code font is for matched source lines; the panel's other texts use the interface font.
tk::TextStyle panelText(tk::Color color, double size, bool monospace = false)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily =
        QString::fromUtf16(monospace ? kQuorlCodeFontFamily : kQuorlInterfaceFontFamily);
    style.fontSize = size;
    return style;
}

// One line that ends in an ellipsis when the width runs out, so a long path or message cannot make
// its row taller.
ViewPtr panelLabel(const QString& text, tk::Color color, double size = 12,
                   tk::TextAlign align = tk::TextAlign::start)
{
    return make<tk::Text>({.data = text,
                           .style = panelText(color, size),
                           .textAlign = align,
                           .softWrap = false,
                           .overflow = tk::TextOverflow::ellipsis,
                           .maxLines = 1});
}

class SearchResultsWidgetState final : public tk::State<SearchResultsWidget> {
public:
    void initState() override
    {
        // The node has to exist before the first build, which passes it to the text field.
        m_focus = std::make_shared<tk::FocusNode>();
        makeSearch();
        // Put off until after the frame, when build has given the node to the field that is to
        // receive the keys.
        postFrame([this] { m_focus->requestFocus(); });
    }

    void didUpdateView(const tk::View& old) override
    {
        const auto& before = static_cast<const SearchResultsWidget&>(old).props();
        // ProjectSearch takes root and filter only in its constructor, so a change of either needs
        // a new one. New callbacks alone do not: they are read from the current props, and the
        // running search goes on.
        if (before.rootPath != view().props().rootPath || before.filter != view().props().filter)
            makeSearch();
    }

    // The listener captures this and calls setState, which must not happen once the state is
    // disposed.
    void dispose() override { m_listening.cancel(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        std::vector<ViewPtr> column{header(colors, texts), queryRow(colors, texts)};
        // Without a query there is neither a count nor an error to report, so the line takes no
        // room at all.
        if (!m_search->query().isEmpty())
            column.push_back(statusLine(colors, texts));
        // The rows take the height left under the fixed parts and scroll within it.
        column.push_back(make<tk::Expanded>({.child = results(colors)}));
        return make<tk::ColoredBox>(
            {.color = colors.backgroundSurface,
             .child = make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                        .children = std::move(column)})});
    }

private:
    void makeSearch()
    {
        // The old subscription ends first, because the assignment below destroys the search it
        // belongs to.
        m_listening.cancel();
        m_search = std::make_unique<ProjectSearch>(view().props().rootPath, view().props().filter);
        // From here on a notification of the search, such as its start or its outcome, leads to a
        // rebuild.
        m_listening = m_search->addListener([this] { setState(); });
    }

    ViewPtr header(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(12, 6),
             .child = make<tk::Row>(
                 {.children = {
                      make<tk::Expanded>({.child = panelLabel(texts.text(u"searchPanelTitle"),
                                                              colors.textMuted, 11)}),
                      make<tk::GestureDetector>(
                          {.key = tk::valueKey(Value(u"search:close"_qs)),
                           .child = panelLabel(u"×"_qs, colors.textSecondary, 14),
                           .behavior = tk::HitTestBehavior::opaque,
                           .onTap = [this] { close(); }})}})});
    }

    // The button holds no state of its own: `on` comes from the search at each build, and `flip`
    // changes it there. The search notifies after a flip, so the new colours appear without a
    // setState here.
    ViewPtr toggle(const QuorlColors& colors, const QString& glyph, const QString& key, bool on,
                   std::function<void()> flip)
    {
        return make<tk::GestureDetector>(
            {.key = tk::valueKey(Value(key)),
             .child = make<tk::Container>(
                 {.alignment = tk::AlignmentGeometry(tk::Alignment::center()),
                  .decoration = tk::BoxDecoration::make(
                      {.color = on ? colors.backgroundActive : tk::Color::transparent(),
                       .borderRadius = tk::BorderRadius::circular(4)}),
                  .width = 26,
                  .height = 24,
                  .child = panelLabel(glyph, on ? tk::Color(0xFFFFFFFF) : colors.textMuted, 12)}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = std::move(flip)});
    }

    ViewPtr queryRow(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        std::vector<ViewPtr> stack;
        // The hint is the first child of the stack and so is painted beneath the field. It goes as
        // soon as the controller holds a character.
        if (m_query.text().isEmpty())
            stack.push_back(panelLabel(texts.text(u"searchPanelHint"), colors.textFaint));
        // This Focus only listens for keys on their way up from the field. It cannot take the
        // focus itself and is no stop in keyboard traversal, so the text field stays the one
        // target.
        stack.push_back(make<tk::Focus>(
            {.child = make<tk::EditableText>({.controller = &m_query,
                                              .focusNode = m_focus,
                                              .style = panelText(colors.textPrimary, 12),
                                              .cursorColor = colors.primary,
                                              .selectionColor = colors.backgroundActive,
                                              .onChanged =
                                                  [this](const QString& text) {
                                                      // A non-empty edit only starts the timer in
                                                      // ProjectSearch and notifies nobody yet. The
                                                      // setState after it removes the hint and shows the
                                                      // status line at once, not 300 ms later; it comes
                                                      // second so that the build sees the new query.
                                                      m_search->editQuery(text);
                                                      setState();
                                                  }}),
             .onKeyEvent =
                 [this](tk::FocusNode&, const tk::KeyEvent& event) {
                     // Acts on the press, not on the release, so one stroke of Escape does not
                     // close twice. Other keys are reported as ignored and stay available to the
                     // field and to outer handlers.
                     if (event.kind != tk::KeyEventKind::up &&
                         event.logical == tk::LogicalKeyboardKey::escape) {
                         close();
                         return tk::KeyEventResult::handled;
                     }
                     return tk::KeyEventResult::ignored;
                 },
             .canRequestFocus = false,
             .skipTraversal = true}));
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(12, 4),
             .child = make<tk::Row>(
                 {.children = {
                      make<tk::Expanded>(
                          {.child = make<tk::Container>(
                               {.padding = tk::EdgeInsets::symmetric(6, 5),
                                .decoration = tk::BoxDecoration::make(
                                    {.color = colors.backgroundElevated,
                                     .border = tk::Border::all(
                                         {.color = m_search->error() ? colors.error : colors.border,
                                          .width = 1}),
                                     .borderRadius = tk::BorderRadius::circular(4)}),
                                .height = 26,
                                .child = make<tk::Stack>({.children = std::move(stack)})})}),
                      make<tk::SizedBox>({.width = 4}),
                      toggle(colors, u"Aa"_qs, u"search:case"_qs, m_search->matchCase(),
                             [this] { m_search->toggleMatchCase(); }),
                      toggle(colors, u".*"_qs, u"search:regex"_qs, m_search->regex(),
                             [this] { m_search->toggleRegex(); }),
                  }})});
    }

    ViewPtr statusLine(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        QString text;
        tk::Color color = colors.textMuted;
        // An error wins over the other two states. The count is the last case and describes the
        // outcome published last: total counts matches, and files holds only those with at least
        // one match.
        if (m_search->error()) {
            text = texts.text(u"searchPanelInvalidRegex");
            color = colors.error;
        } else if (m_search->searching()) {
            text = texts.text(u"searchPanelSearching");
        } else {
            text = texts.searchResultsMatchCount(m_search->outcome().total,
                                                 qint64(m_search->outcome().files.size()));
        }
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(12, 2),
             .child = make<tk::KeyedSubtree>({.key = tk::valueKey(Value(u"search:status"_qs)),
                                              .child = panelLabel(text, color, 11)})});
    }

    ViewPtr results(const QuorlColors& colors)
    {
        std::vector<ViewPtr> rows;
        for (const FileSearchResult& file : m_search->outcome().files) {
            // A file is open unless its path is in the set, so files found for the first time show
            // their matches.
            const bool expanded = !m_collapsed.contains(file.path);
            rows.push_back(fileHeader(colors, file, expanded));
            if (!expanded)
                continue;
            // Matches keep the order in which the search reported them.
            for (const FileSearchMatch& match : file.matches)
                rows.push_back(matchRow(colors, file.path, match));
        }
        return make<tk::SingleChildScrollView>(
            {.child = make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                        .children = std::move(rows)})});
    }

    QString shownPath(const QString& path) const
    {
        const std::optional<QString>& root = view().props().rootPath;
        // The slash belongs to the test: with root "/home/p", "/home/p2/a.cpp" must not count as
        // inside. "/home/p/src/a.cpp" passes, and skipping size + 1 = 8 characters leaves
        // "src/a.cpp".
        if (root && path.startsWith(*root + u'/'))
            return QDir::fromNativeSeparators(path.mid(root->size() + 1));
        // With no root, or a path that does not start with it, the bare file name is shown.
        return fileNameOfPath(path);
    }

    ViewPtr fileHeader(const QuorlColors& colors, const FileSearchResult& file, bool expanded)
    {
        // `file` refers into the outcome, which a later search replaces. The tap handler may run
        // after that, so it captures this copy.
        const QString path = file.path;
        return make<tk::GestureDetector>(
            {.key = tk::valueKey(Value(u"search:file:"_qs + path)),
             .child = make<tk::Padding>(
                 {.padding = tk::EdgeInsets::symmetric(12, 3),
                  .child = make<tk::Row>(
                      {.children = {panelLabel(expanded ? u"▾"_qs : u"▸"_qs, colors.textMuted, 11),
                                    make<tk::SizedBox>({.width = 4}),
                                    panelLabel(u"▤"_qs, colors.textMuted, 11),
                                    make<tk::SizedBox>({.width = 6}),
                                    make<tk::Expanded>({.child = panelLabel(shownPath(path),
                                                                            colors.textSecondary)}),
                                    panelLabel(QString::number(file.matches.size()),
                                               colors.textFaint, 11)}})}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = [this, path] {
                 // Folding is kept by full path, so it holds through rebuilds and also applies
                 // when a later query finds the same file.
                 if (m_collapsed.contains(path))
                     m_collapsed.remove(path);
                 else
                     m_collapsed.insert(path);
                 // The set is not part of the search, so no notification would bring the rebuild.
                 setState();
             }});
    }

    ViewPtr matchRow(const QuorlColors& colors, const QString& path, const FileSearchMatch& match)
    {
        // Gives the text without its indentation and the span moved to fit, so deeply nested lines
        // still show their match near the left edge.
        const ShownSearchLine shown = shownSearchLine(match);
        tk::TextStyle base = panelText(colors.textMuted, 12, true);
        tk::TextStyle hit = base;
        hit.color = colors.warning;
        hit.backgroundColor = colors.warningSoft;
        // Three pieces that join to the whole line, with the middle one highlighted. For "
        // foo(bar)" and a match at 8 to 11 the shown span is 4 to 7, and the pieces are "foo(",
        // "bar" and ")".
        tk::TextSpan line{
            .style = base,
            .children = {
                {.text = shown.text.left(shown.start)},
                {.text = shown.text.mid(shown.start, shown.end - shown.start), .style = hit},
                {.text = shown.text.mid(shown.end)}}};
        // Line index and callback are copied for the same reason as the path in fileHeader. The
        // index stays 0-based for the callback; only the label adds 1, so index 0 reads as 1.
        const int lineIndex = match.line;
        auto select = view().props().onResultSelected;
        // The key includes the start column because one line can hold several matches, each with a
        // row of its own.
        return make<tk::GestureDetector>(
            {.key = tk::valueKey(
                 Value(u"search:match:%1:%2:%3"_qs.arg(path).arg(match.line).arg(match.start))),
             .child = make<tk::Padding>(
                 {.padding = tk::EdgeInsets::only(24, 2, 12, 2),
                  .child = make<tk::Row>(
                      {.children =
                           {make<tk::SizedBox>(
                                {.width = 36,
                                 .child = panelLabel(QString::number(match.line + 1),
                                                     colors.textFaint, 11, tk::TextAlign::right)}),
                            make<tk::SizedBox>({.width = 8}),
                            make<tk::Expanded>({.child = make<tk::RichText>(
                                                    {.text = std::move(line),
                                                     .softWrap = false,
                                                     .overflow = tk::TextOverflow::ellipsis,
                                                     .maxLines = 1})})}})}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = [select, path, lineIndex] {
                 // The callback is optional; without one a tap on the row does nothing.
                 if (select)
                     select(path, lineIndex);
             }});
    }

    void close()
    {
        // Reached from the close button and from Escape. The panel does not remove itself: it only
        // asks its owner, and with no callback it stays open.
        if (view().props().onClose)
            view().props().onClose();
    }

    // Replaced as a whole by makeSearch, which initState calls before the first build, so build
    // and the handlers can use it without a null check.
    std::unique_ptr<ProjectSearch> m_search;
    Subscription m_listening;
    // Owned here, as the field gets only a pointer to it; it must live as long as the field does.
    tk::TextEditingController m_query;
    tk::FocusNodePtr m_focus;
    // Full paths of the files whose matches are folded away.
    QSet<QString> m_collapsed;
};

} // namespace

std::unique_ptr<tk::StateBase> SearchResultsWidget::createState() const
{
    return std::make_unique<SearchResultsWidgetState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::SearchResultsWidget)
