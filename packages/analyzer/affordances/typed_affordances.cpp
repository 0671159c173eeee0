/*
 * Finds the literal parameter values in an analysed document that a picker can edit, and turns
 * each into a record with a kind, a source range and the written text. The detector walks the
 * recorded elements, gets each one's parameter descriptors from the registry, picks a kind,
 * locates the written value and keeps it only if its text passes the literal test for that kind.
 * The range comes from the result's source map while the value is cut from the text passed in, so
 * both must belong to the same document.
 */
#include "analyzer/affordances/typed_affordances.h"

#include "analyzer/analysis_result.h"
#include "analyzer/param_locator.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/object_param_resolver.h"

#include <QRegularExpression>

namespace quorl {

namespace {

const QRegularExpression& colorLiteral()
{
    // Six or eight hex digits must follow "#", so "#FFF" fails, while "0x" takes one to eight, so
    // "0xFFF" passes. The static pattern is built once, on first use.
    static const QRegularExpression pattern(
        u"^(#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})|0x[0-9a-fA-F]{1,8})$"_qs);
    return pattern;
}

const QRegularExpression& durationLiteral()
{
    // Whole, unsigned digits with an optional unit: "300", "300ms" and "2s" match, "1.5s" and "-5"
    // do not.
    static const QRegularExpression pattern(u"^\\d+(ms|s)?$"_qs);
    return pattern;
}

const QRegularExpression& identifierLiteral()
{
    static const QRegularExpression pattern(u"^[A-Za-z_][A-Za-z0-9_]*$"_qs);
    return pattern;
}

// The allowed values, then each variant's tag and allowed values; none when that is empty.
std::optional<QStringList> enumOptionsFor(const ParamDescriptor& param)
{
    QStringList options;
    if (param.allowedValues)
        options << *param.allowedValues;
    if (param.variants) {
        for (const VariantDescriptor& variant : *param.variants) {
            if (variant.tag)
                options << *variant.tag;
            if (variant.allowedValues)
                options << *variant.allowedValues;
        }
    }
    // None rather than an empty list, because the caller takes the mere presence of options as the
    // sign of an enum.
    if (options.isEmpty())
        return std::nullopt;
    return options;
}

// The parameters an element is written with: an object's resolved fields, else its builder's.
std::optional<std::vector<ParamDescriptor>> paramsOf(const BuilderRegistry& registry,
                                                     const QuorlElement& element)
{
    // Object elements are resolved first and never fall through to the builder lookup: one that
    // resolves to no fields yields none, even if it has a name.
    if (element.isObjectElement()) {
        const ResolvedParam descriptor = ObjectParamResolver(registry).resolve(element);
        if (!descriptor || !descriptor->fields)
            return std::nullopt;
        return *descriptor->fields;
    }
    if (!element.hasName())
        return std::nullopt;
    const BuilderMetadata* builder = registry.getBuilder(element.name());
    if (!builder)
        return std::nullopt;
    return builder->params;
}

void detectTyped(const BuilderRegistry& registry, const AnalysisResult& result, const QString& text,
                 std::vector<ValueAffordance>& out)
{
    result.forEachElement([&](const std::shared_ptr<QuorlElement>& element,
                              const SourceRange& range) {
        const std::optional<std::vector<ParamDescriptor>> params = paramsOf(registry, *element);
        // Leaves only this element's callback; the walk goes on with the next element.
        if (!params)
            return;
        // Fetched at the first parameter that needs a lookup and then reused for the element's
        // other parameters, so elements with nothing to offer never pay for it.
        std::optional<std::vector<int>> lineOffsets;
        for (const ParamDescriptor& param : *params) {
            if (param.isPositional)
                continue;
            std::optional<QStringList> options = enumOptionsFor(param);
            // Allowed values win over the declared type: a "Color" parameter that lists options
            // becomes an enum.
            const QString kind = options ? u"enum"_qs : affordanceKindForType(param.hostType);
            if (kind.isEmpty() || !element->params().contains(Value(param.name)))
                continue;
            if (!lineOffsets)
                lineOffsets = result.paramLineOffsetsOf(element.get());
            const std::optional<ParamValueSpan> located =
                locateParamValueDeep(result.sourceMap(), text, *lineOffsets, range, param.name);
            if (!located)
                continue;
            const SourceRange& valueRange = located->valueRange;
            // The slice is kept as written. The literal test trims its own copy, so the stored
            // value still matches the range exactly.
            const QString value =
                text.mid(valueRange.start.offset, valueRange.end.offset - valueRange.start.offset);
            if (!isInteractiveLiteral(kind, value))
                continue;
            out.push_back(
                {.kind = kind, .range = valueRange, .value = value, .options = std::move(options)});
        }
    });
}

Value locationJson(const SourceLocation& location)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"line"_qs, Value(std::int64_t(location.line)));
    map->insert(u"column"_qs, Value(std::int64_t(location.column)));
    map->insert(u"offset"_qs, Value(std::int64_t(location.offset)));
    return Value(std::move(map));
}

} // namespace

