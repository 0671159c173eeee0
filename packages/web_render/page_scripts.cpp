/*
 * Appends ready-made utility scripts to a page's client script, going by what the node tree, the
 * script text and two flags from the caller show. Tree searches run depth first, include the root
 * and stop at the first match. The checks run in a fixed order on the growing script, so a later
 * text check also sees the pieces added before it. An empty script gets no leading line break.
 */
#include "web_render/page_scripts.h"

#include "web_render/code_highlight.h"
#include "web_render/code_runtime.h"
#include "web_render/code_words.h"
#include "web_render/web_node.h"
#include "web_render/web_scripts.h"

#include <functional>

namespace quorl {

namespace {

bool anyNode(const WebNode& node, const std::function<bool(const WebNode&)>& test)
{
    if (test(node))
        return true;
    for (const WebNode* child : node.children) {
        if (anyNode(*child, test))
            return true;
    }
    return false;
}

bool anyWithClass(const WebNode& root, const QString& name)
{
    return anyNode(root, [&](const WebNode& node) { return node.hasClass(name); });
}

void append(QString& script, const QString& piece)
{
    if (!script.isEmpty())
        script += u'\n';
    script += piece;
}

} // namespace

QString withPageUtilityScripts(const WebNode& root, QString script, bool hasAnchors,
                               bool hasRoundDots, const std::optional<QString>& locale)
{
    if (const std::vector<WebCodeBlock> blocks = WebCode::blocksOf(root); !blocks.empty()) {
        append(script, leanScript(webScript(QStringLiteral("code_runtime.js"))) + u'\n' +
                           codeToolsCalls(blocks, WebCodeWords::of(locale)));
    }
    if (anyNode(root,
                [](const WebNode& node) { return node.attributes.contains(u"enterkeyhint"); }))
        append(script, webScript(QStringLiteral("enter_key.js")));
    if (anyWithClass(root, QStringLiteral("rink")))
        append(script, webScript(QStringLiteral("ripple.js")));
    // The script text is searched as well, since markup held in it is not part of the node tree.
    if (anyWithClass(root, QStringLiteral("rctl-in")) || script.contains(QLatin1String("rctl-in")))
        append(script, leanScript(webScript(QStringLiteral("static_toggles.js"))));
    // The flag alone is not enough: a script that already holds this call gets no second copy. The
    // round dots below follow the same rule.
    if (hasAnchors && !script.contains(QLatin1String("_anchor()")))
        append(script, leanScript(webScript(QStringLiteral("anchor.js"))));
    if (hasRoundDots && !script.contains(QLatin1String("_aspect()")))
        append(script, leanScript(webScript(QStringLiteral("aspect.js"))));
    if (anyWithClass(root, QStringLiteral("rtab")))
        append(script, leanScript(webScript(QStringLiteral("tabs_runtime.js"))));
    if (anyWithClass(root, QStringLiteral("fbox")))
        append(script, webScript(QStringLiteral("fit_boxes.js")));
    return script;
}

} // namespace quorl
