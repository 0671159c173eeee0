/*
 * Turns an offset in markup source into a HoverInfo and then into a JSON-shaped value. resolve
 * first looks in the raw text for a `$theme.` or `$strings.` token, and asks the analysis result
 * for an element only when there is none. The element's name then picks the path: a macro
 * definition, a `$` reference, a `#` object parameter, or a builder from the registry. Each path
 * starts from titled and leaves unset what it cannot tell. toJson drops those unset parts, while
 * the element name and the parameter list are written in every case.
 */
#include "analyzer/hover/quorl_hover_resolver.h"

#include "analyzer/analysis_result.h"
#include "analyzer/project_catalogues.h"
#include "analyzer/range_json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/object_param_resolver.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

// A variable holding a large list must not make a huge tooltip.
constexpr qsizetype kMaxValueText = 500;

// The dot counts, so a path such as `theme.color.bg` is one run. `$` does not, so a walk to the
// left stops right behind it. Letters are ASCII only.
bool isTokenChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'.';
}

// Comparing with both cases rejects characters that have no case: `1` and `_` equal their own
// upper and lower forms, so `$_row` is read as a variable and `$Row` as a macro use.
bool isUpperCaseLetter(QChar c)
{
    return c == c.toUpper() && c != c.toLower();
}

// Names come in the map's iteration order. Keys that are not strings are skipped, and the result
// is empty when no name is left, which callers use to omit the "Parameters" line.
QString namesOf(const ValueMap& params)
{
    QStringList names;
    for (const auto& [key, value] : params) {
        if (key.isString())
            names << key.toString();
    }
    return names.join(u", "_qs);
}

// A string is shown as it stands, without conversion or quotes; other values go through
// valueToText. Text of 501 characters or more is cut to its first 500 plus an ellipsis, while
// exactly 500 stays whole.
QString valueText(const Value& value)
{
    if (value.isNull())
        return u"null"_qs;
    QString text = value.isString() ? value.toString() : valueToText(value);
    if (text.size() > kMaxValueText)
        text = text.left(kMaxValueText) + u"\u2026"_qs;
    return text;
}

HoverInfo titled(QString element, std::optional<SourceRange> range)
{
    HoverInfo info;
    info.element = std::move(element);
    info.range = std::move(range);
    return info;
}

// Widens the offset to the run of token characters around it and accepts the run only directly
// after a `$`. In `gap:$theme.space.md`, an offset anywhere from the `t` to just past the `d`
// yields root `theme` and key `space.md`; an offset on the `$` itself yields nothing.
std::optional<HoverInfo> themeToken(const QuorlThemeCatalog* catalog, const QString& text,
                                    int offset)
{
    // With no catalogue loaded, every token would be reported as unknown, so the lookup gives way
    // to the element hover instead.
    if (!catalog || catalog->isEmpty())
        return std::nullopt;
    int start = offset;
    while (start > 0 && isTokenChar(text[start - 1]))
        --start;
    int end = offset;
    while (end < text.size() && isTokenChar(text[end]))
        ++end;
    // The test for zero must come first, since a run that begins the text has no character before
    // it to read.
    if (start == 0 || text[start - 1] != u'$')
        return std::nullopt;
    const QString run = text.mid(start, end - start);
    const qsizetype dot = run.indexOf(u'.');
    // Rejects a run without a dot (-1), which is an ordinary variable such as `$count`, and one
    // that starts with a dot (0), which has no root.
    if (dot < 1)
        return std::nullopt;
    const QString root = run.left(dot);
    const QString key = run.mid(dot + 1);
    // Only the first dot separates root from key, so `$strings.home.title` is looked up as
    // `home.title`. An unknown key still returns a hover that says so, which keeps resolve from
    // going on to the element.
    if (root == u"strings") {
        HoverInfo info = titled(u"$strings."_qs + key, std::nullopt);
        info.variableInfo =
            catalog->strings().contains(key) ? u"string key"_qs : u"not in the strings catalog"_qs;
        return info;
    }
    if (root != u"theme")
        return std::nullopt;
    HoverInfo info = titled(u"$theme."_qs + key, std::nullopt);
    // Tokens are tried before groups, so a key present in both shows its value and source rather
    // than "(section)".
    const auto token = catalog->tokens().constFind(key);
    if (token != catalog->tokens().constEnd()) {
        info.variableInfo = token->value + u"  \u00b7  source: "_qs + token->origin +
                            u"\nOverride in data/theme/<mode>.json (wins), or change the Brand "
                            u"Kit."_qs;
    } else if (catalog->groups().contains(key)) {
        info.variableInfo = u"(section)"_qs;
    } else {
        info.variableInfo = u"not in the theme catalog"_qs;
    }
    return info;
}

