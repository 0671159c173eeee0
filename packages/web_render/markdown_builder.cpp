/*
 * Turns the Markdown text of an element into nodes below one "div". The builder finds and parses
 * the text, then a MarkdownWriter maps blocks to nodes and hands their inline spans to fill. Code
 * blocks take a longer path: printed makes the highlighted or plain block, and withTools adds
 * buttons and, for live code, an editor, a message area and a result frame. The highlighter, text
 * reader, locale and code block counter come from the current WebAssetHooks, so these must be in
 * place before a build.
 */
#include "web_render/markdown_builder.h"

#include "element_parser/markdown/markdown.h"
#include "element_parser/markup/element.h"
#include "web_render/code_highlight.h"
#include "web_render/code_words.h"
#include "web_render/css_text_check.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/markdown_anchor.h"
#include "web_render/markdown_look.h"
#include "web_render/web_asset_hooks.h"
#include "web_render/web_node.h"

namespace quorl {

namespace {

using web_params::key;

// Builds the nodes of one Markdown text; lives for one build.
class MarkdownWriter {
public:
    MarkdownWriter(WebNodeArena& nodes, std::optional<QString> linkColor, bool copyable)
        : m_nodes(nodes)
        , m_linkColor(std::move(linkColor))
        , m_copyable(copyable)
    {}

    std::vector<WebNode*> blocks(const QList<MdBlock>& blocks);

private:
    WebNode* make(const char16_t* tag) { return m_nodes.make(QString::fromUtf16(tag)); }
    WebNode* listItem(const MdListItem& item);
    WebNode* block(const MdBlock& block);
    WebNode* heading(const MdHeading& heading);
    WebNode* table(const MdTable& table);
    void fill(WebNode& block, const MdSpans& spans);
    WebNode* span(const MdSpan& span);
    WebNode* codeBlock(const MdCodeBlock& block);
    std::pair<WebNode*, WebNode*> printed(const QString& code,
                                          const std::optional<QString>& language);
    WebNode* withTools(WebNode* pre, WebNode* code, bool live);
    WebNode* toolButton(const QString& id, const QString& label);

