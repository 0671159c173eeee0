/*
 * Flattens an analysis result's element tree into rows and draws them as an indented list whose
 * rows can be tapped. The state works out the rows when it is created and when the widget receives
 * a different analysis, then shares the list with a builder that makes the row views on demand.
 * Without an analysis, or without rows, a centred message takes the list's place.
 */
#include "code_editor/file_outline_widget.h"

#include "analyzer/analysis_result.h"
#include "code_editor/syntax_highlighter.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

constexpr tk::Color kMacroColor(0xFFC586C0);
constexpr tk::Color kReferenceColor(0xFF9CDCFE);
constexpr tk::Color kElementColor(0xFF569CD6);

// Appends a row before visiting that element's children, so a parent comes before its descendants.
// `parent` itself gets no row, which is why the root is absent and its children start at depth 0.
void collectOutline(const AnalysisResult& analysis, const QuorlElement& parent, int depth,
                    std::vector<OutlineRow>& rows)
{
    for (const QuorlElementRef& child : parent.childElements()) {
        if (!child || child->name().isEmpty())
            continue;
        OutlineRow row{.name = child->name(),
                       .detail = std::nullopt,
                       .line = std::nullopt,
                       .depth = depth,
                       .color = child->name().startsWith(u'@')   ? kMacroColor
                                : child->name().startsWith(u'#') ? kReferenceColor
                                                                 : kElementColor};
        // An element without a known range keeps an empty line; its row then shows no number and
        // takes no tap.
        if (const std::optional<SourceRange> range = analysis.rangeOfElement(child.get()))
            row.line = range->start.line;
        // Only the first positional value is considered: for the values 5 and "a" the row has no
        // detail, because a later text is not searched for.
        const ValueList& positional = child->positionalParams();
        if (!positional.empty() && positional.front().isString())
            row.detail = u'"' + positional.front().toString() + u'"';
        rows.push_back(std::move(row));
        collectOutline(analysis, *child, depth + 1, rows);
    }
}

tk::ViewPtr outlineText(const QString& text, tk::Color color, double size = 12)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
    style.fontSize = size;
    // Held to one line and cut with an ellipsis, so a long name or detail cannot make its row
    // taller.
    return tk::make<tk::Text>({.data = text,
                               .style = style,
                               .softWrap = false,
                               .overflow = tk::TextOverflow::ellipsis,
                               .maxLines = 1});
}

} // namespace

std::vector<OutlineRow> outlineRowsOf(const AnalysisResult& analysis)
{
    std::vector<OutlineRow> rows;
    // A result without a root gives an empty list, so the panel shows the same message as for a
    // document with no named elements.
    if (analysis.root())
        collectOutline(analysis, *analysis.root(), 0, rows);
    return rows;
}

