/*
 * Builds one map from the preview's state and the current selection. "variables" and "storage" are
 * lists in every such map, while "document" appears only when the state has it. Given a root, file
 * paths in the selection's source and chain become relative to it; maps are copied before they are
 * changed, so the inputs stay intact.
 */
#include "editing/inspect_state_merge.h"

#include "assets/paths.h"
#include "base/value_map.h"

namespace quorl {

namespace {

Value entryOf(const Value& map, const char* key)
{
    // A null or other non-map value yields a default Value, so callers need not check first.
    if (!map.isMap())
        return {};
    return map.toMap()->value(Value(QString::fromLatin1(key)));
}

Value listOrEmpty(const Value& value)
{
    return value.isList() ? value : Value(std::make_shared<ValueList>());
}

// The map with its "file" relative to `root` when that file lies inside the root.
Value located(const Value& map, const QString& root)
{
    const Value file = entryOf(map, "file");
    if (!file.isString())
        return map;
    const QString posixRoot = paths::toPosix(root);
    const QString posixFile = paths::toPosix(file.toString());
    const QString relative = paths::relativeTo(posixFile, posixRoot);
    // An unchanged path is taken as lying outside the root. With root "/work/app",
    // "/work/app/ui/a.txt" becomes "ui/a.txt".
    if (relative == posixFile)
        return map;
    auto copy = std::make_shared<ValueMap>(*map.toMap());
    copy->insert(Value(QStringLiteral("file")), Value(relative));
    return Value(std::move(copy));
}

Value fromRoot(const Value& selection, const QString& root)
{
    if (!selection.isMap())
        return selection;
    auto copy = std::make_shared<ValueMap>(*selection.toMap());
    const Value source = entryOf(selection, "source");
    if (source.isMap())
        copy->insert(Value(QStringLiteral("source")), located(source, root));
    const Value chain = entryOf(selection, "chain");
    if (chain.isList()) {
        auto links = std::make_shared<ValueList>();
        links->reserve(chain.toList()->size());
        // Links that are not maps are kept as they are, so the chain keeps its length and order.
        for (const Value& link : *chain.toList())
            links->push_back(link.isMap() ? located(link, root) : link);
        copy->insert(Value(QStringLiteral("chain")), Value(std::move(links)));
    }
    return Value(std::move(copy));
}

} // namespace

Value mergeInspectState(const Value& state, const std::optional<QString>& root,
                        const Value& selection)
{
    // Only two nulls give an empty result; a selection without a state still gets the full map
    // with empty lists.
    if (state.isNull() && selection.isNull())
        return {};
    auto result = std::make_shared<ValueMap>();
    result->insert(Value(QStringLiteral("variables")), listOrEmpty(entryOf(state, "variables")));
    result->insert(Value(QStringLiteral("storage")), listOrEmpty(entryOf(state, "storage")));
    // contains() tells a document that is present but null from a missing one.
    if (state.isMap() && state.toMap()->contains(Value(QStringLiteral("document"))))
        result->insert(Value(QStringLiteral("document")), entryOf(state, "document"));
    Value chosen = selection;
    if (!selection.isNull() && root)
        chosen = fromRoot(selection, *root);
    // The key is present even when the selection is null.
    result->insert(Value(QStringLiteral("selection")), chosen);
    return Value(std::move(result));
}

} // namespace quorl
