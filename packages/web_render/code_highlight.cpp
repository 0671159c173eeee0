/*
 * Makes CSS colour texts from 32-bit colours and finds a page's code toolbars by walking the node
 * tree once, matching button ids and pairing run buttons with copy buttons afterwards.
 */
#include "web_render/code_highlight.h"

#include "web_render/web_node.h"

#include <QRegularExpression>
#include <QSet>

namespace quorl {

namespace {

void collectBlocks(const WebNode& node, std::vector<WebCodeBlock>& blocks, QSet<QString>& live)
{
    static const QRegularExpression copyButton(QStringLiteral("^(_rcode\\d+)k$"));
    static const QRegularExpression runButton(QStringLiteral("^(_rcode\\d+)r$"));
    if (node.tag == u"button") {
        const QString id = node.attributes.value(u"id");
        // Group 1 leaves out the last letter, so "_rcode3k" and "_rcode3r" both give "_rcode3",
        // the id by which the two buttons are paired.
        if (const QRegularExpressionMatch copy = copyButton.match(id); copy.hasMatch())
            blocks.push_back({copy.captured(1), false});
        else if (const QRegularExpressionMatch run = runButton.match(id); run.hasMatch())
            live.insert(run.captured(1));
    }
    for (const WebNode* child : node.children)
        collectBlocks(*child, blocks, live);
}

} // namespace

QString WebCode::css(WebArgb argb)
{
    // The padding restores leading zeros: 0xFF00000A is masked to 0xA, printed as "a" and becomes
    // "#00000a".
    return u'#' + QString::number(argb & 0xFFFFFFu, 16).rightJustified(6, u'0');
}

QString WebCode::themed(WebArgb dark, std::optional<WebArgb> light)
{
    if (!light || *light == dark)
        return css(dark);
    return QStringLiteral("light-dark(") + css(*light) + QStringLiteral(", ") + css(dark) + u')';
}

std::vector<WebCodeBlock> WebCode::blocksOf(const WebNode& root)
{
    std::vector<WebCodeBlock> blocks;
    QSet<QString> live;
    collectBlocks(root, blocks, live);
    // Matched after the walk, since a run button may stand before or after its copy button.
    for (WebCodeBlock& block : blocks)
        block.live = live.contains(block.id);
    return blocks;
}

} // namespace quorl
