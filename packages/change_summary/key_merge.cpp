/*
 * Merges three JSON objects by reducing each to a flat list of key paths, deciding path by path
 * which version to keep, and building a nested object from the kept paths. The decision needs only
 * presence and equality against the base. Order is settled separately, after all decisions,
 * because it depends on which paths survived. The text entry point decodes its inputs and then
 * calls the same merge.
 */
#include "change_summary/key_merge.h"

#include "change_summary/json_object.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

// Key paths in document order with their leaf values.
struct FlatObject {
    // Holds the same paths as the keys of `values`, each once; the hash alone would lose the
    // document order.
    QStringList paths;
    QHash<QString, Value> values;

    bool has(const QString& path) const { return values.contains(path); }
};

// Walks nested objects depth first, so {"a":{"b":1},"c":2} yields the path of b under a, then c.
// The prefix is empty only at the top level.
void flatten(const ValueMap& object, const QString& prefix, FlatObject& out)
{
    for (const auto& [key, value] : object) {
        const QString path =
            prefix.isEmpty() ? key.toString() : prefix + kKeyPathSeparator + key.toString();
        // An empty object is stored as a leaf, since descending into it would record no path and
        // the key would vanish from the merge.
        if (value.isMap() && !value.toMap()->empty()) {
            flatten(*value.toMap(), path, out);
        } else if (!out.values.contains(path)) {
            out.paths.append(path);
            out.values.insert(path, value);
        }
    }
}

FlatObject flattenValue(const Value& value)
{
    FlatObject flat;
    if (value.isMap())
        flatten(*value.toMap(), {}, flat);
    return flat;
}