// The builder's named parameter whose "name:" covers the offset's column, or none.
std::optional<ParamDescriptor> paramAtOffset(const QString& text, int offset,
                                             const BuilderMetadata& builder)
{
    // At offset 0 the search below would start from -1, which lastIndexOf takes as the last
    // character of the text.
    if (offset <= 0)
        return std::nullopt;
    // The search starts one before the offset because a line break at the offset itself ends the
    // current line. Without an earlier break, -1 + 1 gives 0, the start of the text.
    const int lineStart = int(text.lastIndexOf(u'\n', offset - 1)) + 1;
    qsizetype lineEnd = text.indexOf(u'\n', offset);
    if (lineEnd < 0)
        lineEnd = text.size();
    const QString line = text.mid(lineStart, lineEnd - lineStart);
    const int column = offset - lineStart;
    static const QRegularExpression paramName(u"([a-zA-Z_][a-zA-Z0-9_]*):"_qs);
    QRegularExpressionMatchIterator matches = paramName.globalMatch(line);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Matches come from left to right, so once one starts beyond the column no later one can
        // cover it.
        if (match.capturedStart(0) > column)
            break;
        // The end lies just past the colon and still counts: in `  width:10` the match spans 2 to
        // 8, so columns 2 to 8 select `width`, and column 9 selects nothing.
        if (match.capturedEnd(0) < column)
            continue;
        if (const ParamDescriptor* param = findNamedParam(builder.params, match.captured(1)))
            return *param;
        // Matches do not overlap, so a covering name the builder does not know ends the search.
        return std::nullopt;
    }
    return std::nullopt;
}

// Falls back to the bare title when the element is not an object element or the resolver finds no
// descriptor for it.
HoverInfo objectElement(const BuilderRegistry& registry, const QuorlElement& element,
                        std::optional<SourceRange> range)
{
    HoverInfo info = titled(element.name(), std::move(range));
    if (!element.isObjectElement())
        return info;
    const ResolvedParam descriptor = ObjectParamResolver(registry).resolve(element);
    if (!descriptor)
        return info;
    QString text =
        u"Nested parameter: "_qs + descriptor->name + u" ("_qs + descriptor->hostType + u')';
    if (descriptor->variants) {
        QStringList tags;
        for (const VariantDescriptor& variant : *descriptor->variants) {
            if (variant.tag)
                tags << *variant.tag;
        }
        if (!tags.isEmpty())
            text += u"\nVariants: "_qs + tags.join(u", "_qs);
    }
    if (descriptor->fields) {
        QStringList fields;
        for (const ParamDescriptor& field : *descriptor->fields) {
            // A positional field is not written by name, so it is left out of the list.
            if (!field.isPositional)
                fields << field.name;
        }
        if (!fields.isEmpty())
            text += u"\nFields: "_qs + fields.join(u", "_qs);
    }
    ContentBlock block;
    block.text = text;
    info.content.push_back(std::move(block));
    info.hoveredParam = *descriptor;
    return info;
}

