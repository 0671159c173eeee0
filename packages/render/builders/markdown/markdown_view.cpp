/*
 * Parses Markdown text into blocks and lays them out as a column of views.
 * QuorlMarkdownWidgetState::build gathers what the look depends on into MarkdownInputs and, if
 * nothing changed, returns the column it built before. Otherwise blocks() parses the text, derives
 * one MarkdownLook from the inputs and hands it to blockView for each block, which passes the
 * block to the function for its kind. Text in headings, paragraphs, quotes, list items and table
 * cells goes through inlineText; code goes to a custom builder, the host's highlighter or a plain
 * box, in that order.
 */
#include "render/builders/markdown/markdown_view.h"

#include "render/builders/markdown/markdown_copy_button.h"
#include "render/builders/markdown/markdown_table.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "element_parser/markdown/markdown.h"

#include "toolkit/material/theme.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <array>

namespace quorl {

namespace {

// Used when the base style gives no font size.
constexpr double kDefaultFontSize = 14;
constexpr tk::Color kGrey(0xFF9E9E9Eu);
const QString kMonospace = QStringLiteral("monospace");

// What every block of one Markdown view shares.
struct MarkdownLook {
    // The style that blocks start from; each block function changes its own copy.
    tk::TextStyle base;
    // Kept as a plain number because headings and task boxes compute their sizes from it.
    double fontSize = kDefaultFontSize;
    // The base colour at 70 % opacity, or empty when the base style has no colour; tables and
    // plain code boxes then fall back to kGrey.
    std::optional<tk::Color> muted;
    tk::Color accent;
    // Passed to the code highlighter, so that it can choose colours for the theme's brightness.
    bool dark = false;
    bool selectable = false;
    bool copyable = false;
    // Called with the language and the code. An empty function means the built-in code block.
    std::function<tk::ViewPtr(const QString&, const QString&)> codeBlockBuilder;
};

// The right side gets no padding; `left` is used for the indent of list items.
tk::ViewPtr padded(double top, double bottom, tk::ViewPtr child, double left = 0)
{
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsets{left, top, 0, bottom}, .child = std::move(child)});
}

// The child in a box that scrolls sideways when the child is wider than the room. The box is as
// tall as the child: the toolkit's scroll view takes no height of its own across its axis, so an
// invisible copy of the child (not painted, hit or described) gives the height, and the scroll
// view fills the box.
tk::ViewPtr horizontallyScrolling(const tk::ViewPtr& child)
{
    tk::ViewPtr sizer = tk::make<tk::IgnorePointer>(
        {.child = tk::make<tk::ExcludeSemantics>(
             {.child = tk::make<tk::Opacity>({.opacity = 0, .child = child})})});
    return tk::make<tk::Stack>(
        {.children = {std::move(sizer), tk::Positioned::fill(tk::make<tk::SingleChildScrollView>(
                                            {.options = {.scrollDirection = tk::Axis::horizontal},
                                             .child = child}))}});
}

// One span as a run of `style`.
tk::TextSpan spanRun(const MdSpan& span, const tk::TextStyle& style, const MarkdownLook& look)
{
    // Starts from the block's style and changes only what the span sets, so the marks add up: a
    // bold link inside a heading keeps the heading's size and takes the accent colour.
    tk::TextStyle run = style;
    if (span.bold)
        run.fontWeight = 700;
    if (span.italic)
        run.fontStyle = tk::FontStyle::italic;
    if (span.code)
        run.fontFamily = kMonospace;
    if (span.href) {
        run.color = look.accent;
        run.decoration = tk::underline;
    }
    return tk::TextSpan{.text = span.text, .style = run};
}

tk::ViewPtr inlineText(const MdSpans& spans, const tk::TextStyle& style, const MarkdownLook& look,
                       tk::TextAlign align = tk::TextAlign::start)
{
    // The root carries the block's style and no text of its own; the spans follow as children in
    // source order.
    tk::TextSpan root{.style = style};
    for (const MdSpan& span : spans)
        root.children.push_back(spanRun(span, style, look));
    if (look.selectable)
        return tk::make<tk::SelectableText>({.text = std::move(root), .textAlign = align});
    return tk::make<tk::RichText>({.text = std::move(root), .textAlign = align});
}

tk::ViewPtr headingBlock(const MdHeading& heading, const MarkdownLook& look)
{
    tk::TextStyle style = look.base;
    style.fontWeight = 700;
    // With a base size of 14, a level 2 heading is 14 * 1.6 = 22.4.
    style.fontSize = look.fontSize * quorlMarkdownHeadingScale(heading.level);
    return padded(12, 4, inlineText(heading.spans, style, look));
}