// JSON equality: numbers by numeric value (1 equals 1.0), objects regardless of member order.
bool jsonEqual(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber()) {
        // Two integers are compared as integers; toNumber() serves only pairs where at least one
        // is not an integer.
        if (a.isInt() && b.isInt())
            return a.toInt() == b.toInt();
        return a.toNumber() == b.toNumber();
    }
    if (a.isMap() && b.isMap()) {
        const ValueMap& left = *a.toMap();
        const ValueMap& right = *b.toMap();
        // With equal sizes and unique keys, finding each left key on the right is enough; no
        // second pass from the right is needed.
        if (left.size() != right.size())
            return false;
        for (const auto& [key, value] : left) {
            const Value* other = right.find(key);
            if (!other || !jsonEqual(value, *other))
                return false;
        }
        return true;
    }
    if (a.isList() && b.isList()) {
        const ValueList& left = *a.toList();
        const ValueList& right = *b.toList();
        if (left.size() != right.size())
            return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!jsonEqual(left[i], right[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

// True when the side left this path as the base has it. Absent from both counts as unchanged;
// present in only one counts as an addition or a removal.
bool sameSide(const FlatObject& side, const FlatObject& base, const QString& path)
{
    const bool inSide = side.has(path);
    if (inSide != base.has(path))
        return false;
    return !inSide || jsonEqual(side.values.value(path), base.values.value(path));
}

// Our paths first; each path only theirs kept goes after the nearest earlier path of theirs that
// is already placed (past the placed paths theirs lacks), or at the end when there is none.
QStringList orderOfPaths(const FlatObject& ours, const FlatObject& theirs,
                         const QStringList& resultPaths, const QSet<QString>& resultSet)
{
    QStringList order;
    QSet<QString> placed;
    for (const QString& path : ours.paths) {
        if (resultSet.contains(path)) {
            order.append(path);
            placed.insert(path);
        }
    }
    // Runs in their order and marks each path as placed, so a new key can serve as the anchor for
    // the next one and a run of new keys keeps its sequence.
    for (qsizetype t = 0; t < theirs.paths.size(); ++t) {
        const QString& path = theirs.paths[t];
        if (!resultSet.contains(path) || placed.contains(path))
            continue;
        qsizetype insertAt = -1;
        for (qsizetype earlier = t - 1; earlier >= 0 && insertAt < 0; --earlier) {
            if (placed.contains(theirs.paths[earlier]))
                insertAt = order.indexOf(theirs.paths[earlier]) + 1;
        }
        if (insertAt < 0) {
            order.append(path);
        } else {
            // Steps over our own additions after the anchor. With ours a, x, c and theirs a, n, c,
            // the anchor a gives position 1, x is skipped, and n lands before c: a, x, n, c.
            while (insertAt < order.size() && !theirs.has(order[insertAt]))
                ++insertAt;
            order.insert(insertAt, path);
        }
        placed.insert(path);
    }
    for (const QString& path : resultPaths) {
        if (!placed.contains(path)) {
            order.append(path);
            placed.insert(path);
        }
    }
    return order;
}

// Turns flat paths back into nested objects, creating a parent when its first child arrives.
// Member order at each level thus follows the order of the paths.
Value rebuild(const QStringList& order, const QHash<QString, Value>& values)
{
    auto merged = std::make_shared<ValueMap>();
    for (const QString& path : order) {
        const QStringList segments = path.split(kKeyPathSeparator);
        ValueMap* object = merged.get();
        for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
            const Value key(segments[i]);
            Value* existing = object->find(key);
            if (!existing || !existing->isMap()) {
                object->insert(key, Value(std::make_shared<ValueMap>()));
                // Looked up again because the earlier pointer was null or referred to a value that
                // is not an object.
                existing = object->find(key);
            }
            object = existing->toMap().get();
        }
        object->insert(Value(segments.last()), values.value(path));
    }
    return Value(std::move(merged));
}

} // namespace

// Compares each side with the base for each path. A change on one side wins, including a removal;
// the same change on both sides is taken once; anything else is a conflict.
KeyMergeResult mergeByKey(const Value& base, const Value& ours, const Value& theirs)
{
    const FlatObject b = flattenValue(base);
    const FlatObject o = flattenValue(ours);
    const FlatObject t = flattenValue(theirs);
    QStringList paths = o.paths;
    QSet<QString> listed(o.paths.begin(), o.paths.end());
    // Base paths are included as well, so that a key both sides removed still counts as a change
    // on each side.
    for (const FlatObject* side : {&t, &b}) {
        for (const QString& path : side->paths) {
            if (!listed.contains(path)) {
                listed.insert(path);
                paths.append(path);
            }
        }
    }

    KeyMergeResult result;
    QStringList resultPaths;
    QSet<QString> resultSet;
    QHash<QString, Value> resultValues;
    // The list, set and hash must stay in step, so paths are added only through here. A path that
    // is never kept is thereby removed from the result.
    auto keep = [&](const QString& path, const Value& value) {
        resultPaths.append(path);
        resultSet.insert(path);
        resultValues.insert(path, value);
    };
    for (const QString& path : paths) {
        const bool oursSame = sameSide(o, b, path);
        const bool theirsSame = sameSide(t, b, path);
        result.oursChanged += oursSame ? 0 : 1;
        result.theirsChanged += theirsSame ? 0 : 1;
        const bool inO = o.has(path);
        const bool inT = t.has(path);
        if (oursSame && theirsSame) {
            if (b.has(path))
                keep(path, b.values.value(path));
        } else if (theirsSame) {
            // If ours no longer has the path, its removal is the change to take, so nothing is
            // kept.
            if (inO)
                keep(path, o.values.value(path));
        } else if (oursSame) {
            if (inT)
                keep(path, t.values.value(path));
        } else if (inO == inT && (!inO || jsonEqual(o.values.value(path), t.values.value(path)))) {
            // Both sides agree: either they hold equal values, or both removed the path and it is
            // dropped.
            if (inO)
                keep(path, o.values.value(path));
        } else {
            // The result still needs a value, so ours is kept, or theirs where ours removed the
            // key. A base "a" with ours "b" and theirs "c" keeps "b", lists the path as a conflict
            // and adds one to both change counts.
            result.conflicts.append(path);
            if (inO)
                keep(path, o.values.value(path));
            else if (inT)
                keep(path, t.values.value(path));
        }
    }
    const QStringList order = orderOfPaths(o, t, resultPaths, resultSet);
    result.merged = rebuild(order, resultValues);
    // Conflicts were found in merge order, ours first; the result promises them sorted.
    std::sort(result.conflicts.begin(), result.conflicts.end());
    return result;
}

std::optional<KeyMergeResult> mergeJsonTextByKey(const std::optional<QString>& baseText,
                                                 QStringView oursText, QStringView theirsText)
{
    // With an empty base each key counts as added, so a key both sides hold conflicts only where
    // their values differ.
    const std::optional<MapRef> base = decodeJsonObjectText(baseText.value_or(u"{}"_qs));
    const std::optional<MapRef> ours = decodeJsonObjectText(oursText);
    const std::optional<MapRef> theirs = decodeJsonObjectText(theirsText);
    if (!base || !ours || !theirs)
        return std::nullopt;
    return mergeByKey(Value(*base), Value(*ours), Value(*theirs));
}

Result<QString> encodeMerged(const Value& value)
{
    Result<QString> text = encodeJson(value, JsonStyle::Pretty);
    if (!text)
        return text;
    return *text + u'\n';
}

} // namespace quorl