// The letter after `$` decides: upper case means a macro use, looked up among all analysed
// elements; anything else is a variable, looked up through the ancestors' parameters. Both
// outcomes fill in a text even when nothing is found.
HoverInfo macroUsageOrVariable(const QuorlElement& element, std::optional<SourceRange> range,
                               const AnalysisResult& result)
{
    const QString& name = element.name();
    const QString reference = name.mid(1);
    HoverInfo info = titled(name, std::move(range));
    if (!reference.isEmpty() && isUpperCaseLetter(reference[0])) {
        const QString definitionName = u'@' + reference;
        // The first definition with the name wins, in the order of the entries, wherever it stands
        // relative to the use.
        for (const ElementRanges::Entry& entry : result.ranges().entries()) {
            const QuorlElement& definition = *entry.element;
            if (definition.kind() != QuorlElementKind::Macros ||
                definition.name() != definitionName)
                continue;
            const int line = result.locationForOffset(entry.span.start).line;
            QString text = u"Macro usage: $"_qs + reference + u" \u2192 defined at line "_qs +
                           QString::number(line + 1);
            const QString parameters = namesOf(definition.params());
            if (!parameters.isEmpty())
                text += u"\nParameters: "_qs + parameters;
            info.macroInfo = text;
            return info;
        }
        info.macroInfo = u"Macro usage: $"_qs + reference + u" (definition not found)"_qs;
        return info;
    }
    // The reference's own element does not count: its parameters are not in its own scope.
    for (const QuorlElement* scope = element.parent(); scope; scope = scope->parent()) {
        // The walk goes outward from the parent, so the nearest scope holding the name hides the
        // same name further out.
        const Value* value = scope->params().find(Value(reference));
        if (!value)
            continue;
        // A reactive variable is a host object wrapped around its value, so it is unwrapped to
        // show the current value.
        if (const auto variable = value->hostAs<QuorlSubscribeVariable>()) {
            info.variableInfo =
                u"Reactive variable: "_qs + reference + u" = "_qs + valueText(variable->value());
        } else {
            info.variableInfo = u"Variable: "_qs + reference + u" = "_qs + valueText(*value);
        }
        return info;
    }
    info.variableInfo = u"Variable: "_qs + reference + u" (not found in scope)"_qs;
    return info;
}

HoverInfo macroDefinition(const QuorlElement& element, std::optional<SourceRange> range)
{
    HoverInfo info = titled(element.name(), std::move(range));
    QString text = u"Macro definition: @"_qs + element.name().mid(1);
    const QString parameters = namesOf(element.params());
    if (!parameters.isEmpty())
        text += u"\nParameters: "_qs + parameters;
    info.macroInfo = text;
    return info;
}

Value blockJson(const ContentBlock& block)
{
    auto map = std::make_shared<ValueMap>();
    if (block.isDoc()) {
        map->insert(u"type"_qs, Value(u"doc"_qs));
        map->insert(u"text"_qs, Value(block.text));
    } else {
        map->insert(u"type"_qs, Value(u"example"_qs));
        if (block.title)
            map->insert(u"title"_qs, Value(*block.title));
        map->insert(u"code"_qs, Value(block.code));
    }
    return Value(std::move(map));
}

Value blocksJson(const std::vector<ContentBlock>& blocks)
{
    auto list = std::make_shared<ValueList>();
    for (const ContentBlock& block : blocks)
        list->push_back(blockJson(block));
    return Value(std::move(list));
}

Value stringsJson(const QStringList& strings)
{
    auto list = std::make_shared<ValueList>();
    for (const QString& text : strings)
        list->push_back(Value(text));
    return Value(std::move(list));
}

// Declared ahead because variantJson and paramJson call each other: a parameter has variants, and
// a variant has parameters.
Value paramJson(const ParamDescriptor& param);

Value variantJson(const VariantDescriptor& variant)
{
    auto map = std::make_shared<ValueMap>();
    if (variant.tag)
        map->insert(u"tag"_qs, Value(*variant.tag));
    if (variant.typeKind)
        map->insert(u"typeKind"_qs, Value(*variant.typeKind));
    if (variant.allowedValues)
        map->insert(u"allowedValues"_qs, stringsJson(*variant.allowedValues));
    auto params = std::make_shared<ValueList>();
    for (const ParamDescriptor& param : variant.params)
        params->push_back(paramJson(param));
    map->insert(u"params"_qs, Value(std::move(params)));
    return Value(std::move(map));
}

