#include "editing/live_selection.h"

#include "base/value_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorl {

namespace {

int asInt(const Value& number)
{
    if (number.isInt())
        return int(std::clamp<std::int64_t>(number.toInt(), INT32_MIN, INT32_MAX));
    const double value = number.toDouble();
    return std::isnan(value) ? 0 : int(std::clamp<double>(std::trunc(value), INT32_MIN, INT32_MAX));
}

// The source of a reported map with a text "file" and a numeric "line"; the column is 0 when
// absent.
std::optional<InspectorNodeSource> reportedSource(const Value& value,
                                                  const ReportedPathResolver& resolve)
{
    if (!value.isMap())
        return std::nullopt;
    const ValueMap& map = *value.toMap();
    const Value file = map.value(Value(u"file"));
    const Value line = map.value(Value(u"line"));
    if (!file.isString() || !line.isNumber())
        return std::nullopt;
    const Value column = map.value(Value(u"column"));
    return InspectorNodeSource{resolve ? resolve(file.toString()) : file.toString(),
                               asInt(line),
                               column.isNumber() ? asInt(column) : 0,
                               {},
                               {}};
}

std::optional<QString> textOf(const Value& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

std::vector<SelectionChainLink> selectionChainLinks(const Value& chain,
                                                    const ReportedPathResolver& resolve)
{
    std::vector<SelectionChainLink> links;
    if (!chain.isList())
        return links;
    for (const Value& entry : *chain.toList()) {
        std::optional<InspectorNodeSource> source = reportedSource(entry, resolve);
        if (!source)
            continue;
        const ValueMap& map = *entry.toMap();
        const QString name =
            textOf(map.value(Value(u"name")))
                .value_or(textOf(map.value(Value(u"element"))).value_or(QString()));
        links.push_back({name, std::move(*source), textOf(map.value(Value(u"id")))});
    }
    return links;
}

bool publishSelectionFromPreview(const QString& selectedId, const std::optional<Value>& payload,
                                 const ReportedPathResolver& resolve,
                                 EditSelectionController& selection)
{
    if (!payload || !payload->isMap())
        return false;
    const ValueMap& map = *payload->toMap();
    if (map.value(Value(u"id")) != Value(selectedId))
        return false;
    std::optional<InspectorNodeSource> source =
        reportedSource(map.value(Value(u"source")), resolve);
    if (!source)
        return false;
    auto number = [&](const char16_t* key) {
        const Value value = map.value(Value(key));
        return value.isNumber() ? value.toNumber() : 0.0;
    };
    InspectorTreeNode node;
    node.id = selectedId;
    node.name = textOf(map.value(Value(u"name"))).value_or(QStringLiteral("?"));
    node.width = number(u"width");
    node.height = number(u"height");
    node.source = std::move(source);
    selection.publish(QString(),
                      std::make_shared<std::vector<InspectorTreeNode>>(1, std::move(node)),
                      selectedId, selectionChainLinks(map.value(Value(u"chain")), resolve));
    return true;
}

void publishLiveSelection(const std::optional<QString>& selectedId,
                          EditSelectionController& selection, const InspectorNodeList& nodes)
{
    if (selectedId && nodes) {
        auto found = std::find_if(nodes->begin(), nodes->end(),
                                  [&](const InspectorTreeNode& n) { return n.id == *selectedId; });
        if (found != nodes->end() && found->source) {
            selection.publish(
                QString(), std::make_shared<std::vector<InspectorTreeNode>>(1, *found), selectedId);
            return;
        }
    }
    selection.reset();
}

std::optional<QString> reanchorSelectedId(const QString& selectedId,
                                          const InspectorNodeSource& source,
                                          const std::vector<InspectorTreeNode>& nodes)
{
    if (nodes.empty())
        return selectedId;
    for (const InspectorTreeNode& node : nodes) {
        if (node.source && node.source->file == source.file && node.source->line == source.line)
            return node.id;
    }
    return std::nullopt;
}

} // namespace quorl
