/*
 * Turns an HtmlEmbed element into a holder node, a div or an iframe, that names its HTML file in
 * data-quorl-html and holds none of the markup itself. The check in problem() decides whether
 * there is anything to build, and build() runs it first because its later steps unwrap `src`
 * without testing it.
 */
#include "web_render/embed_builder.h"

#include "element_parser/markup/element.h"
#include "web_render/author_assets.h"
#include "web_render/builder_support.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

namespace quorl {

namespace {

using web_params::key;

const QString kHtmlFolder = QStringLiteral("data/web/html/");

std::optional<QString> consentOf(const QuorlElement& element)
{
    return consentGateOf(ElementRead::strAt(element, key(u"requiresConsent")));
}

} // namespace

std::optional<QString> HtmlEmbedWebBuilder::problem(const QuorlElement& element)
{
    const std::optional<QString> src = ElementRead::strAt(element, key(u"src"));
    if (!src)
        return QStringLiteral("HtmlEmbed: нет `src` — встраивать нечего, элемент пропущен");
    if (const std::optional<QString> pathProblem = authorPathProblem(*src, kHtmlFolder))
        return QStringLiteral("HtmlEmbed: ") + *pathProblem + QStringLiteral("; элемент пропущен");
    const std::optional<QString> category = consentOf(element);
    // An absent category passes and means no gate. Any text but these two stops the embed, so a
    // misspelt category can't load it ungated.
    if (category && *category != u"analytics" && *category != u"marketing")
        return QStringLiteral("HtmlEmbed: `requiresConsent` бывает analytics, marketing или "
                              "necessary, получено «") +
               *category + QStringLiteral("»; элемент пропущен");
    return std::nullopt;
}

bool HtmlEmbedWebBuilder::isolated(const QuorlElement& element)
{
    // The stored value is looked at without evaluating it, so a variable or an expression here
    // leaves the embed in a div. Of texts only the exact "true" isolates; "True" does not.
    const std::optional<Value> raw = ElementRead::rawAt(element, key(u"isolate"));
    if (!raw)
        return false;
    return (raw->isBool() && raw->toBool()) || (raw->isString() && raw->toString() == u"true");
}

WebNode* HtmlEmbedWebBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    if (problem(element))
        return nullptr;
    OrderedTextMap sizes;
    for (const char16_t* side : {u"width", u"height"}) {
        if (std::optional<QString> size = web_builders::authoredSize(element, key(side)))
            sizes.set(key(side), *size);
    }
    const std::optional<QString> category = consentOf(element);
    const bool frame = isolated(element);
    WebNode* node = nodes.make(frame ? QStringLiteral("iframe") : QStringLiteral("div"));
    node->attributes.set(key(u"data-quorl-html"), u'/' + *ElementRead::strAt(element, key(u"src")));
    if (category)
        node->attributes.set(key(u"data-consent"), *category);
    if (!frame) {
        node->styles = std::move(sizes);
        return node;
    }
    // The list leaves out allow-same-origin, so the browser gives the framed document an opaque
    // origin and its scripts can't reach into the surrounding page.
    node->attributes.set(key(u"sandbox"), QStringLiteral("allow-scripts allow-forms allow-popups"));
    // A frame needs a title for assistive technology: the element's own, else the file name.
    const QString src = *ElementRead::strAt(element, key(u"src"));
    // For "data/web/html/map.html" the last slash is at 13, so mid(14) gives "map.html".
    node->attributes.set(
        key(u"title"),
        ElementRead::strAt(element, key(u"title")).value_or(src.mid(src.lastIndexOf(u'/') + 1)));
    node->attributes.set(key(u"loading"), QStringLiteral("lazy"));
    node->styles.set(key(u"width"), QStringLiteral("100%"));
    // Authored sizes follow the default so that an authored width wins over 100%.
    for (const auto& [property, value] : sizes)
        node->styles.set(property, value);
    node->styles.set(key(u"border"), QStringLiteral("none"));
    node->styles.set(key(u"display"), QStringLiteral("block"));
    return node;
}

} // namespace quorl
