/*
 * Computes the published theme as a chain of steps: deepMerge lays layers over a base,
 * resolvePerClass picks values for the size class, scaleTypography multiplies text sizes,
 * colorTokens gathers the flat colours, and deepEquals tells whether the outcome differs from the
 * last one. The steps that find nothing to do hand back the map they were given, and the others
 * copy just the levels they change and share the rest. A returned map may therefore share content
 * with its input and has to be treated as read-only. Where entries are rebuilt, keyText turns
 * their keys into text.
 */
#include "render/theme_composition.h"

#include "base/value_text.h"

#include <array>

namespace quorl::theme {

namespace {

// True for an empty map too. colorTokens uses it to decide whether the map can be copied whole or
// its keys must be rewritten.
bool hasOnlyTextKeys(const ValueMap& map)
{
    return std::all_of(map.begin(), map.end(),
                       [](const ValueMap::Entry& entry) { return entry.first.isString(); });
}

// Keeps sections of the document out of the flat colour tokens. The match is exact, so a key that
// differs in case is not reserved.
bool isReservedKey(const QString& key)
{
    static const std::array<QString, 10> reserved = {
        QStringLiteral("colors"),    QStringLiteral("typography"), QStringLiteral("textStyle"),
        QStringLiteral("spacing"),   QStringLiteral("radii"),      QStringLiteral("shadows"),
        QStringLiteral("gradients"), QStringLiteral("material"),   QStringLiteral("cupertino"),
        QStringLiteral("brightness")};
    return std::find(reserved.begin(), reserved.end(), key) != reserved.end();
}

} // namespace

// Copies the map's entry array as it stands (no rehashing) and then only the nested collections.
Value deepCopy(const Value& value)
{
    if (value.isMap()) {
        auto copy = std::make_shared<ValueMap>(*value.toMap());
        // Values are replaced in place through valueAt while the keys stay as copied, so the index
        // remains valid during the walk.
        for (std::size_t i = 0; i < copy->size(); ++i) {
            if (copy->at(i).second.isCollection())
                copy->valueAt(i) = deepCopy(copy->at(i).second);
        }
        return Value(copy);
    }
    if (value.isList()) {
        auto copy = std::make_shared<ValueList>(*value.toList());
        for (Value& item : *copy) {
            if (item.isCollection())
                item = deepCopy(item);
        }
        return Value(copy);
    }
    return value;
}

QString keyText(const Value& key)
{
    return key.isString() ? key.toString() : valueToText(key);
}

MapRef deepMerge(const ValueMap* base, const ValueMap* over)
{
    // The copy of the base is shallow at first. The loop below then separates its nested
    // collections, so that merging cannot reach back into the base.
    auto merged = base ? std::make_shared<ValueMap>(*base) : std::make_shared<ValueMap>();
    for (std::size_t i = 0; i < merged->size(); ++i) {
        if (merged->at(i).second.isCollection())
            merged->valueAt(i) = deepCopy(merged->at(i).second);
    }
    if (!over)
        return merged;
    for (const auto& [key, value] : *over) {
        // Base {a: {x: 1, y: 2}} with over {a: {y: 3}} gives {a: {x: 1, y: 3}}, because both sides
        // are maps. If either side is anything else, the value from over wins, and that includes
        // an explicit null.
        const Value* existing = merged->find(key);
        if (existing && existing->isMap() && value.isMap())
            merged->insert(key, Value(deepMerge(existing->toMap().get(), value.toMap().get())));
        else
            merged->insert(key, deepCopy(value));
    }
    return merged;
}

ValueMap numMap(const Value& value, const ValueMap& defaults)
{
    if (!value.isMap())
        return defaults;
    // Entries that are not numbers are dropped and not filled from the defaults: {compact: 0,
    // medium: 'x'} gives {compact: 0}. An empty map gives an empty result, so callers must cope
    // with missing names.
    ValueMap numbers;
    for (const auto& [key, item] : *value.toMap()) {
        if (item.isNumber())
            numbers.insert(Value(keyText(key)), item);
    }
    return numbers;
}

Value pickClass(const ValueMap& perClass, const QString& sizeClass)
{
    static const QString compact = QStringLiteral("compact");
    static const QString medium = QStringLiteral("medium");
    static const QString expanded = QStringLiteral("expanded");
    // This order serves "expanded" and also size classes with other names. Medium tries expanded
    // before compact, so {compact: 8, expanded: 16} gives 16 for medium.
    std::array<const QString*, 3> order = {&expanded, &medium, &compact};
    if (sizeClass == compact)
        order = {&compact, &medium, &expanded};
    else if (sizeClass == medium)
        order = {&medium, &expanded, &compact};
    for (const QString* name : order) {
        if (const Value* value = perClass.find(Value(*name)); value && !value->isNull())
            return *value;
    }
    // Reached when none of the three names holds a non-null value. The first entry then decides,
    // whatever its key, and it may itself be null.
    return perClass.empty() ? Value() : perClass.at(0).second;
}

MapRef resolvePerClass(const MapRef& document, const QString& sizeClass)
{
    MapRef resolved = document;
    for (const QString& section : {QStringLiteral("spacing"), QStringLiteral("radii")}) {
        const Value tokens = document->value(Value(section));
        if (!tokens.isMap())
            continue;
        const ValueMap& entries = *tokens.toMap();
        // One per-class token is enough to rebuild the section. Otherwise it stays shared with the
        // document, keys included.
        const bool perClass = std::any_of(entries.begin(), entries.end(),
                                          [](const auto& entry) { return entry.second.isMap(); });
        if (!perClass)
            continue;
        // For compact, {md: {compact: 8, expanded: 16}, sm: 4} becomes {md: 8, sm: 4}.
        auto copy = std::make_shared<ValueMap>();
        copy->reserve(entries.size());
        for (const auto& [key, value] : entries)
            copy->insert(Value(keyText(key)),
                         value.isMap() ? pickClass(*value.toMap(), sizeClass) : value);
        // The document is copied at the first section that changes. A second changed section goes
        // into the same copy, so the result of the first is kept.
        if (resolved == document)
            resolved = std::make_shared<ValueMap>(*document);
        resolved->insert(Value(section), Value(copy));
    }
    return resolved;
}

MapRef scaleTypography(const MapRef& document, double factor)
{
    const Value styles = document->value(Value(QStringLiteral("textStyle")));
    if (!styles.isMap())
        return document;
    auto scaledStyles = std::make_shared<ValueMap>();
    scaledStyles->reserve(styles.toMap()->size());
    for (const auto& [name, style] : *styles.toMap()) {
        if (!style.isMap()) {
            scaledStyles->insert(Value(keyText(name)), style);
            continue;
        }
        // Each style is copied before its numbers change, since the original map still belongs to
        // the document.
        auto scaled = std::make_shared<ValueMap>(*style.toMap());
        for (const QString& field : {QStringLiteral("fontSize"), QStringLiteral("letterSpacing")}) {
            // Missing or non-numeric fields are left alone. The product is floating point even for
            // a whole size: 20 with a factor of 0.9 becomes 18.0.
            if (const Value* number = scaled->find(Value(field)); number && number->isNumber())
                scaled->insert(Value(field), Value(number->toNumber() * factor));
        }
        scaledStyles->insert(Value(keyText(name)), Value(scaled));
    }
    auto copy = std::make_shared<ValueMap>(*document);
    copy->insert(Value(QStringLiteral("textStyle")), Value(scaledStyles));
    return copy;
}

MapRef colorTokens(const ValueMap& document)
{
    MapRef tokens;
    if (const Value colors = document.value(Value(QStringLiteral("colors"))); colors.isMap()) {
        const ValueMap& entries = *colors.toMap();
        if (hasOnlyTextKeys(entries)) {
            tokens = std::make_shared<ValueMap>(entries);
            tokens->reserve(entries.size() + document.size());
        } else {
            tokens = std::make_shared<ValueMap>();
            for (const auto& [key, value] : entries)
                tokens->insert(Value(keyText(key)), value);
        }
    } else {
        tokens = std::make_shared<ValueMap>();
    }
    // Runs after the "colors" entries, so a top-level entry of the same name replaces the one from
    // that section. Maps are skipped, but lists and nulls pass through.
    for (const auto& [key, value] : document) {
        const QString name = keyText(key);
        if (!isReservedKey(name) && !value.isMap())
            tokens->insert(Value(name), value);
    }
    return tokens;
}

bool deepEquals(const Value& a, const Value& b)
{
    if (a.isMap() && b.isMap()) {
        const ValueMap& left = *a.toMap();
        const ValueMap& right = *b.toMap();
        // One shared map is equal to itself, which saves the walk through its content.
        if (&left == &right)
            return true;
        if (left.size() != right.size())
            return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!left.at(i).first.sameKey(right.at(i).first) ||
                !deepEquals(left.at(i).second, right.at(i).second))
                return false;
        }
        return true;
    }
    if (a.isList() && b.isList()) {
        const ValueList& left = *a.toList();
        const ValueList& right = *b.toList();
        if (&left == &right)
            return true;
        // The size check comes first because this form of std::equal would read past the end of a
        // shorter right-hand list.
        return left.size() == right.size() &&
               std::equal(left.begin(), left.end(), right.begin(), deepEquals);
    }
    // A number and a number of the other kind are equal by value, but publishing one for the
    // other is a change a reader can see.
    return a.type() == b.type() && a == b;
}

} // namespace quorl::theme
