/*
 * Turns what the preview reports, as loosely typed values, into inspector nodes and chain links
 * and hands them to the selection controller. A report without a usable source is skipped inside a
 * chain, but as the selected element's own source it rejects the whole payload. The second way to
 * publish takes the node from a list the caller already holds, and clears the selection on a miss
 * where the payload path leaves it untouched. Nothing is kept between calls.
 */
#include "editing/live_selection.h"

#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl {

using namespace value_fields;

namespace {

// The source of a reported map with a text "file" and a numeric "line"; the column is 0 when
// absent.
std::optional<InspectorNodeSource> reportedSource(const Value& value,
                                                  const ReportedPathResolver& resolve)
{
    const ValueMap* map = mapOf(value);
    if (!map)
        return std::nullopt;
    const std::optional<QString> file = textOf(field(*map, u"file"));
    const std::optional<int> line = saturatedInt(field(*map, u"line"));
    if (!file || !line)
        return std::nullopt;
    // An empty resolver is allowed and leaves the file path as reported.
    return InspectorNodeSource{resolve ? resolve(*file) : *file,
                               *line,
                               saturatedInt(field(*map, u"column")).value_or(0),
                               {},
                               {}};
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
        // Dereferencing is sound here because reportedSource has already turned away entries that
        // are no map.
        const ValueMap& map = *entry.toMap();
        const QString name =
            textOf(field(map, u"name")).value_or(textOr(field(map, u"element"), QString()));
        links.push_back({name, std::move(*source), textOf(field(map, u"id"))});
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
    // A payload for another id is dropped before anything is published, so a report that no longer
    // matches the selection cannot replace it.
    if (field(map, u"id") != Value(selectedId))
        return false;
    std::optional<InspectorNodeSource> source = reportedSource(field(map, u"source"), resolve);
    if (!source)
        return false;
    InspectorTreeNode node;
    node.id = selectedId;
    node.name = textOf(field(map, u"name")).value_or(QStringLiteral("?"));
    node.width = numberOf(field(map, u"width")).value_or(0);
    node.height = numberOf(field(map, u"height")).value_or(0);
    node.source = std::move(source);
    selection.publish(QString(),
                      std::make_shared<std::vector<InspectorTreeNode>>(1, std::move(node)),
                      selectedId, selectionChainLinks(field(map, u"chain"), resolve));
    return true;
}

void publishLiveSelection(const std::optional<QString>& selectedId,
                          EditSelectionController& selection, const InspectorNodeList& nodes)
{
    if (selectedId && nodes) {
        auto found = std::find_if(nodes->begin(), nodes->end(),
                                  [&](const InspectorTreeNode& n) { return n.id == *selectedId; });
        // A node without a source counts as not found and falls through to the reset.
        if (found != nodes->end() && found->source) {
            // The list gets its own copy of the node, so the published selection does not depend
            // on the caller's tree.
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