    // Held by reference, so the arena must outlive the writer; the nodes made through it are
    // handed out as plain pointers.
    WebNodeArena& m_nodes;
    // Colours the links and also the left border of quotes; without a value neither style is
    // written.
    std::optional<QString> m_linkColor;
    bool m_copyable;
};

// Joins the span texts without separators and drops the formatting. Heading anchors and checkbox
// names are made from this.
QString plainText(const MdSpans& spans)
{
    QString text;
    for (const MdSpan& span : spans)
        text += span.text;
    return text;
}

// Gathers neighbouring list items into shared lists, since the parser delivers them as single
// blocks. Two bullets, one numbered item, a paragraph and another bullet give a "ul" of two, an
// "ol" of one, a "p" and a new "ul" of one.
std::vector<WebNode*> MarkdownWriter::blocks(const QList<MdBlock>& blocks)
{
    std::vector<WebNode*> out;
    WebNode* list = nullptr;
    bool listOrdered = false;
    for (const MdBlock& block : blocks) {
        const auto* item = std::get_if<MdListItem>(&block);
        if (!item) {
            // Any other block ends the current list, so an item after it opens a new one.
            list = nullptr;
            out.push_back(this->block(block));
            continue;
        }
        const bool ordered = item->ordinal.has_value();
        // A change between numbered and unnumbered items also starts a new list; a change of depth
        // does not.
        if (!list || ordered != listOrdered) {
            list = make(ordered ? u"ol" : u"ul");
            listOrdered = ordered;
            out.push_back(list);
        }
        list->children.push_back(listItem(*item));
    }
    return out;
}

// Nesting is shown by indentation alone: an item of depth 2 gets a margin of 32px and stays in the
// same flat list.
WebNode* MarkdownWriter::listItem(const MdListItem& item)
{
    WebNode* li = make(u"li");
    if (item.depth > 0)
        li->styles.set(key(u"margin-left"), QString::number(16 * item.depth) + u"px");
    // Three states are possible: no value means an ordinary item, false an empty box and true a
    // ticked one.
    if (item.checked) {
        li->styles.set(key(u"list-style"), QStringLiteral("none"));
        WebNode* box = make(u"input");
        box->attributes.set(key(u"type"), QStringLiteral("checkbox"));
        // The box only shows the state written in the text, so the reader cannot toggle it.
        box->attributes.set(key(u"disabled"), QStringLiteral("disabled"));
        if (*item.checked)
            box->attributes.set(key(u"checked"), QStringLiteral("checked"));
        // A box without a name is read out as just "checkbox": the item's text names it.
        if (const QString name = plainText(item.spans).simplified(); !name.isEmpty())
            box->attributes.set(key(u"aria-label"), name);
        box->styles.set(key(u"margin-right"), QStringLiteral("6px"));
        li->children.push_back(box);
    }
    // This must follow the box: with a child already present, fill puts the text into spans after
    // it. Text stored on the "li" itself would be written before the box.
    fill(*li, item.spans);
    return li;
}

// Expects any block but a list item, which blocks() has already handled. The last line takes
// whatever remains as a code block, and std::get throws if it is something else.
WebNode* MarkdownWriter::block(const MdBlock& block)
{
    if (const auto* heading = std::get_if<MdHeading>(&block))
        return this->heading(*heading);
    if (const auto* paragraph = std::get_if<MdParagraph>(&block)) {
        WebNode* p = make(u"p");
        fill(*p, paragraph->spans);
        return p;
    }
    if (const auto* quote = std::get_if<MdQuote>(&block)) {
        WebNode* node = make(u"blockquote");
        fill(*node, quote->spans);
        if (m_linkColor)
            node->styles.set(key(u"border-left-color"), *m_linkColor);
        return node;
    }
    if (std::holds_alternative<MdRule>(block))
        return make(u"hr");
    if (const auto* table = std::get_if<MdTable>(&block))
        return this->table(*table);
    return codeBlock(std::get<MdCodeBlock>(block));
}

WebNode* MarkdownWriter::heading(const MdHeading& heading)
{
    // Keeps the tag within h1 to h6: a level of 0 gives "h1" and a level of 9 gives "h6".
    const int level = std::clamp(heading.level, 1, 6);
    WebNode* node = m_nodes.make(u'h' + QString::number(level));
    fill(*node, heading.spans);
    // Equal headings get equal ids here; settleMarkdownAnchors separates them once the tree is
    // complete. A heading without letters, digits or dashes gets no id, as an empty one could not
    // be linked to.
    if (const QString anchor = markdownHeadingAnchor(plainText(heading.spans)); !anchor.isEmpty())
        node->attributes.set(key(u"id"), anchor);
    return node;
}

// Returns the scrolling box around the table, not the table itself.
WebNode* MarkdownWriter::table(const MdTable& table)
{
    // Makes one header or body cell. A row may have more cells than there are alignments; the
    // extra ones keep the default.
    const auto cell = [&](const char16_t* tag, const MdSpans& spans, qsizetype column) {
        WebNode* node = make(tag);
        fill(*node, spans);
        // Cells are left-aligned by the shared look.
        if (column < table.aligns.size()) {
            if (table.aligns.at(column) == MdAlign::center)
                node->styles.set(key(u"text-align"), QStringLiteral("center"));
            else if (table.aligns.at(column) == MdAlign::end)
                node->styles.set(key(u"text-align"), QStringLiteral("right"));
        }
        return node;
    };
    WebNode* headerRow = make(u"tr");
    for (qsizetype column = 0; column < table.header.size(); ++column)
        headerRow->children.push_back(cell(u"th", table.header.at(column), column));
    WebNode* head = make(u"thead");
    head->children.push_back(headerRow);
    WebNode* body = make(u"tbody");
    // Rows are written with the cells they have and are not padded to the header's length.
    for (const QList<MdSpans>& row : table.rows) {
        WebNode* tr = make(u"tr");
        for (qsizetype column = 0; column < row.size(); ++column)
            tr->children.push_back(cell(u"td", row.at(column), column));
        body->children.push_back(tr);
    }
    WebNode* tableNode = make(u"table");
    tableNode->children = {head, body};
    // Wide tables scroll sideways instead of widening the page.
    WebNode* scroller = make(u"div");
    scroller->styles.set(key(u"overflow-x"), QStringLiteral("auto"));
    scroller->children.push_back(tableNode);
    return scroller;
}

bool isPlain(const MdSpan& span)
{
    return !span.href && !span.code && !span.bold && !span.italic;
}

// Appends the spans to the block. "Hello **big** world" gives the block the text "Hello ",
// followed by a "strong" with "big" and a "span" with " world".
void MarkdownWriter::fill(WebNode& block, const MdSpans& spans)
{
    // A block's text is written before its children, so a leading plain run can be that text
    // instead of a span of its own.
    qsizetype first = 0;
    // Children already in the block, such as a checkbox, rule out the shortcut, because the
    // block's text would come out ahead of them.
    if (block.children.empty() && !spans.isEmpty() && isPlain(spans.front())) {
        block.text = spans.front().text;
        first = 1;
    }
    for (qsizetype i = first; i < spans.size(); ++i)
        block.children.push_back(span(spans.at(i)));
}

// The first matching kind decides the element: link, then code, then bold and italic. A link that
// is also bold is therefore written as a plain "a".
WebNode* MarkdownWriter::span(const MdSpan& span)
{
    if (span.href) {
        // The address goes in unchanged: the HTML printer makes unsafe addresses harmless.
        WebNode* link = make(u"a");
        link->text = span.text;
        link->attributes.set(key(u"href"), *span.href);
        if (m_linkColor)
            link->styles.set(key(u"color"), *m_linkColor);
        return link;
    }
    if (span.code) {
        WebNode* code = make(u"code");
        code->text = span.text;
        return code;
    }
    // A node here carries one tag, so bold italic text needs two nested nodes, with the text in
    // the inner one.
    if (span.bold && span.italic) {
        WebNode* em = make(u"em");
        em->text = span.text;
        WebNode* strong = make(u"strong");
        strong->children.push_back(em);
        return strong;
    }
    WebNode* node = make(span.bold ? u"strong" : span.italic ? u"em" : u"span");
    node->text = span.text;
    return node;
}

// Code is live only with the exact flag "live" and the language "quorl" in any letter case. Live
// code gets its tools even when copying was not asked for.
WebNode* MarkdownWriter::codeBlock(const MdCodeBlock& block)
{
    const bool live = block.flags.contains(QStringLiteral("live")) && block.language &&
                      block.language->toLower() == u"quorl";
    const auto [pre, code] = printed(block.code, block.language);
    if (m_copyable || live)
        return withTools(pre, code, live);
    return pre;
}

// Returns the outer "pre" and the "code" that is already its child, so that withTools can give
// each its own id.
std::pair<WebNode*, WebNode*> MarkdownWriter::printed(const QString& text,
                                                      const std::optional<QString>& language)
{
    std::optional<WebHighlightedCode> highlighted;
    // Highlighting needs both a named language and an installed highlighter. If either is missing,
    // or the highlighter returns nothing, the code is printed as plain text.
    if (const WebAssetHooks::CodeHighlighter& highlighter = WebAssetHooks::current().highlighter;
        language && highlighter)
        highlighted = highlighter(*language, text);

    WebNode* code = make(u"code");
    WebNode* pre = make(u"pre");
    pre->children.push_back(code);
    if (!highlighted) {
        code->text = text;
        if (language)
            code->attributes.set(key(u"class"), QStringLiteral("language-") + *language);
        return {pre, code};
    }
    for (const WebCodeRun& run : highlighted->runs) {
        WebNode* piece = make(u"span");
        piece->text = run.text;
        // A run without a colour of its own inherits the foreground set on the "pre" below.
        if (run.dark)
            piece->styles.set(key(u"color"), WebCode::themed(*run.dark, run.light));
        code->children.push_back(piece);
    }
    // The language is certainly present here, because highlighted code exists only when one was
    // given.
    code->attributes.set(key(u"class"), QStringLiteral("language-") + *language);
    pre->styles.set(key(u"background"),
                    WebCode::themed(highlighted->darkBackground, highlighted->lightBackground));
    pre->styles.set(key(u"color"),
                    WebCode::themed(highlighted->darkForeground, highlighted->lightForeground));
    pre->styles.set(key(u"padding"), QStringLiteral("12px 14px"));
    return {pre, code};
}

// Makes a button that carries no behaviour, only an id by which it can be found. The
// half-transparent greys and the inherited colour let it sit on dark and light code backgrounds
// alike.
WebNode* MarkdownWriter::toolButton(const QString& id, const QString& label)
{
    WebNode* button = make(u"button");
    button->text = label;
    // Without this type a button inside a form would submit it.
    button->attributes.set(key(u"type"), QStringLiteral("button"));
    button->attributes.set(key(u"id"), id);
    button->styles.set(key(u"font"), QStringLiteral("12px/1 system-ui, sans-serif"));
    button->styles.set(key(u"padding"), QStringLiteral("5px 8px"));
    button->styles.set(key(u"border-radius"), QStringLiteral("6px"));
    button->styles.set(key(u"border"), QStringLiteral("1px solid rgba(128,128,128,.4)"));
    button->styles.set(key(u"background"), QStringLiteral("rgba(128,128,128,.18)"));
    button->styles.set(key(u"color"), QStringLiteral("inherit"));
    button->styles.set(key(u"cursor"), QStringLiteral("pointer"));
    return button;
}

// Wraps a printed block in a positioned box with a toolbar in its upper right corner. The parts
// are tied together by ids with a shared prefix and one letter: for counter value 3 the code is
// "_rcode3c" and its copy button "_rcode3k".
WebNode* MarkdownWriter::withTools(WebNode* pre, WebNode* code, bool live)
{
    WebAssetHooks& hooks = WebAssetHooks::current();
    // The counter lives in the hooks, not in the writer, so blocks from separate Markdown texts on
    // a page do not get the same ids.
    const QString id = QStringLiteral("_rcode") + QString::number(hooks.codeBlockCounter++);
    const WebCodeWords& words = WebCodeWords::of(hooks.codeLocale);
    code->attributes.set(key(u"id"), id + u'c');

    WebNode* toolbar = make(u"div");
    toolbar->styles.set(key(u"position"), QStringLiteral("absolute"));
    toolbar->styles.set(key(u"top"), QStringLiteral("6px"));
    toolbar->styles.set(key(u"right"), QStringLiteral("6px"));
    toolbar->styles.set(key(u"display"), QStringLiteral("flex"));
    toolbar->styles.set(key(u"gap"), QStringLiteral("6px"));
    if (live)
        toolbar->children.push_back(toolButton(id + u'r', QStringLiteral("▶ ") + words.runLabel));
    toolbar->children.push_back(toolButton(id + u'k', words.copyLabel));

    WebNode* wrapper = make(u"div");
    wrapper->styles.set(key(u"position"), QStringLiteral("relative"));
    // The outer spacing moves from the "pre" to the wrapper. It has to be read before the margin
    // of the "pre" is set to 0 below; otherwise the toolbar's offsets would be measured from a box
    // that does not match the code block.
    wrapper->styles.set(key(u"margin"), markdownCodeBlockLook(*pre, u"margin"));
    // The toolbar and the editor are outside the "pre" and inherit their colour, so the
    // highlighted foreground has to be set on the wrapper as well.
    if (const QString* color = pre->styles.find(u"color"))
        wrapper->styles.set(key(u"color"), *color);
    pre->styles.set(key(u"margin"), QStringLiteral("0"));
    // Leaves a free strip above the first code line for the toolbar, which floats over the block
    // and takes up no space itself.
    pre->styles.set(key(u"padding-top"), QStringLiteral("40px"));
    wrapper->children.push_back(pre);

    // Live code gets three more parts, an editor, a message area and a result frame. They start
    // with "display: none", so at first the block looks like any other with a toolbar.
    if (live) {
        pre->attributes.set(key(u"id"), id + u'p');
        pre->styles.set(key(u"cursor"), QStringLiteral("text"));

        WebNode* editor = make(u"textarea");
        editor->attributes.set(key(u"id"), id + u't');
        editor->attributes.set(key(u"spellcheck"), QStringLiteral("false"));
        editor->attributes.set(key(u"autocapitalize"), QStringLiteral("off"));
        // With spelling, capitalisation and completion turned off, the browser does not alter or
        // underline code as it is typed.
        editor->attributes.set(key(u"autocomplete"), QStringLiteral("off"));
        editor->attributes.set(key(u"aria-label"), QStringLiteral("QUORL"));
        const std::pair<const char16_t*, const char16_t*> editorStyles[] = {
            {u"display", u"none"},
            {u"width", u"100%"},
            {u"box-sizing", u"border-box"},
            {u"margin", u"0"},
            {u"border", u"0"},
            {u"outline", u"1px solid rgba(128,128,128,.5)"},
            {u"resize", u"vertical"},
            {u"white-space", u"pre"},
            {u"overflow", u"auto"},
        };
        for (const auto& [name, value] : editorStyles)
            editor->styles.set(key(name), QString::fromUtf16(value));
        editor->styles.set(key(u"font-family"), kMarkdownMonospace.toString());
        editor->styles.set(key(u"font-size"), QStringLiteral("inherit"));
        editor->styles.set(key(u"line-height"), QStringLiteral("inherit"));
        editor->styles.set(key(u"color"), QStringLiteral("inherit"));
        // The editor takes these looks from the "pre", so that it resembles the block it stands in
        // for.
        for (const char16_t* name : {u"background", u"padding", u"border-radius"})
            editor->styles.set(key(name), markdownCodeBlockLook(*pre, name));

        WebNode* note = make(u"div");
        note->attributes.set(key(u"id"), id + u'n');
        // With this role, screen readers announce a message as soon as it appears.
        note->attributes.set(key(u"role"), QStringLiteral("alert"));
        const std::pair<const char16_t*, const char16_t*> noteStyles[] = {
            {u"display", u"none"},
            {u"margin-top", u"8px"},
            {u"padding", u"8px 12px"},
            {u"border-radius", u"8px"},
            {u"border", u"1px solid var(--error, #B3261E)"},
            {u"background", u"color-mix(in srgb, var(--error, #B3261E) 10%, transparent)"},
            {u"font-size", u"0.9em"},
            {u"line-height", u"1.45"},
            {u"color", u"var(--error, #B3261E)"},
        };
        for (const auto& [name, value] : noteStyles)
            note->styles.set(key(name), QString::fromUtf16(value));

        WebNode* frame = make(u"iframe");
        frame->attributes.set(key(u"id"), id + u'f');
        // Allowing scripts but not the same origin lets the code run while the browser keeps it
        // away from this page's document and storage. Adding "allow-same-origin" would remove that
        // separation.
        frame->attributes.set(key(u"sandbox"), QStringLiteral("allow-scripts"));
        frame->attributes.set(key(u"title"), words.resultTitle);
        const std::pair<const char16_t*, const char16_t*> frameStyles[] = {
            {u"display", u"none"},
            {u"width", u"100%"},
            {u"height", u"160px"},
            {u"margin-top", u"8px"},
            {u"border", u"1px solid rgba(128,128,128,.35)"},
            {u"border-radius", u"8px"},
        };
        for (const auto& [name, value] : frameStyles)
            frame->styles.set(key(name), QString::fromUtf16(value));

        wrapper->children.insert(wrapper->children.end(), {editor, note, frame});
    }
    // The toolbar comes last in the tree, but its absolute position still places it at the top.
    wrapper->children.push_back(toolbar);
    return wrapper;
}

// Copies the text style from the element to the outer "div", from which the blocks inherit it.
// Each property is handled by itself, so an unusable value leaves out that one style and no other.
void applyBaseStyle(const QuorlElement& element, WebNode& node)
{
    const std::shared_ptr<QuorlElement> style = ElementRead::objAt(element, key(u"style"));
    if (!style)
        return;
    // A number is a size in pixels. A string may carry another CSS size, but it is written only in
    // the form that checkedCssText returns.
    if (const std::optional<Value> size = ElementRead::read(*style, key(u"fontSize"))) {
        if (size->isNumber())
            node.styles.set(key(u"font-size"), CssValueParser::px(size->toNumber()));
        else if (size->isString() && !size->toString().trimmed().isEmpty()) {
            if (const std::optional<QString> css = checkedCssText(size->toString()))
                node.styles.set(key(u"font-size"), *css);
        }
    }
    if (const std::optional<Value> color = ElementRead::read(*style, key(u"color"))) {
        if (const std::optional<QString> css = CssValueParser::color(*color))
            node.styles.set(key(u"color"), *css);
    }
    // A line height without a unit is a factor of each element's own font size, so larger headings
    // get taller lines.
    if (const std::optional<Value> height = ElementRead::read(*style, key(u"height"));
        height && height->isNumber())
        node.styles.set(key(u"line-height"), CssValueParser::trimNumber(*height));
    if (const std::optional<Value> family = ElementRead::read(*style, key(u"fontFamily"));
        family && family->isString() && !family->toString().isEmpty()) {
        if (const std::optional<QString> name = cssFamilyName(family->toString()))
            node.styles.set(key(u"font-family"), *name + QStringLiteral(", sans-serif"));
    }
}

// Looks for the text under key 0, then under "text", and last in the asset named by "src". Direct
// text wins over the asset if it is not empty.
std::optional<QString> markdownText(const QuorlElement& element)
{
    std::optional<QString> text = ElementRead::strAt(element, Value(std::int64_t(0)));
    if (!text)
        text = ElementRead::strAt(element, key(u"text"));
    if (text && !text->isEmpty())
        return text;
    const std::optional<QString> source = ElementRead::strAt(element, key(u"src"));
    const WebAssetHooks::TextReader& reader = WebAssetHooks::current().readAssetText;
    // Without a source or an installed reader there is no text, and the caller leaves the box
    // empty.
    if (!source || source->isEmpty() || !reader)
        return std::nullopt;
    return reader(*source);
}

} // namespace

// Ignores the child node it is given; the content comes from the parsed text alone.
WebNode* MarkdownWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    WebNode* node = nodes.make(QStringLiteral("div"));
    // The class brings the look (markdown_look.h); the text never widens its column there: a
    // long code line scrolls inside its block instead.
    node->attributes.set(key(u"class"), kMarkdownClass.toString());
    applyBaseStyle(element, *node);
    std::optional<QString> linkColor;
    // A colour that cannot be parsed counts as none, and links and quotes then keep the look of
    // the class.
    if (const std::optional<Value> color = ElementRead::read(element, key(u"linkColor")))
        linkColor = CssValueParser::color(*color);
    const std::optional<QString> text = markdownText(element);
    // Missing or empty text still returns the styled box, never null.
    if (!text || text->isEmpty())
        return node;
    const std::optional<Value> copyable = ElementRead::read(element, key(u"copyable"));
    // Only a real boolean true turns the copy button on; the string "true" does not.
    const bool copy = copyable && copyable->isBool() && copyable->toBool();
    MarkdownWriter writer(nodes, linkColor, copy);
    node->children = writer.blocks(parseMarkdown(*text));
    return node;
}

} // namespace quorl