tk::ViewPtr quoteBlock(const MdQuote& quote, const MarkdownLook& look)
{
    tk::TextStyle style = look.base;
    // When muted is empty the base colour is empty too, so the quote then goes without a colour
    // like the rest of the text.
    style.color = look.muted;
    style.fontStyle = tk::FontStyle::italic;
    const tk::BorderSide line{.color = look.accent.withOpacity(0.5), .width = 3};
    return padded(4, 4,
                  tk::make<tk::Container>(
                      {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsetsDirectional::only(10)),
                       // The bar runs down the start side of the quote.
                       .decoration = tk::BoxDecoration::make(
                           {.border = std::make_shared<const tk::BorderDirectional>(
                                tk::BorderSide::none(), line, tk::BorderSide::none(),
                                tk::BorderSide::none())}),
                       .child = inlineText(quote.spans, style, look)}));
}

tk::ViewPtr listGutter(const MdListItem& item, const MarkdownLook& look)
{
    // Tests whether the item has a box at all, not whether it is ticked: `checked` is optional,
    // and a present false gives the empty box.
    if (item.checked) {
        // A little larger than the text: 18 for a size of 14, which fits the gutter of 22 in
        // listItemBlock.
        const double size = look.fontSize + 4;
        return tk::make<tk::Icon>({
            .icon = tk::IconData::material(*item.checked ? u"check_box"_qs
                                                         : u"check_box_outline_blank"_qs),
            .size = size,
            .color = *item.checked ? std::optional<tk::Color>(look.accent) : look.base.color,
        });
    }
    // An ordinal of 3 gives "3."; an item without an ordinal gets the bullet.
    const QString mark = item.ordinal ? QString::number(*item.ordinal) + u'.' : u"•"_qs;
    return tk::make<tk::Text>({.data = mark, .style = look.base});
}

tk::ViewPtr listItemBlock(const MdListItem& item, const MarkdownLook& look)
{
    // The gutter has a fixed width, so the texts of items at one depth start at the same place
    // whatever their marks are. Expanded gives the text the rest of the row, so wrapped lines stay
    // beside the mark and not under it.
    tk::ViewPtr row = tk::make<tk::Row>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::start,
         .children = {tk::make<tk::SizedBox>({.width = 22, .child = listGutter(item, look)}),
                      tk::make<tk::Expanded>({.child = inlineText(item.spans, look.base, look)})}});
    // Each level indents by 16, so depth 2 starts at 32; a negative depth counts as 0.
    return padded(2, 2, std::move(row), 16.0 * std::max(0, item.depth));
}

tk::ViewPtr ruleBlock()
{
    // No context is passed to this function, so the Builder supplies one when it is built. The
    // divider colour is read there, which is why MarkdownInputs has no field for it.
    return padded(10, 10, tk::make<tk::Builder>({.builder = [](tk::BuildContext& context) {
                      return tk::ViewPtr(tk::make<tk::Container>(
                          {.color = tk::Theme::of(context).dividerColor, .height = 1}));
                  }}));
}

tk::TextAlign cellAlign(const MdTable& table, qsizetype column)
{
    // Cells past the alignments the table gives are aligned at the start.
    if (column >= table.aligns.size())
        return tk::TextAlign::start;
    switch (table.aligns[column]) {
    case MdAlign::center:
        return tk::TextAlign::center;
    case MdAlign::end:
        return tk::TextAlign::end;
    case MdAlign::start:
        break;
    }
    return tk::TextAlign::start;
}

tk::ViewPtr tableBlock(const MdTable& table, const MarkdownLook& look)
{
    // Captures by reference, which holds because the lambda is used only before this function
    // returns.
    auto cellOf = [&](const MdSpans& spans, qsizetype column, const tk::TextStyle& style) {
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsets{8, 5, 8, 5},
             .child = inlineText(spans, style, look, cellAlign(table, column))});
    };
    std::vector<std::vector<tk::ViewPtr>> rows;
    tk::TextStyle headerStyle = look.base;
    headerStyle.fontWeight = 700;
    std::vector<tk::ViewPtr> header;
    for (qsizetype i = 0; i < table.header.size(); ++i)
        header.push_back(cellOf(table.header[i], i, headerStyle));
    // The header is row 0 of the layout, and the body rows follow in source order.
    rows.push_back(std::move(header));
    for (const QList<MdSpans>& body : table.rows) {
        std::vector<tk::ViewPtr> row;
        for (qsizetype i = 0; i < body.size(); ++i)
            row.push_back(cellOf(body[i], i, look.base));
        rows.push_back(std::move(row));
    }
    // The lines take the muted colour at 35 % of full opacity, or grey when there is none.
    tk::ViewPtr laid =
        quorlMarkdownTableLayout(std::move(rows), look.muted.value_or(kGrey).withOpacity(0.35));
    // At least as wide as the room there is; wider tables scroll sideways.
    tk::ViewPtr scrolling = tk::make<tk::LayoutBuilder>(
        {.builder = [laid](tk::BuildContext&, const tk::BoxConstraints& constraints) {
            // An unbounded width gives a room of 0, so that the minimum width below stays finite.
            // With a room of 400, a table 250 wide is given 400, while one 600 wide keeps its 600
            // and scrolls. The builder runs after tableBlock has returned, so it holds `laid` by
            // value.
            const double room = std::isfinite(constraints.maxWidth) ? constraints.maxWidth : 0.0;
            return horizontallyScrolling(tk::make<tk::ConstrainedBox>(
                {.constraints = tk::BoxConstraints{.minWidth = room},
                 .child = tk::make<tk::IntrinsicWidth>({.child = laid})}));
        }});
    return padded(6, 6, std::move(scrolling));
}