// Absent optionals and empty lists leave their key out, so a reader must test for the key rather
// than for null.
Value paramJson(const ParamDescriptor& param)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"name"_qs, Value(param.name));
    map->insert(u"hostType"_qs, Value(param.hostType));
    map->insert(u"isPositional"_qs, Value(param.isPositional));
    if (param.access)
        map->insert(u"access"_qs, Value(*param.access));
    if (param.allowedValues)
        map->insert(u"allowedValues"_qs, stringsJson(*param.allowedValues));
    if (param.variants && !param.variants->empty()) {
        auto variants = std::make_shared<ValueList>();
        for (const VariantDescriptor& variant : *param.variants)
            variants->push_back(variantJson(variant));
        map->insert(u"variants"_qs, Value(std::move(variants)));
    }
    if (!param.content.empty())
        map->insert(u"content"_qs, blocksJson(param.content));
    return Value(std::move(map));
}

} // namespace

// `element` and `params` are present in every result, `params` as an empty list if need be; the
// other keys appear only when they hold something.
Value HoverInfo::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"element"_qs, Value(element));
    if (!content.empty())
        map->insert(u"content"_qs, blocksJson(content));
    auto list = std::make_shared<ValueList>();
    for (const ParamDescriptor& param : params)
        list->push_back(paramJson(param));
    map->insert(u"params"_qs, Value(std::move(list)));
    if (range)
        map->insert(u"range"_qs, rangeJson(*range));
    if (hoveredParam)
        map->insert(u"hoveredParam"_qs, paramJson(*hoveredParam));
    if (variableInfo)
        map->insert(u"variableInfo"_qs, Value(*variableInfo));
    if (macroInfo)
        map->insert(u"macroInfo"_qs, Value(*macroInfo));
    return Value(std::move(map));
}

QuorlHoverResolver::QuorlHoverResolver(std::shared_ptr<const BuilderRegistry> registry,
                                       ThemeCatalogSource themeCatalog)
    : m_registry(std::move(registry))
    , m_themeCatalog(std::move(themeCatalog))
{}

std::optional<HoverInfo> QuorlHoverResolver::resolve(const AnalysisResult& result,
                                                     const QString& source, int offset) const
{
    // Clamping comes before any use, since the helpers index the text from this offset. The length
    // itself is allowed and means the position after the last character.
    offset = std::clamp(offset, 0, int(source.size()));
    // The shared pointer is held for the whole call, so the raw pointer handed to themeToken stays
    // valid.
    const std::shared_ptr<const QuorlThemeCatalog> catalog =
        m_themeCatalog ? m_themeCatalog() : nullptr;
    if (std::optional<HoverInfo> token = themeToken(catalog.get(), source, offset))
        return token;
    const QuorlElement* element = result.elementAtOffset(offset);
    if (!element || !element->hasName())
        return std::nullopt;
    const std::optional<SourceRange> range = result.rangeOfElement(element);
    const QString& name = element->name();
    // A name with `@` on an element of another kind is not a definition and goes on to the checks
    // below.
    if (name.startsWith(u'@') && element->kind() == QuorlElementKind::Macros)
        return macroDefinition(*element, range);
    if (name.startsWith(u'$'))
        return macroUsageOrVariable(*element, range, result);
    // Macros and variables are answered above from the tree alone; what follows needs the
    // registry, so without one only name and range are given.
    if (!m_registry)
        return titled(name, range);
    if (name.startsWith(u'#'))
        return objectElement(*m_registry, *element, range);
    // These structural names get no tooltip at all, unlike an unknown name, which still gets its
    // title.
    if (name == u"import" || name == u"Macros" || name == u"Chain")
        return std::nullopt;
    const BuilderMetadata* builder = m_registry->getBuilder(name);
    if (!builder)
        return titled(name, range);
    HoverInfo info = titled(builder->name, range);
    info.content = builder->content;
    info.params = builder->params;
    info.hoveredParam = paramAtOffset(source, offset, *builder);
    return info;
}

} // namespace quorl
