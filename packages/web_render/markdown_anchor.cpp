/*
 * Derives ids from heading texts and later makes them unique within a whole node tree. Settling
 * takes two passes: collect gathers the changeable heading ids and the fixed other ids, then the
 * headings are renamed in document order. It needs the complete tree, because an id placed after a
 * heading can collide with it too.
 */
#include "web_render/markdown_anchor.h"

#include "web_render/markdown_look.h"
#include "web_render/web_node.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace quorl {

namespace {

// The flag is passed by value, so it covers the subtree below a Markdown node but not its
// siblings. Headings without an id are ignored.
void collect(WebNode& node, bool inMarkdown, std::vector<WebNode*>& headings,
             QSet<QString>& reserved)
{
    inMarkdown = inMarkdown || node.attributes.value(u"class") == kMarkdownClass;
    if (const QString* id = node.attributes.find(u"id")) {
        if (inMarkdown && isHeadingTag(node.tag))
            headings.push_back(&node);
        else
            reserved.insert(*id);
    }
    for (WebNode* child : node.children)
        collect(*child, inMarkdown, headings, reserved);
}

} // namespace

QString markdownHeadingAnchor(const QString& text)
{
    // Letters, digits, "_" and "-" stay, the rest goes; the runs of blanks between words become
    // one "-", and so do runs of dashes.
    const QString lower = text.toLower();
    QString kept;
    kept.reserve(lower.size());
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar unit = lower[i];
        // A surrogate pair is judged as one character and kept or dropped whole; a lone surrogate
        // is dropped further down.
        if (unit.isHighSurrogate() && i + 1 < lower.size() && lower[i + 1].isLowSurrogate()) {
            if (QChar::isLetterOrNumber(QChar::surrogateToUcs4(unit, lower[i + 1]))) {
                kept += unit;
                kept += lower[i + 1];
            }
            ++i;
            continue;
        }
        if (unit == u' ' || unit == u'\t' || unit == u'_' || unit == u'-' ||
            (!unit.isSurrogate() && unit.isLetterOrNumber()))
            kept += unit;
    }
    // Trimming first keeps outer blanks from becoming dashes. "C++ & Rust" is "c  rust" here and
    // ends as "c-rust"; text with only punctuation gives an empty anchor.
    const QStringView words = QStringView(kept).trimmed();
    QString anchor;
    anchor.reserve(words.size());
    for (const QChar unit : words) {
        const bool blank = unit == u' ' || unit == u'\t';
        const QChar written = blank ? QChar(u'-') : unit;
        if (written == u'-' && anchor.endsWith(u'-'))
            continue;
        anchor += written;
    }
    return anchor;
}

void settleMarkdownAnchors(WebNode& root)
{
    static const QRegularExpression compilerId(QStringLiteral("^r\\d+$"));
    std::vector<WebNode*> headings;
    QSet<QString> reserved = {QStringLiteral("quorl"), QStringLiteral("ym"),
                              QStringLiteral("gtag")};
    collect(root, false, headings, reserved);
    for (WebNode* heading : headings) {
        const QString own = heading->attributes.value(u"id");
        QString candidate = own;
        // The number is added to the original id, not to the last attempt, so a third "intro"
        // becomes "intro-3". A heading "r12" matches the pattern and becomes "r12-2".
        for (int number = 2; compilerId.match(candidate).hasMatch() || reserved.contains(candidate);
             ++number)
            candidate = own + u'-' + QString::number(number);
        reserved.insert(candidate);
        heading->attributes.set(QStringLiteral("id"), candidate);
    }
}

} // namespace quorl
