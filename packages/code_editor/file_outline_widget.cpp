#include "code_editor/file_outline_widget.h"

#include "analyzer/analysis_result.h"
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
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

constexpr tk::Color kMacroColor(0xFFC586C0);
constexpr tk::Color kReferenceColor(0xFF9CDCFE);
constexpr tk::Color kElementColor(0xFF569CD6);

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
        if (const std::optional<SourceRange> range = analysis.rangeOfElement(child.get()))
            row.line = range->start.line;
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
    if (analysis.root())
        collectOutline(analysis, *analysis.root(), 0, rows);
    return rows;
}

tk::ViewPtr FileOutlineWidget::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const EditorLocalizations& texts = EditorLocalizations::of(context);
    if (!m_props.analysis)
        return tk::make<tk::Center>(
            {.child = outlineText(texts.text(u"outlineNoData"), colors.textMuted)});
    const std::vector<OutlineRow> rows = outlineRowsOf(*m_props.analysis);
    if (rows.empty())
        return tk::make<tk::Center>(
            {.child = outlineText(texts.text(u"outlineEmpty"), colors.textMuted)});
    std::vector<tk::ViewPtr> items;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OutlineRow& row = rows[i];
        const QString mark = row.name.startsWith(u'@')   ? u"ƒ"_qs
                             : row.name.startsWith(u'#') ? u"#"_qs
                                                         : u"◇"_qs;
        std::vector<tk::ViewPtr> line{
            outlineText(mark, row.color, 11), tk::make<tk::SizedBox>({.width = 6}),
            tk::make<tk::Expanded>(
                {.child = outlineText(row.detail ? row.name + u' ' + *row.detail : row.name,
                                      colors.textSecondary)})};
        if (row.line)
            line.push_back(outlineText(QString::number(*row.line + 1), colors.textFaint, 11));
        tk::ViewPtr item = tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::only(kIndent + kIndentPerLevel * row.depth, 3, 12, 3),
             .child = tk::make<tk::Row>({.children = std::move(line)})});
        if (row.line && m_props.onSelectLine) {
            const auto select = m_props.onSelectLine;
            const int target = *row.line;
            item =
                tk::make<tk::GestureDetector>({.key = tk::valueKey(Value(u"outline:%1"_qs.arg(i))),
                                               .child = std::move(item),
                                               .behavior = tk::HitTestBehavior::opaque,
                                               .onTap = [select, target] { select(target); }});
        } else {
            item = tk::make<tk::KeyedSubtree>(
                {.key = tk::valueKey(Value(u"outline:%1"_qs.arg(i))), .child = std::move(item)});
        }
        items.push_back(std::move(item));
    }
    return tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {tk::make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(12, 8),
                                             .child = outlineText(texts.text(u"outlineTitle"),
                                                                  colors.textMuted, 11)}),
                      tk::make<tk::Expanded>(
                          {.child = tk::make<tk::SingleChildScrollView>(
                               {.child = tk::make<tk::Column>(
                                    {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                     .children = std::move(items)})})})}});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::FileOutlineWidget)
