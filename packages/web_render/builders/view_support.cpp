/*
 * Small helpers that view compilers combine: some build a node with styles and children, some find
 * an element's children by "id" and compile them, and some read one parameter as a truth, number
 * or text. Absence travels through them as a null pointer or an empty optional. A missing slot
 * therefore compiles to null, and appending children drops that null, so callers can pass optional
 * slots straight on.
 */
#include "web_render/builders/view_support.h"

#include "element_parser/markup/element.h"
#include "web_render/binding_script.h"
#include "web_render/compile.h"
#include "web_render/compile_warning.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_read.h"
#include "web_render/web_page_state.h"

#include <cmath>

namespace quorl::view {

WebNode* make(WebCompiler& compiler, const char16_t* tag, StyleList styles,
              const std::vector<WebNode*>& children)
{
    WebNode* node = compiler.page().nodes->make(QString::fromUtf16(tag));
    setStyles(*node, styles);
    appendChildren(*node, children);
    return node;
}

// A name listed twice ends with its later value, whereas defaultStyles keeps the first one, as
// well as any value the node already had.
void setStyles(WebNode& node, StyleList styles)
{
    for (const auto& [name, value] : styles)
        node.styles.set(QString::fromUtf16(name), value);
}

void defaultStyles(WebNode& node, StyleList styles)
{
    for (const auto& [name, value] : styles)
        node.styles.setDefault(QString::fromUtf16(name), value);
}

void appendChildren(WebNode& node, const std::vector<WebNode*>& children)
{
    for (WebNode* child : children) {
        if (child)
            node.children.push_back(child);
    }
}

std::vector<std::shared_ptr<QuorlElement>> childrenById(const QuorlElement& element,
                                                        const QString& id)
{
    std::vector<std::shared_ptr<QuorlElement>> found;
    for (const std::shared_ptr<QuorlElement>& child : WebCompiler::children(element)) {
        // An absent "id" is an empty optional, which equals no text, so a child without one never
        // matches, not even when `id` is empty.
        if (ElementRead::strAt(*child, QStringLiteral("id")) == id)
            found.push_back(child);
    }
    return found;
}

WebNode* slot(WebCompiler& compiler, const QuorlElement& element, const QString& id)
{
    return compileOrNone(compiler, WebCompiler::childById(element, id));
}

WebNode* compileOrNone(WebCompiler& compiler, const std::shared_ptr<QuorlElement>& element)
{
    return element ? compiler.compileElement(*element) : nullptr;
}

void warnStaticControl(WebCompiler& compiler, const QuorlElement& element)
{
    compiler.warn(
        web_warning::staticControl,
        u'`' + element.name() +
            QStringLiteral("` is shown at its build-time state; not operable on the web"));
}

std::shared_ptr<QuorlElement> firstUnnamedChild(const QuorlElement& element)
{
    for (const std::shared_ptr<QuorlElement>& child : WebCompiler::children(element)) {
        // Presence of the parameter decides here, not the text it reads as.
        if (!ElementRead::hasAt(*child, QStringLiteral("id")))
            return child;
    }
    return nullptr;
}

std::vector<WebNode*> compileOthers(WebCompiler& compiler, const QuorlElement& element,
                                    std::initializer_list<const char16_t*> ids)
{
    std::vector<WebNode*> nodes;
    for (const std::shared_ptr<QuorlElement>& child : WebCompiler::children(element)) {
        const std::optional<QString> id = ElementRead::strAt(*child, QStringLiteral("id"));
        bool named = false;
        // With ids "title" and "leading", children whose ids are "leading", none and "body" give
        // the nodes of the last two. A child without an id is never skipped.
        for (const char16_t* skipped : ids)
            named = named || (id && *id == QStringView(skipped));
        if (named)
            continue;
        // A child that compiles to no node is left out, so the result holds no null.
        if (WebNode* node = compiler.compileElement(*child))
            nodes.push_back(node);
    }
    return nodes;
}

bool truthyAt(const QuorlElement& element, const QString& name)
{
    // The raw value is handed over unread, because truthyAtBuild resolves a variable itself.
    const std::optional<Value> raw = ElementRead::rawAt(element, name);
    return raw && truthyAtBuild(*raw);
}

std::optional<double> numberAt(const QuorlElement& element, const QString& name)
{
    const std::optional<double> number = ElementRead::doubleAt(element, name);
    // Infinity and NaN count as absent, so that a caller's default applies and px() is not given a
    // number CSS cannot express.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<double> literalNumberAt(const QuorlElement& element, const QString& name)
{
    const std::optional<Value> raw = ElementRead::rawAt(element, name);
    // Testing the raw value, not the read one, is what excludes a text such as "12", which
    // numberAt accepts.
    if (!raw || !raw->isNumber() || !std::isfinite(raw->toNumber()))
        return std::nullopt;
    return raw->toNumber();
}

std::optional<QString> textAt(const QuorlElement& element, const QString& name)
{
    const std::optional<Value> value = ElementRead::read(element, name);
    // Null is ruled out first, so the answer for it does not depend on how strAt would write a
    // null as text.
    if (!value || value->isNull())
        return std::nullopt;
    return ElementRead::strAt(element, name);
}

QString px(double number)
{
    return CssValueParser::trim(number) + QStringLiteral("px");
}

QString num(double number)
{
    return CssValueParser::trim(number);
}

} // namespace quorl::view
