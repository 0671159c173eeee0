/*
 * Turns a cursor offset into a definition's range by cutting out the token around it and choosing
 * a lookup by its first characters. `$` plus an upper-case letter searches the recorded elements,
 * `$` plus another character climbs from the element at the cursor through its parents, and `@`
 * answers with the element at the cursor. Nothing is kept between calls.
 */
#include "analyzer/navigation/definition_provider.h"

#include "analyzer/analysis_result.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/markup/element.h"

#include <algorithm>

namespace quorl {

namespace {

// `$` and `@` count as token characters so that the sign stays attached to the name and can pick
// the lookup.
bool isTokenChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'$' || u == u'@';
}

// Digits and `_` have no case and fail the second test, so `$_x` is looked up as a variable.
bool isUpperCaseLetter(QChar c)
{
    return c == c.toUpper() && c != c.toLower();
}

// The run of token characters around the offset; empty when the offset's own character is not
// one (the cursor just after a token has none).
QString tokenAt(const QString& text, int offset)
{
    if (offset < 0 || offset >= text.size() || !isTokenChar(text[offset]))
        return {};
    int start = offset;
    while (start > 0 && isTokenChar(text[start - 1]))
        --start;
    int end = offset + 1;
    while (end < text.size() && isTokenChar(text[end]))
        ++end;
    // For `x $Card y` and offset 4, start is 2 and end is 7, which gives `$Card`.
    return text.mid(start, end - start);
}

std::optional<SourceRange> macroDefinition(const AnalysisResult& result, const QString& name)
{
    const QString definitionName = u'@' + name;
    for (const ElementRanges::Entry& entry : result.ranges().entries()) {
        if (entry.element->name() == definitionName)
            return result.rangeOfElement(entry.element.get());
    }
    return std::nullopt;
}

std::optional<SourceRange> variableDefinition(const AnalysisResult& result, int offset,
                                              const QString& name)
{
    const Value key(name);
    // An inner declaration hides an outer one of the same name. With no element at the offset the
    // loop doesn't run.
    for (const QuorlElement* scope = result.elementAtOffset(offset); scope;
         scope = scope->parent()) {
        if (scope->params().contains(key))
            return result.rangeOfElement(scope);
    }
    return std::nullopt;
}

} // namespace

const DefinitionProvider& DefinitionProvider::instance()
{
    static const DefinitionProvider provider;
    return provider;
}

std::optional<SourceRange> DefinitionProvider::findDefinition(const AnalysisResult& result,
                                                              const QString& text, int offset) const
{
    offset = std::clamp(offset, 0, int(text.size()));
    const QString token = tokenAt(text, offset);
    if (token.startsWith(u'$')) {
        const QString name = token.mid(1);
        // A lone `$` leaves no first letter to test below.
        if (name.isEmpty())
            return std::nullopt;
        return isUpperCaseLetter(name[0]) ? macroDefinition(result, name)
                                          : variableDefinition(result, offset, name);
    }
    if (token.startsWith(u'@')) {
        if (const QuorlElement* element = result.elementAtOffset(offset))
            return result.rangeOfElement(element);
    }
    return std::nullopt;
}

} // namespace quorl
