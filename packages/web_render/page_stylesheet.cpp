#include "web_render/page_stylesheet.h"

#include "base/number_text.h"
#include "web_render/css_value_parser.h"
#include "web_render/html_emitter.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"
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

namespace {

// A case key as the text of a double-quoted CSS string. Keys come from the page's markup: a quote
// or backslash would end the string early, a line break is not allowed in one, and "<" could
// close the page's inline style element; each is written as a CSS escape instead.
QString cssStringText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\' || c == u'<' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += u'\\' + QString::number(c.unicode(), 16) + u' ';
        else
            out += c;
    }
    return out;
}

void writeCaseRules(const MediaSwitcher& switcher, const QString& caseKey, const QString& prefix,
                    QString& css)
{
    const QString group = u'"' + QString::number(switcher.group) + u'"';
    const qsizetype position = switcher.caseValues.indexOf(caseKey);
    const QString display = position >= 0 && position < switcher.caseDisplays.size()
                                ? switcher.caseDisplays.at(position)
                                : QStringLiteral("block");
    css += prefix + QStringLiteral("[data-quorl-switch=") + group +
           QStringLiteral("] > [data-quorl-case] { display: none; }\n");
    css += prefix + QStringLiteral("[data-quorl-switch=") + group +
           QStringLiteral("] > [data-quorl-case=\"") + cssStringText(caseKey) +
           QStringLiteral("\"] { display: ") + display + QStringLiteral("; }\n");
}

} // namespace

void emitMediaSwitcherCss(const std::vector<MediaSwitcher>& switchers,
                          const QuorlWebAmbient::Breakpoints& breakpoints, QString& css)
{
    if (switchers.empty() || breakpoints.empty())
        return;
    const QString widest = QuorlWebAmbient::widestSizeClass(breakpoints);
    const std::vector<MediaBand> bands = mediaBands(breakpoints);
    for (const MediaSwitcher& switcher : switchers) {
        if (switcher.caseValues.isEmpty())
            continue;
        const auto caseFor = [&](const QString& sizeClass) {
            return switcher.caseValues.contains(sizeClass) ? sizeClass
                                                           : switcher.caseValues.first();
        };
        writeCaseRules(switcher, caseFor(widest), QString(), css);
        for (const MediaBand& band : bands) {
            css += band.query + QStringLiteral(" {\n");
            writeCaseRules(switcher, caseFor(band.cls), QStringLiteral("  "), css);
            css += QStringLiteral("}\n");
        }
    }
}

void emitVarPropertyCss(const QStringList& valueKeys, const QStringList& flagKeys, int slotCount,
                        QString& css)
{
    const auto rule = [&css](const QString& name) {
        css += QStringLiteral("@property ") + name +
               QStringLiteral(" { syntax: \"*\"; inherits: false; }\n");
    };
    for (const QString& key : valueKeys)
        rule(QStringLiteral("--v-") + key);
    for (const QString& key : flagKeys)
        rule(QStringLiteral("--b-") + key);
    for (int slot = 0; slot < slotCount; ++slot)
        rule(QStringLiteral("--s") + QString::number(slot));
}

void emitKeyframesCss(const std::vector<std::pair<QString, QString>>& keyframes, QString& css)
{
    for (const auto& [name, body] : keyframes)
        css += QStringLiteral("@keyframes ") + name + QStringLiteral(" { ") + body +
               QStringLiteral(" }\n");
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

void emitRulesAfterTree(const WebPageState& page, const QuorlWebAmbient::Breakpoints& breakpoints,
                        const WebNode& root, QString& css)
{
    emitMediaSwitcherCss(page.mediaSwitchers, breakpoints, css);
    emitContainerStyleCss(nodesWithContainerStyles(root), css);
    emitVarPropertyCss(page.cssValueVars, page.cssFlagVars, page.slotVarCount, css);
    emitMediaStyleCss(nodesWithMediaStyles(root), css);
    emitKeyframesCss(page.keyframes, css);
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
