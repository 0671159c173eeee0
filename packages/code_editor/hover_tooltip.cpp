/*
 * Builds the tooltip as one column of text views, so the order of the push_back calls is the order
 * on screen. Optional sections add their own gap before their content, which leaves no empty space
 * when one is absent. Small helpers turn strings into styled text, signatures and documentation
 * blocks. Theme colours and the language are read from the context on each build, and nothing is
 * kept between builds.
 */
#include "code_editor/hover_tooltip.h"

#include "code_editor/syntax_highlighter.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "vocabulary/descriptor_docs.h"

#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

// The family comes from the theme's two font constants, code or interface. The font style is set
// for italic text alone; otherwise the TextStyle default stays.
tk::TextStyle hoverStyle(tk::Color color, double size, bool monospace, int weight = 400,
                         bool italic = false)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily =
        QString::fromUtf16(monospace ? kQuorlCodeFontFamily : kQuorlInterfaceFontFamily);
    style.fontSize = size;
    style.fontWeight = weight;
    if (italic)
        style.fontStyle = tk::FontStyle::italic;
    return style;
}

ViewPtr hoverText(const QString& text, const tk::TextStyle& style)
{
    return make<tk::Text>({.data = text, .style = style});
}

ViewPtr hoverGap(double height)
{
    return make<tk::SizedBox>({.height = height});
}

// A name, ": " and the type, the name in its own colour.
ViewPtr signature(const QuorlColors& colors, const ParamDescriptor& param, double size)
{
    // The name's style is a copy of the base, so the two spans share font and size and differ in
    // colour alone.
    tk::TextStyle base = hoverStyle(colors.textMuted, size, true);
    tk::TextStyle name = base;
    name.color = tk::Color(codeColorOn(colors, 0xFF9CDCFE));
    return make<tk::RichText>(
        {.text = tk::TextSpan{.style = base,
                              .children = {{.text = param.name, .style = name},
                                           {.text = u": "_qs + param.hostType}}}});
}

// Appends one block to the caller's column. The gap before the block is the caller's task, because
// it differs: 2 under a hovered parameter, 4 for the element's own blocks.
void addBlock(std::vector<ViewPtr>& column, const QuorlColors& colors, const QString& language,
              const ContentBlock& block)
{
    // Documentation is a single text translated into the given language. Other blocks go on below,
    // where the title and code are shown as they are, without translation.
    if (block.isDoc()) {
        column.push_back(hoverText(DescriptorDocs::translate(block.text, language),
                                   hoverStyle(colors.textSecondary, 12, false)));
        return;
    }
    // A block without a title still gets the gap and the code box, so code boxes keep the same
    // distance from what precedes them.
    if (block.title)
        column.push_back(
            hoverText(*block.title, hoverStyle(colors.textMuted, 11, false, 400, true)));
    column.push_back(hoverGap(2));
    column.push_back(make<tk::Container>(
        {.padding = tk::EdgeInsets::all(6),
         .decoration = tk::BoxDecoration::make(
             {.color = colors.backgroundPage, .borderRadius = tk::BorderRadius::circular(3)}),
         .child = hoverText(block.code, hoverStyle(colors.textSecondary, 11, true))}));
}

} // namespace

tk::ViewPtr HoverTooltip::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const QString language = EditorLocalizations::of(context).localeName();
    const HoverInfo& info = m_props.info;
    // Takes the colour as 0xAARRGGBB and passes it through codeColorOn with the current theme's
    // colours. It captures colors by reference, so it must not outlive this call.
    const auto code = [&colors](std::uint32_t dark) {
        return tk::Color(codeColorOn(colors, dark));
    };
    // The element's title is added unconditionally, so the column is never empty.
    std::vector<ViewPtr> column{
        hoverText(info.element, hoverStyle(code(0xFF569CD6), 13, true, 700))};
    if (info.hoveredParam) {
        const ParamDescriptor& param = *info.hoveredParam;
        column.push_back(hoverGap(4));
        column.push_back(signature(colors, param, 13));
        // The allowed values are joined into one line, as in "allowed: a, b".
        if (param.allowedValues) {
            column.push_back(hoverGap(2));
            column.push_back(hoverText(u"allowed: "_qs + param.allowedValues->join(u", "_qs),
                                       hoverStyle(code(0xFFCE9178), 11, false)));
        }
        for (const ContentBlock& block : param.content) {
            column.push_back(hoverGap(2));
            addBlock(column, colors, language, block);
        }
    }
    if (info.variableInfo) {
        column.push_back(hoverGap(4));
        column.push_back(hoverText(*info.variableInfo, hoverStyle(code(0xFF4EC9B0), 12, false)));
    }
    if (info.macroInfo) {
        column.push_back(hoverGap(4));
        column.push_back(hoverText(*info.macroInfo, hoverStyle(code(0xFFC586C0), 12, false)));
    }
    // The element's own blocks are shown whether or not a parameter is hovered; the parameter list
    // below is not.
    for (const ContentBlock& block : info.content) {
        column.push_back(hoverGap(4));
        addBlock(column, colors, language, block);
    }
    if (!info.params.empty() && !info.hoveredParam) {
        column.push_back(hoverGap(6));
        // A container of height 1 filled with the border colour serves as the dividing line.
        column.push_back(make<tk::Container>({.color = colors.border, .height = 1}));
        column.push_back(hoverGap(6));
        // With 13 parameters, 10 are listed and the last line reads "...+3". With 10 or fewer,
        // more is zero or negative and that line is left out.
        const int listed = std::min(int(info.params.size()), kListedParams);
        for (int i = 0; i < listed; ++i) {
            column.push_back(signature(colors, info.params[std::size_t(i)], 11));
            column.push_back(hoverGap(2));
        }
        if (const int more = int(info.params.size()) - kListedParams; more > 0)
            column.push_back(hoverText(u"...+"_qs + QString::number(more),
                                       hoverStyle(colors.textMuted, 11, false)));
    }
    // The minimum width and height are 0, so a short text gives a small box instead of one
    // stretched to the limits.
    return make<tk::Container>(
        {.padding = tk::EdgeInsets::all(8),
         .decoration = tk::BoxDecoration::make(
             {.color = colors.backgroundElevated,
              .border = tk::Border::all({.color = colors.border, .width = 1}),
              .borderRadius = tk::BorderRadius::circular(4),
              .boxShadow = {{.color = tk::Color(0x40000000), .offset = {0, 2}, .blurRadius = 8}}}),
         .constraints = tk::BoxConstraints{0, 500, 0, 300},
         // As tall as what it says, up to the limit, and scrolling past it.
         .child = make<tk::SingleChildScrollView>(
             {.options = {.shrinkWrap = true},
              .child = make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                         .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                         .children = std::move(column)})})});
}

} // namespace quorl

// Stands after the namespace has closed, hence the qualified class name.
TK_DEFINE_VIEW_FACTORY(quorl::HoverTooltip)
