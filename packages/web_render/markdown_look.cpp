#include "web_render/markdown_look.h"

#include "web_render/web_node.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quorl {

namespace {

constexpr std::pair<QStringView, QStringView> kPlainCodeBlockLook[] = {
    {u"margin", u"6px 0"},      {u"padding", u"10px"},
    {u"border-radius", u"8px"}, {u"background", u"rgba(128,128,128,.12)"},
    {u"overflow-x", u"auto"},
};

// The tags a rule styles: a bit each.
enum MarkdownTag : std::uint32_t {
    TagH1 = 1u << 0,
    TagH2 = 1u << 1,
    TagH3 = 1u << 2,
    TagH4 = 1u << 3,
    TagH5 = 1u << 4,
    TagH6 = 1u << 5,
    TagP = 1u << 6,
    TagUl = 1u << 7,
    TagOl = 1u << 8,
    TagLi = 1u << 9,
    TagBlockquote = 1u << 10,
    TagHr = 1u << 11,
    TagTable = 1u << 12,
    TagCell = 1u << 13,
    TagA = 1u << 14,
    TagCode = 1u << 15,
    TagPre = 1u << 16,
    TagAlways = 1u << 31,
};

constexpr std::pair<QStringView, std::uint32_t> kTagNames[] = {
    {u"h1", TagH1},
    {u"h2", TagH2},
    {u"h3", TagH3},
    {u"h4", TagH4},
    {u"h5", TagH5},
    {u"h6", TagH6},
    {u"p", TagP},
    {u"ul", TagUl},
    {u"ol", TagOl},
    {u"li", TagLi},
    {u"blockquote", TagBlockquote},
    {u"hr", TagHr},
    {u"table", TagTable},
    {u"th", TagCell},
    {u"td", TagCell},
    {u"a", TagA},
    {u"code", TagCode},
    {u"pre", TagPre},
};

struct Rule {
    std::uint32_t tags; // the rule is written when the page holds any of them
    QString css;
};

const std::vector<Rule>& rules()
{
    // Every selector weighs one class, as the page's shared classes do, and the rules come before
    // those: what a node carries of its own, a shared class or inline, still wins, as it did when
    // the look was written on the node.
    static const std::vector<Rule> table = [] {
        QString pre = QStringLiteral(".quorl-md :where(pre) { font-family: ") + kMarkdownMonospace;
        for (const auto& [name, value] : kPlainCodeBlockLook)
            pre += QStringLiteral("; ") + name + QStringLiteral(": ") + value;
        pre += QStringLiteral("; }\n");
        return std::vector<Rule>{
            {TagAlways, QStringLiteral(".quorl-md { min-width: 0; max-width: 100%; }\n")},
            {TagH1 | TagH2 | TagH3 | TagH4 | TagH5 | TagH6,
             QStringLiteral(".quorl-md > :where(h1, h2, h3, h4, h5, h6) { font-weight: ") +
                 QString::number(kMarkdownHeadingWeight) +
                 QStringLiteral("; margin: 12px 0 4px; scroll-margin-top: 88px; }\n")},
            {TagH1, QStringLiteral(".quorl-md > :where(h1) { font-size: 2em; }\n")},
            {TagH2, QStringLiteral(".quorl-md > :where(h2) { font-size: 1.6em; }\n")},
            {TagH3, QStringLiteral(".quorl-md > :where(h3) { font-size: 1.35em; }\n")},
            {TagH4, QStringLiteral(".quorl-md > :where(h4) { font-size: 1.2em; }\n")},
            {TagH5, QStringLiteral(".quorl-md > :where(h5) { font-size: 1.1em; }\n")},
            {TagH6, QStringLiteral(".quorl-md > :where(h6) { font-size: 1em; }\n")},
            {TagP, QStringLiteral(".quorl-md > :where(p) { margin: 3px 0; }\n")},
            {TagUl | TagOl, QStringLiteral(".quorl-md > :where(ul, ol) { padding-left: 22px; }\n")},
            {TagUl, QStringLiteral(".quorl-md > :where(ul) { list-style: disc; }\n")},
            {TagOl, QStringLiteral(".quorl-md > :where(ol) { list-style: decimal; }\n")},
            {TagLi,
             QStringLiteral(".quorl-md :where(li) { list-style: inherit; margin: 2px 0; }\n")},
            {TagBlockquote,
             QStringLiteral(".quorl-md > :where(blockquote) { margin: 4px 0; padding-left: 10px; "
                            "border-left: 3px solid currentColor; font-style: italic; opacity: "
                            "0.7; }\n")},
            {TagHr,
             QStringLiteral(".quorl-md > :where(hr) { margin: 10px 0; border: 0; border-top: "
                            "1px solid rgba(128,128,128,.35); }\n")},
            {TagTable, QStringLiteral(".quorl-md :where(table) { border-collapse: collapse; }\n")},
            // A cell's frame is drawn inside it, as every solid border of the page is.
            {TagCell,
             QStringLiteral(".quorl-md :where(th, td) { text-align: left; padding: 5px 8px; "
                            "outline: 1px solid rgba(128,128,128,.35); outline-offset: "
                            "-1px; }\n")},
            {TagA, QStringLiteral(".quorl-md :where(a) { text-decoration: underline; }\n")},
            {TagCode, QStringLiteral(".quorl-md :where(:not(pre) > code) { font-family: ") +
                          kMarkdownMonospace +
                          QStringLiteral("; font-size: 0.92em; padding: 1px 5px; border-radius: "
                                         "4px; background: rgba(128,128,128,.18); }\n")},
            {TagPre, pre},
        };
    }();
    return table;
}

bool isLowerTagChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The styled tags the page opens, in one walk over its HTML as the emitter writes it.
std::uint32_t tagsIn(QStringView page)
{
    std::uint32_t found = TagAlways;
    std::uint32_t previous = 0;
    for (qsizetype at = page.indexOf(u'<'); at >= 0; at = page.indexOf(u'<', at + 1)) {
        qsizetype end = at + 1;
        while (end < page.size() && isLowerTagChar(page[end]))
            ++end;
        const QStringView name = page.sliced(at + 1, end - at - 1);
        std::uint32_t bit = 0;
        for (const auto& [tag, tagBit] : kTagNames) {
            if (name == tag) {
                bit = tagBit;
                break;
            }
        }
        // The code of a block ("<pre><code>") is not inline code.
        const bool blockCode = bit == TagCode && previous == TagPre && page[at - 1] == u'>';
        if (!blockCode)
            found |= bit;
        previous = bit;
    }
    return found;
}

} // namespace

QString markdownLookCss(QStringView html, QStringView script)
{
    // A script may build a Markdown text's blocks after load: its page takes the whole look.
    const bool built = script.contains(kMarkdownClass);
    if (!built && !html.contains(kMarkdownClass))
        return {};
    const std::uint32_t tags = built ? ~std::uint32_t(0) : tagsIn(html);
    QString css;
    for (const Rule& rule : rules()) {
        if (rule.tags & tags)
            css += rule.css;
    }
    return css;
}

QString markdownCodeBlockLook(const WebNode& pre, QStringView property)
{
    if (const QString* own = pre.styles.find(property))
        return *own;
    for (const auto& [name, value] : kPlainCodeBlockLook) {
        if (property == name)
            return value.toString();
    }
    return {};
}

} // namespace quorl
