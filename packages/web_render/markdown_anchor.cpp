#include "web_render/markdown_anchor.h"

#include "web_render/web_node.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace quorl {

namespace {

bool isHeading(QStringView tag)
{
    return tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6';
}

void collect(WebNode& node, bool inMarkdown, std::vector<WebNode*>& headings,
             QSet<QString>& reserved)
{
    inMarkdown = inMarkdown || node.attributes.value(u"class") == u"quorl-md";
    if (const QString* id = node.attributes.find(u"id")) {
        if (inMarkdown && isHeading(node.tag))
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
    static const QRegularExpression dropped(QStringLiteral("[^\\p{L}\\p{N} \\t_-]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    static const QRegularExpression dashes(QStringLiteral("-{2,}"));
    QString anchor = text.toLower();
    anchor.remove(dropped);
    anchor = anchor.trimmed();
    anchor.replace(blanks, QStringLiteral("-"));
    anchor.replace(dashes, QStringLiteral("-"));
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
        for (int number = 2; compilerId.match(candidate).hasMatch() || reserved.contains(candidate);
             ++number)
            candidate = own + u'-' + QString::number(number);
        reserved.insert(candidate);
        heading->attributes.set(QStringLiteral("id"), candidate);
    }
}

} // namespace quorl
