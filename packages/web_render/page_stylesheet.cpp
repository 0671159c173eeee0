#include "web_render/page_stylesheet.h"

#include "base/number_text.h"
#include "web_render/css_value_parser.h"
#include "web_render/html_emitter.h"
#include "web_render/web_node.h"
#include "web_render/web_scripts.h"

#include <algorithm>
#include <functional>

namespace quorl {

namespace {

const QLatin1String
    kSystemFontStack("system-ui, -apple-system, 'Segoe UI', Roboto, Helvetica, Arial, sans-serif");

QString ruleDeclarations(const OrderedTextMap& declarations)
{
    QString out;
    for (const auto& [property, value] : declarations) {
        if (!out.isEmpty())
            out += u' ';
        out += property + QStringLiteral(": ") + value + u';';
    }
    return out;
}

void collect(const WebNode& node, const std::function<bool(const WebNode&)>& wanted,
             std::vector<const WebNode*>& out)
{
    if (wanted(node))
        out.push_back(&node);
    for (const WebNode* child : node.children)
        collect(*child, wanted, out);
}

} // namespace

QString baseResetCss(const std::optional<QString>& bodyFontFamily)
{
    QString fonts = kSystemFontStack;
    if (bodyFontFamily) {
        if (const std::optional<QString> family = cssFamilyName(*bodyFontFamily))
            fonts = *family + QStringLiteral(", ") + fonts;
    }
    QString css = webScript(QStringLiteral("base_reset.css"));
    css.replace(QLatin1String("$fonts"), fonts);
    return css;
}

std::vector<MediaBand> mediaBands(const QuorlWebAmbient::Breakpoints& breakpoints)
{
    QuorlWebAmbient::Breakpoints sorted = breakpoints;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<MediaBand> bands;
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        const double width = sorted[i].second;
        const QString upper = formatShortestDouble(sorted[i + 1].second - 0.02) + u"px";
        QString query = QStringLiteral("@media (max-width: ") + upper + u')';
        if (width > 0) {
            query = QStringLiteral("@media (min-width: ") + formatShortestDouble(width) +
                    QStringLiteral("px) and (max-width: ") + upper + u')';
        }
        bands.push_back({sorted[i].first, std::move(query)});
    }
    return bands;
}

void emitContainerStyleCss(const std::vector<const WebNode*>& nodes, QString& css)
{
    for (const WebNode* node : nodes) {
        if (!node->rid)
            continue;
        for (const auto& [condition, declarations] : node->containerStyles) {
            if (condition.isEmpty() || declarations.empty())
                continue;
            css += QStringLiteral("@container (") + condition + QStringLiteral(") { ") +
                   HtmlEmitter::nodeSelector(*node) + QStringLiteral(" { ") +
                   ruleDeclarations(declarations) + QStringLiteral(" } }\n");
        }
    }
}

void emitMediaStyleCss(const std::vector<const WebNode*>& nodes, QString& css)
{
    for (const WebNode* node : nodes) {
        if (!node->rid)
            continue;
        for (const auto& [query, declarations] : node->mediaStyles) {
            if (declarations.empty())
                continue;
            css += query + QStringLiteral(" { ") + HtmlEmitter::nodeSelector(*node) +
                   QStringLiteral(" { ") + ruleDeclarations(declarations) +
                   QStringLiteral(" } }\n");
        }
    }
}

std::vector<const WebNode*> nodesWithContainerStyles(const WebNode& root)
{
    std::vector<const WebNode*> out;
    collect(
        root, [](const WebNode& node) { return !node.containerStyles.empty(); }, out);
    return out;
}

std::vector<const WebNode*> nodesWithMediaStyles(const WebNode& root)
{
    std::vector<const WebNode*> out;
    collect(
        root, [](const WebNode& node) { return !node.mediaStyles.empty(); }, out);
    return out;
}

} // namespace quorl
