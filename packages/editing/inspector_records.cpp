/*
 * Turns the loosely typed maps reported by the preview into records, tolerating bad input piece by
 * piece. Something that is no map or list gives an empty result, a missing field gets a default or
 * stays absent, and a list entry of the wrong shape is dropped without affecting its neighbours.
 * The report reader handles the tree, the variables and the root size independently of each other.
 * The hashes fold in the fields one after another and fit the records' equality.
 */
#include "editing/inspector_records.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"

namespace quorl {

using namespace value_fields;

namespace {

std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// A present value is combined with 1, so that a present 0 does not hash like an absent value even
// where std::hash gives 0 for it.
template <class T> std::size_t hashOptional(const std::optional<T>& value)
{
    return value ? combine(1, std::hash<T>()(*value)) : 0;
}

std::size_t hashText(const QString& text)
{
    return qHash(text);
}

// A variable without an id or a name is kept, with "" and "?" in their place; the value is taken
// as it is, whatever its type.
InspectorVarRow readVariable(const ValueMap& map)
{
    return {textOr(field(map, u"id"), QString()), textOr(field(map, u"name"), QStringLiteral("?")),
            textOf(field(map, u"runtimeType")), field(map, u"value")};
}

} // namespace

std::optional<InspectorNodeSource> InspectorNodeSource::fromMap(const Value& value)
{
    const ValueMap* map = mapOf(value);
    if (!map)
        return std::nullopt;
    const std::optional<QString> file = textOf(field(*map, u"file"));
    const std::optional<int> line = saturatedInt(field(*map, u"line"));
    const std::optional<int> column = saturatedInt(field(*map, u"column"));
    // A position lacking one of these three is dropped whole. The node stays in the tree without a
    // source, and parameter edits refuse such a node.
    if (!file || !line || !column)
        return std::nullopt;
    return InspectorNodeSource{*file, *line, *column, saturatedInt(field(*map, u"endLine")),
                               saturatedInt(field(*map, u"endColumn"))};
}

std::optional<InspectorRect> InspectorTreeNode::rect() const
{
    // Only the position decides. A node with a position but no reported size gives a box of zero
    // width and height.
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
    result.depth = saturatedInt(field(*map, u"depth")).value_or(0);
    // A missing size becomes 0, while the position below stays absent, which is the difference
    // rect() goes by.
    result.width = numberOf(field(*map, u"width")).value_or(0);
    result.height = numberOf(field(*map, u"height")).value_or(0);
    result.left = numberOf(field(*map, u"left"));
    result.top = numberOf(field(*map, u"top"));
    result.source = InspectorNodeSource::fromMap(field(*map, u"source"));
    result.resolvedText = textOf(field(*map, u"resolvedText"));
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
            // Filtered here because readInspectorTreeNode would turn an entry that is no map into
            // a blank node named "?".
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
        const std::optional<double> width = numberOf(field(*root, u"width"));
        const std::optional<double> height = numberOf(field(*root, u"height"));
        // Half a size is treated as none, so readers never see a root with a made-up 0 for one
        // side.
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
        // A count that cannot be read shows as 0; the collection's row is kept.
        result.push_back(
            {valueToText(field(*map, u"name")), saturatedInt64(field(*map, u"count")).value_or(0)});
    }
    return result;
}

// ---- Hashes

std::size_t hashOf(const InspectorNodeSource& source)
{
    // Equality is defaulted and takes in a new field by itself, but this hash and the one below
    // must be extended by hand.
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
    // Written out because hashOptional goes through std::hash, while the source and the text have
    // their own hash functions here. The 1 marks presence in the same way.
    seed = combine(seed, node.source ? combine(1, hashOf(*node.source)) : 0);
    seed = combine(seed, node.resolvedText ? combine(1, hashText(*node.resolvedText)) : 0);
    return combine(seed, std::hash<bool>()(node.nonVisual));
}

} // namespace quorl
