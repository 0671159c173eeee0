#include "editing/inspector_records.h"

#include "base/value_map.h"
#include "base/value_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorl {

namespace {

const ValueMap* mapOf(const Value& value)
{
    return value.isMap() ? value.toMap().get() : nullptr;
}

Value field(const ValueMap& map, const char16_t* key)
{
    return map.value(Value(key));
}

// A number truncated towards zero, kept inside the integer's range.
template <class Int> Int truncated(const Value& number)
{
    if (number.isInt())
        return Int(std::clamp<std::int64_t>(number.toInt(), std::numeric_limits<Int>::min(),
                                            std::numeric_limits<Int>::max()));
    const double value = number.toDouble();
    if (std::isnan(value))
        return 0;
    return Int(std::clamp<double>(std::trunc(value), double(std::numeric_limits<Int>::min()),
                                  double(std::numeric_limits<Int>::max())));
}

std::optional<double> optionalNumber(const Value& value)
{
    if (!value.isNumber())
        return std::nullopt;
    return value.toNumber();
}

std::optional<QString> optionalText(const Value& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString textOr(const Value& value, const QString& fallback)
{
    return value.isString() ? value.toString() : fallback;
}

std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <class T> std::size_t hashOptional(const std::optional<T>& value)
{
    return value ? combine(1, std::hash<T>()(*value)) : 0;
}

std::size_t hashText(const QString& text)
{
    return qHash(text);
}

InspectorVarRow readVariable(const ValueMap& map)
{
    return {textOr(field(map, u"id"), QString()), textOr(field(map, u"name"), QStringLiteral("?")),
            optionalText(field(map, u"runtimeType")), field(map, u"value")};
}

} // namespace

std::optional<InspectorNodeSource> InspectorNodeSource::fromMap(const Value& value)
{
    const ValueMap* map = mapOf(value);
    if (!map)
        return std::nullopt;
    const Value file = field(*map, u"file");
    const Value line = field(*map, u"line");
    const Value column = field(*map, u"column");
    if (!file.isString() || !line.isNumber() || !column.isNumber())
        return std::nullopt;
    InspectorNodeSource source{
        file.toString(), truncated<int>(line), truncated<int>(column), {}, {}};
    const Value endLine = field(*map, u"endLine");
    const Value endColumn = field(*map, u"endColumn");
    if (endLine.isNumber())
        source.endLine = truncated<int>(endLine);
    if (endColumn.isNumber())
        source.endColumn = truncated<int>(endColumn);
    return source;
}

std::optional<InspectorRect> InspectorTreeNode::rect() const
{
    if (!left || !top)
        return std::nullopt;
    return InspectorRect{*left, *top, width, height};
}

// ---- Wire form

InspectorTreeNode readInspectorTreeNode(const Value& node)
{
    InspectorTreeNode result;
    const ValueMap* map = mapOf(node);
    if (!map)
        return result;
    result.id = textOr(field(*map, u"id"), QString());
    result.name = textOr(field(*map, u"name"), QStringLiteral("?"));
    const Value depth = field(*map, u"depth");
    result.depth = depth.isNumber() ? truncated<int>(depth) : 0;
    result.width = optionalNumber(field(*map, u"width")).value_or(0);
    result.height = optionalNumber(field(*map, u"height")).value_or(0);
    result.left = optionalNumber(field(*map, u"left"));
    result.top = optionalNumber(field(*map, u"top"));
    result.source = InspectorNodeSource::fromMap(field(*map, u"source"));
    result.resolvedText = optionalText(field(*map, u"resolvedText"));
    return result;
}

InspectorTreeReport readInspectorTreeReport(const Value& report)
{
    InspectorTreeReport result;
    const ValueMap* map = mapOf(report);
    if (!map)
        return result;
    const Value tree = field(*map, u"tree");
    if (tree.isList()) {
        for (const Value& node : *tree.toList()) {
            if (node.isMap())
                result.nodes.push_back(readInspectorTreeNode(node));
        }
    }
    const Value variables = field(*map, u"variables");
    if (variables.isList()) {
        for (const Value& variable : *variables.toList()) {
            if (const ValueMap* row = mapOf(variable))
                result.variables.push_back(readVariable(*row));
        }
    }
    if (const ValueMap* root = mapOf(field(*map, u"root"))) {
        const std::optional<double> width = optionalNumber(field(*root, u"width"));
        const std::optional<double> height = optionalNumber(field(*root, u"height"));
        if (width && height)
            result.rootSize = InspectorSize{*width, *height};
    }
    return result;
}

std::vector<InspectorStorageRow> readInspectorStorageRows(const Value& rows)
{
    std::vector<InspectorStorageRow> result;
    if (!rows.isList())
        return result;
    for (const Value& row : *rows.toList()) {
        if (const ValueMap* map = mapOf(row))
            result.push_back(
                {valueToText(field(*map, u"key")), valueToText(field(*map, u"value"))});
    }
    return result;
}

std::vector<InspectorCollectionRow> readInspectorCollectionRows(const Value& rows)
{
    std::vector<InspectorCollectionRow> result;
    if (!rows.isList())
        return result;
    for (const Value& row : *rows.toList()) {
        const ValueMap* map = mapOf(row);
        if (!map)
            continue;
        const Value count = field(*map, u"count");
        result.push_back({valueToText(field(*map, u"name")),
                          count.isNumber() ? truncated<std::int64_t>(count) : 0});
    }
    return result;
}

// ---- Hashes

std::size_t hashOf(const InspectorNodeSource& source)
{
    std::size_t seed = hashText(source.file);
    seed = combine(seed, std::hash<int>()(source.line));
    seed = combine(seed, std::hash<int>()(source.column));
    seed = combine(seed, hashOptional(source.endLine));
    return combine(seed, hashOptional(source.endColumn));
}

std::size_t hashOf(const InspectorTreeNode& node)
{
    std::size_t seed = hashText(node.id);
    seed = combine(seed, hashText(node.name));
    seed = combine(seed, std::hash<int>()(node.depth));
    seed = combine(seed, std::hash<double>()(node.width));
    seed = combine(seed, std::hash<double>()(node.height));
    seed = combine(seed, hashOptional(node.left));
    seed = combine(seed, hashOptional(node.top));
    seed = combine(seed, node.source ? combine(1, hashOf(*node.source)) : 0);
    seed = combine(seed, node.resolvedText ? combine(1, hashText(*node.resolvedText)) : 0);
    return combine(seed, std::hash<bool>()(node.nonVisual));
}

} // namespace quorl