tk::ViewPtr codeBlock(const MdCodeBlock& block, const MarkdownLook& look)
{
    // The custom builder's view is returned as it is: the padding and the copy button below belong
    // to the built-in block only.
    if (look.codeBlockBuilder)
        return look.codeBlockBuilder(block.language.value_or(QString()), block.code);
    tk::TextStyle code = look.base;
    code.fontFamily = kMonospace;
    // Follows the text colour of the block, so the highlighted branch replaces it with the
    // highlighter's foreground.
    std::optional<tk::Color> buttonColor = look.base.color;
    tk::ViewPtr container;
    const auto& highlighter = QuorlRegister::hooks().codeHighlighter;
    std::optional<QuorlHighlightedCode> highlighted;
    // The highlighter may also return nothing, for example for a language it doesn't handle; the
    // block then gets the same plain box as without a highlighter.
    if (highlighter)
        highlighted = highlighter(block.language.value_or(QString()), block.code, look.dark);
    if (highlighted) {
        code.color = tk::Color(highlighted->foreground);
        tk::TextSpan root{.style = code};
        for (const QuorlCodeRun& run : highlighted->runs) {
            tk::TextSpan piece{.text = run.text};
            // A run without a colour of its own gets no style here and takes the foreground set on
            // the root span.
            if (run.color)
                piece.style = tk::TextStyle{.color = tk::Color(*run.color)};
            root.children.push_back(std::move(piece));
        }
        buttonColor = tk::Color(highlighted->foreground);
        // Lines are not wrapped in this branch, so a long one scrolls sideways inside the box. The
        // plain branch sets no such option and has no scroll view.
        container = tk::make<tk::Container>({
            .key = tk::valueKey(Value(u"quorl-md-code"_qs)),
            .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{14, 12, 14, 12}),
            .decoration = tk::BoxDecoration::make({.color = tk::Color(highlighted->background),
                                                   .borderRadius = tk::BorderRadius::circular(8)}),
            .width = tk::kInfinity,
            .child = horizontallyScrolling(
                tk::make<tk::RichText>({.text = std::move(root), .softWrap = false})),
        });
    } else {
        container = tk::make<tk::Container>({
            .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(10)),
            .decoration =
                tk::BoxDecoration::make({.color = look.muted.value_or(kGrey).withOpacity(0.12),
                                         .borderRadius = tk::BorderRadius::circular(8)}),
            .width = tk::kInfinity,
            .child = tk::make<tk::Text>({.data = block.code, .style = code}),
        });
    }
    // Stays the bare container unless the copy button is wanted.
    tk::ViewPtr shown = container;
    // A block flagged `live` gets the button even when the element is not copyable.
    if (look.copyable || block.flags.contains(u"live"_qs)) {
        // The container is the child without a position, so it gives the stack its size, and the
        // button lies over its top right corner. The button gets block.code, the source text,
        // rather than the highlighter's runs.
        shown = tk::make<tk::Stack>(
            {.children = {
                 container,
                 tk::make<tk::Positioned>({.top = 10,
                                           .right = 4,
                                           .child = tk::make<QuorlMarkdownCopyButton>(
                                               {.code = block.code, .color = buttonColor})}),
             }});
    }
    return padded(6, 6, std::move(shown));
}

tk::ViewPtr blockView(const MdBlock& block, const MarkdownLook& look)
{
    // Each test returns at once, so exactly one block function handles a block.
    if (const auto* heading = std::get_if<MdHeading>(&block))
        return headingBlock(*heading, look);
    if (const auto* paragraph = std::get_if<MdParagraph>(&block))
        return padded(3, 3, inlineText(paragraph->spans, look.base, look));
    if (const auto* quote = std::get_if<MdQuote>(&block))
        return quoteBlock(*quote, look);
    if (const auto* item = std::get_if<MdListItem>(&block))
        return listItemBlock(*item, look);
    if (std::holds_alternative<MdRule>(block))
        return ruleBlock();
    if (const auto* table = std::get_if<MdTable>(&block))
        return tableBlock(*table, look);
    // The last alternative is taken without a test. A new block kind needs its own branch above,
    // as std::get throws std::bad_variant_access for a type the variant does not hold.
    return codeBlock(std::get<MdCodeBlock>(block), look);
}

} // namespace