namespace {

// Counts per thread, and only the lists worked out from an actual analysis; the empty list made
// without one is left out.
thread_local std::uint64_t rowListsBuilt = 0;

// Lays out one row: the mark, a gap, the name with its detail in the remaining width, then the
// line number. The key is made from the index, so it follows the position in the list and not the
// element.
tk::ViewPtr outlineRowView(const OutlineRow& row, int index, const std::function<void(int)>& select,
                           tk::Color textColor, tk::Color lineColor, bool lightCode)
{
    // Repeats the first-character test that picks the colour in collectOutline; a new kind of name
    // has to be added in both places.
    const QString mark = row.name.startsWith(u'@')   ? u"ƒ"_qs
                         : row.name.startsWith(u'#') ? u"#"_qs
                                                     : u"◇"_qs;
    // The row stores one fixed colour, which is mapped for light code only here, so a change of
    // theme needs no new rows.
    std::vector<tk::ViewPtr> line{
        outlineText(mark, lightCode ? tk::Color(lightCodeColor(row.color.value())) : row.color, 11),
        tk::make<tk::SizedBox>({.width = 6}),
        tk::make<tk::Expanded>(
            {.child =
                 outlineText(row.detail ? row.name + u' ' + *row.detail : row.name, textColor)})};
    // Shown 1-based although stored 0-based: a stored 0 reads as 1, while a tap on the row still
    // reports 0.
    if (row.line)
        line.push_back(outlineText(QString::number(*row.line + 1), lineColor, 11));
    // The left padding is 12 at depth 0, 28 at depth 1 and 44 at depth 2.
    tk::ViewPtr item = tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::only(
             FileOutlineWidget::kIndent + FileOutlineWidget::kIndentPerLevel * row.depth, 3, 12,
             3),
         .child = tk::make<tk::Row>({.children = std::move(line)})});
    const tk::KeyPtr key = tk::valueKey(Value(u"outline:%1"_qs.arg(index)));
    if (row.line && select) {
        // Copied out of the row so that the tap handler holds a plain number and no reference into
        // the list.
        const int target = *row.line;
        return tk::make<tk::GestureDetector>({.key = key,
                                              .child = std::move(item),
                                              .behavior = tk::HitTestBehavior::opaque,
                                              .onTap = [select, target] { select(target); }});
    }
    // A row without a line, or a panel without a handler, keeps the same kind of key but gets no
    // tap handling.
    return tk::make<tk::KeyedSubtree>({.key = key, .child = std::move(item)});
}

class FileOutlineState final : public tk::State<FileOutlineWidget> {
public:
    void initState() override { takeRows(); }
    void didUpdateView(const tk::View& old) override
    {
        // Compares pointers, not contents: a new result object causes a rebuild of the rows even
        // when it equals the old one.
        if (static_cast<const FileOutlineWidget&>(old).props().analysis != view().props().analysis)
            takeRows();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        if (!view().props().analysis)
            return tk::make<tk::Center>(
                {.child = outlineText(texts.text(u"outlineNoData"), colors.textMuted)});
        // The pointer is set by now, since takeRows runs from initState and stores a list even
        // when there is no analysis.
        if (m_rows->empty())
            return tk::make<tk::Center>(
                {.child = outlineText(texts.text(u"outlineEmpty"), colors.textMuted)});
        // Rows are built as they scroll into view, from the list worked out once per analysis.
        auto builder = [rows = m_rows, select = view().props().onSelectLine,
                        textColor = colors.textSecondary, lineColor = colors.textFaint,
                        lightCode = colors == QuorlColors::light()](tk::BuildContext&, int index) {
            // The builder shares ownership of the list it was made with, so takeRows can replace
            // m_rows without pulling rows from under it. The item count below comes from that same
            // list, which keeps the index in range.
            return outlineRowView(rows->at(std::size_t(index)), index, select, textColor, lineColor,
                                  lightCode);
        };
        return tk::make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {
                 tk::make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(12, 8),
                                        .child = outlineText(texts.text(u"outlineTitle"),
                                                             colors.textMuted, 11)}),
                 tk::make<tk::Expanded>({.child = tk::make<tk::ListView>(
                                             {.delegate = tk::SliverChildDelegate::builderOf(
                                                  std::move(builder), int(m_rows->size()))})})}});
    }

private:
    void takeRows()
    {
        const std::shared_ptr<const AnalysisResult>& analysis = view().props().analysis;
        // A new list is made each time and the old one is left untouched, because a builder from
        // an earlier build may still be reading it.
        m_rows = std::make_shared<const std::vector<OutlineRow>>(
            analysis ? outlineRowsOf(*analysis) : std::vector<OutlineRow>());
        if (analysis)
            ++rowListsBuilt;
    }

    std::shared_ptr<const std::vector<OutlineRow>> m_rows;
};

} // namespace

// Reads the calling thread's counter, so it must be called on the thread that runs the outlines.
std::uint64_t outlineRowListsBuilt()
{
    return rowListsBuilt;
}

std::unique_ptr<tk::StateBase> FileOutlineWidget::createState() const
{
    return std::make_unique<FileOutlineState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::FileOutlineWidget)