QString affordanceKindForType(const QString& hostType)
{
    // Drops a single trailing "?", so "Color?" and "Color" give the same kind.
    const QString type = hostType.endsWith(u'?') ? hostType.chopped(1) : hostType;
    if (type == u"Color")
        return u"color"_qs;
    if (type == u"int")
        return u"int"_qs;
    if (type == u"double")
        return u"double"_qs;
    if (type == u"Duration")
        return u"duration"_qs;
    return {};
}

bool isInteractiveLiteral(const QString& kind, const QString& written)
{
    const QString value = written.trimmed();
    // Blank text, variable reads such as "$count" and braced expressions are turned away before
    // any kind is considered.
    if (value.isEmpty() || value.startsWith(u'$') || value.startsWith(u'{'))
        return false;
    if (kind == u"color")
        return colorLiteral().match(value).hasMatch();
    if (kind == u"int" || kind == u"double") {
        bool ok = false;
        value.toDouble(&ok);
        return ok;
    }
    if (kind == u"duration")
        return durationLiteral().match(value).hasMatch();
    // Tests the word's shape only; this function does not see the list of options.
    if (kind == u"enum")
        return identifierLiteral().match(value).hasMatch();
    return false;
}

ValueAffordanceDetector makeTypedAffordanceDetector(std::shared_ptr<const BuilderRegistry> registry)
{
    // The closure shares ownership of the registry, so the detector can outlive the caller's
    // pointer.
    return [registry = std::move(registry)](const AnalysisResult& result, const QString& text,
                                            std::vector<ValueAffordance>& out) {
        if (registry)
            detectTyped(*registry, result, text, out);
    };
}

ValueAffordanceProvider makeValueAffordanceProvider(std::shared_ptr<const BuilderRegistry> registry)
{
    // A null registry leaves the typed detector empty, while the colour detector is still passed
    // on.
    return ValueAffordanceProvider(registry ? makeTypedAffordanceDetector(std::move(registry))
                                            : ValueAffordanceDetector(),
                                   {detectColorAffordances});
}

Value ValueAffordance::toJson() const
{
    auto rangeMap = std::make_shared<ValueMap>();
    rangeMap->insert(u"start"_qs, locationJson(range.start));
    rangeMap->insert(u"end"_qs, locationJson(range.end));
    auto map = std::make_shared<ValueMap>();
    map->insert(u"kind"_qs, Value(kind));
    map->insert(u"value"_qs, Value(value));
    // The "options" key is left out when there are none, so readers must treat it as optional.
    if (options) {
        auto list = std::make_shared<ValueList>();
        for (const QString& option : *options)
            list->push_back(Value(option));
        map->insert(u"options"_qs, Value(std::move(list)));
    }
    map->insert(u"range"_qs, Value(std::move(rangeMap)));
    return Value(std::move(map));
}

} // namespace quorl