// Gives the factor by which a heading's text is larger than the base size. Levels outside 1 to 6
// are clamped: 0 counts as 1 and gives 2.0, and 9 counts as 6 and gives 1.0.
double quorlMarkdownHeadingScale(int level)
{
    static constexpr std::array<double, 6> kScales{2.0, 1.6, 1.35, 1.2, 1.1, 1.0};
    return kScales[std::size_t(std::clamp(level, 1, 6) - 1)];
}

namespace {

// What a Markdown widget's blocks are made of: its text and everything its look reads.
struct MarkdownInputs {
    // build compares these fields to decide whether the old views still hold. A new setting that
    // changes the look must be added here, or a change in it alone would keep showing the old
    // column.
    QString text;
    tk::TextStyle base;
    tk::Color accent;
    bool dark = false;
    bool selectable = false;
    bool copyable = false;
    // The code block scope in force (a builder is a function: the scope stands for it).
    const QuorlMarkdownCodeBlocks* codeBlocks = nullptr;
    // The default comparison covers every field, and compares codeBlocks by address.
    friend bool operator==(const MarkdownInputs&, const MarkdownInputs&) = default;
};

class QuorlMarkdownWidgetState final : public tk::State<QuorlMarkdownWidget> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlMarkdownWidget::Props& props = view().props();
        MarkdownInputs inputs;
        inputs.text = props.text;
        // A style in the props replaces the inherited one as a whole; the two are not merged.
        inputs.base = props.style ? *props.style : tk::DefaultTextStyle::of(context).style;
        const tk::ThemeData theme = tk::Theme::of(context);
        inputs.accent = props.linkColor.value_or(theme.colorScheme.primary);
        inputs.dark = theme.brightness == tk::Brightness::dark;
        inputs.selectable = props.selectable;
        inputs.copyable = props.copyable;
        // Null when no scope lies above the widget.
        inputs.codeBlocks = context.dependOn<QuorlMarkdownCodeBlocks>();
        // A builder given in the props cannot be compared: such a widget builds afresh each time.
        if (m_built && !props.codeBlockBuilder && inputs == m_inputs)
            return m_built;
        // A builder in the props wins over the one from the enclosing scope.
        m_built = blocks(inputs, props.codeBlockBuilder ? props.codeBlockBuilder
                                                        : QuorlMarkdownCodeBlocks::of(context));
        // Moved only after blocks() has read the inputs; they are then what the next build
        // compares with.
        m_inputs = std::move(inputs);
        return m_built;
    }

private:
    // Static, so it cannot reach the view's props or the state; those values come in through the
    // parameters, which keeps the comparison in build meaningful.
    static tk::ViewPtr blocks(const MarkdownInputs& inputs, QuorlCodeBlockBuilder codeBlockBuilder)
    {
        const QList<MdBlock> parsed = parseMarkdown(inputs.text);
        // Text without blocks, such as that of a load still pending, takes no room.
        if (parsed.isEmpty())
            return tk::SizedBox::shrink();
        MarkdownLook look;
        look.base = inputs.base;
        look.fontSize = look.base.fontSize.value_or(kDefaultFontSize);
        // Without a base colour, muted stays empty and the blocks use their own fallbacks.
        if (look.base.color)
            look.muted = look.base.color->withOpacity(0.7);
        look.accent = inputs.accent;
        look.dark = inputs.dark;
        look.selectable = inputs.selectable;
        look.copyable = inputs.copyable;
        look.codeBlockBuilder = std::move(codeBlockBuilder);
        std::vector<tk::ViewPtr> views;
        views.reserve(std::size_t(parsed.size()));
        for (const MdBlock& block : parsed)
            views.push_back(blockView(block, look));
        return tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                     .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                     .children = std::move(views)});
    }

    MarkdownInputs m_inputs;
    tk::ViewPtr m_built;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlMarkdownWidget::createState() const
{
    return std::make_unique<QuorlMarkdownWidgetState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlMarkdownWidget)

namespace quorl {

// Returns an empty function when there is no scope, which codeBlock takes as "use the built-in
// block". The builder is returned by value, so the caller does not depend on the scope staying
// alive.
QuorlCodeBlockBuilder QuorlMarkdownCodeBlocks::of(tk::BuildContext& context)
{
    const auto* scope = context.dependOn<QuorlMarkdownCodeBlocks>();
    return scope ? scope->m_builder : QuorlCodeBlockBuilder{};
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlMarkdownCodeBlocks)
