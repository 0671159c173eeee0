/*
 * Builds, edits and reads lists and maps for expressions, and cuts text into characters or words.
 * A call takes its arguments by integer key, works on local copies and wraps the outcome with
 * listValue or mapValue, so an edit yields a new collection. range, join, chars and words compare
 * the outcome's size with QuorlLimits::current() before assembling it; when it is too large they
 * file a report under the function's name and answer null. hasWhere, removeWhere and toggleWhere
 * share hasEntry as their match rule.
 */
#include "element_parser/functions/collection_functions.h"

#include "base/number_text.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/coercion.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/functions/builtin_function.h"
#include "element_parser/functions/function_arguments.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorl {

namespace {

using Type = QuorlArgType;

Value listValue(ValueList items)
{
    return Value::list(std::move(items));
}

// The map moves into a newly allocated shared object, so the result does not share its storage
// with the map it was copied from.
Value mapValue(ValueMap map)
{
    return Value(std::make_shared<ValueMap>(std::move(map)));
}

bool containsValue(const ValueList& list, const Value& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Drops every element equal to `item`, not just the first: [1, 2, 1] without 1 is [2]. Both remove
// and toggle rely on this.
ValueList without(const ValueList& list, const Value& item)
{
    ValueList kept;
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
                 [&item](const Value& element) { return element != item; });
    return kept;
}

// The entry of a map element under `key`, null when the key is missing; nothing for a non-map.
std::optional<Value> entryOf(const Value& element, const Value& key)
{
    if (!element.isMap())
        return std::nullopt;
    return element.toMap()->value(key);
}

// A missing key reads as null, so asking for null also matches a map that lacks the key. An
// element that is not a map never matches, whatever the value.
bool hasEntry(const Value& element, const Value& key, const Value& value)
{
    std::optional<Value> entry = entryOf(element, key);
    return entry && *entry == value;
}

// ---- Building

Result<Value> listOfCall(const ValueMap& args, const QString&)
{
    ValueList items;
    for (const auto& [key, value] : args) {
        // Positional arguments are the entries with integer keys; others are left out of the list.
        if (key.isInt())
            items.push_back(value);
    }
    return listValue(std::move(items));
}

// Doubles are cut to integers here, so range counts in whole numbers. A value that is no number
// gives nothing, which makes range answer null.
std::optional<std::int64_t> finiteInt(const Value& value)
{
    if (value.isInt())
        return value.toInt();
    if (value.isDouble())
        return truncateToInt64(value.toDouble());
    return std::nullopt;
}

// With one bound the range runs from 0 up to it, exclusive: range(4) gives 0, 1, 2, 3. A null
// second argument counts as not given, so range(5, null, 2) gives 0, 2, 4. A null step means 1.
Result<Value> rangeCall(const ValueMap& args, const QString& name)
{
    std::optional<std::int64_t> first = finiteInt(args.value(Value(0)));
    if (!first)
        return Value();
    std::int64_t start = 0;
    std::int64_t stop = *first;
    if (Value second = args.value(Value(1)); !second.isNull()) {
        std::optional<std::int64_t> secondInt = finiteInt(second);
        if (!secondInt)
            return Value();
        start = *first;
        stop = *secondInt;
    }
    std::int64_t step = 1;
    if (Value third = args.value(Value(2)); !third.isNull()) {
        std::optional<std::int64_t> stepInt = finiteInt(third);
        if (!stepInt)
            return Value();
        step = *stepInt;
    }
    // A zero step would never reach the end and would divide by zero in the count below; it gives
    // an empty list instead.
    if (step == 0)
        return listValue({});
    // The span and count are worked out in doubles' larger range first: far-apart 64-bit
    // bounds would overflow a 64-bit difference.
    const long double span = step > 0 ? (long double)stop - start : (long double)start - stop;
    // The span is measured in the step's direction, so equal bounds or a step pointing away from
    // `stop` end here with an empty list.
    if (span < 1)
        return listValue({});
    // Rounding up counts a last partial step, since its start still lies before `stop`: range(1,
    // 10, 4) has span 9, 9 / 4 = 2.25, so 3 items: 1, 5, 9. Downwards, range(5, 0, -2) has span 5
    // and gives 5, 3, 1.
    const long double count = std::ceil(span / std::fabs((long double)step));
    const std::int64_t maxItems = QuorlLimits::current().maxResultItems;
    // The check must stay ahead of reserve and the loop, which would otherwise allocate for
    // whatever count the expression asked for.
    if (count > maxItems) {
        QuorlExpressionContext::reportArgumentDegraded(
            name, QuorlResultLimit::listRefusal(
                      std::int64_t(std::min<long double>(count, (long double)INT64_MAX))));
        return Value();
    }
    ValueList items;
    items.reserve(std::size_t(count));
    for (std::int64_t i = 0; i < std::int64_t(count); ++i)
        items.emplace_back(std::int64_t(start + (long double)step * i));
    return listValue(std::move(items));
}

Result<Value> mapOfCall(const ValueMap& args, const QString& name)
{
    ValueList positional;
    for (const auto& [key, value] : args) {
        if (key.isInt())
            positional.push_back(value);
    }
    ValueMap map;
    // Takes the arguments in pairs; the bound i + 1 leaves an unpaired last key out. mapOf("a", 1,
    // "b") gives a map with only "a", and the report below names "b".
    for (std::size_t i = 0; i + 1 < positional.size(); i += 2)
        map.insert(positional[i], positional[i + 1]);
    if (positional.size() % 2 == 1) {
        std::optional<QString> key = QuorlResultLimit::textOf(positional.back());
        QuorlExpressionContext::reportArgumentDegraded(
            name, QStringLiteral("key \"") + key.value_or(QString()) +
                      QStringLiteral("\" has no value — it was dropped"));
    }
    return mapValue(std::move(map));
}

// ---- Editing lists and maps

Result<Value> addCall(const ValueMap& args, const QString& name)
{
    ValueList list = _listArg(name, args);
    list.push_back(args.value(Value(1)));
    return listValue(std::move(list));
}

Result<Value> removeCall(const ValueMap& args, const QString& name)
{
    return listValue(without(_listArg(name, args), args.value(Value(1))));
}

// Removes the item when the list holds it, otherwise appends it at the end. Toggling twice
// therefore does not restore the old position, and duplicates of the item go together.
Result<Value> toggleCall(const ValueMap& args, const QString& name)
{
    ValueList list = _listArg(name, args);
    Value item = args.value(Value(1));
    if (containsValue(list, item))
        return listValue(without(list, item));
    list.push_back(item);
    return listValue(std::move(list));
}

Result<Value> putCall(const ValueMap& args, const QString& name)
{
    ValueMap map = _mapArg(name, args);
    map.insert(args.value(Value(1)), args.value(Value(2)));
    return mapValue(std::move(map));
}

Result<Value> removeKeyCall(const ValueMap& args, const QString& name)
{
    ValueMap map = _mapArg(name, args);
    map.remove(args.value(Value(1)));
    return mapValue(std::move(map));
}

// ---- Reading

enum class MapPart { Keys, Values };

// Both parts walk the map in its iteration order, so for the same map the key at index i belongs
// to the value at index i. A non-map gives an empty list.
template <MapPart part> Result<Value> mapPartCall(const ValueMap& args, const QString&)
{
    Value map = args.value(Value(0));
    ValueList items;
    if (map.isMap()) {
        for (const auto& [key, value] : *map.toMap())
            items.push_back(part == MapPart::Keys ? key : value);
    }
    return listValue(std::move(items));
}

// A count of 0 or more takes from the front and a negative one from the back, in list order either
// way: from [1, 2, 3], 2 takes [1, 2] and -2 takes [2, 3]. Counts beyond the size take the whole
// list. A double is truncated first, and a failure of that truncation ends the call.
Result<Value> takeCall(const ValueMap& args, const QString& name)
{
    Value list = args.value(Value(0));
    Value n = args.value(Value(1));
    if (!list.isList() || !n.isNumber())
        return listValue({});
    std::int64_t count = n.isInt() ? n.toInt() : 0;
    if (n.isDouble()) {
        TRY_ASSIGN(truncated, truncateArgument(n.toDouble(), name));
        count = truncated;
    }
    const ValueList& items = *list.toList();
    const std::int64_t size = std::int64_t(items.size());
    if (count >= 0)
        return listValue(ValueList(items.begin(), items.begin() + std::min(count, size)));
    // The magnitude of the smallest integer does not fit; it is beyond every list anyway.
    const std::int64_t last = count == INT64_MIN ? size : std::min(-count, size);
    return listValue(ValueList(items.end() - last, items.end()));
}

// The first of equal elements is kept, in its original place: [2, 1, 2] gives [2, 1]. `seen` is
// used for its keys only.
Result<Value> uniqueCall(const ValueMap& args, const QString& name)
{
    ValueList kept;
    // Map keys share the element equality (1 and 1.0 are one key), and hash it.
    ValueMap seen;
    for (const Value& element : _listArg(name, args)) {
        if (seen.contains(element))
            continue;
        seen.insert(element, Value());
        kept.push_back(element);
    }
    return listValue(std::move(kept));
}

// Measures before it joins: `total` begins with the room for the separators, one fewer than the
// elements, and grows by the length of each text. Three elements with a separator of 2 characters
// start at 4. limit + 1 stands for a text that could not be written within the limit, and leads to
// the same refusal.
Result<Value> joinCall(const ValueMap& args, const QString& name)
{
    const ValueList list = _listArg(name, args);
    const std::int64_t limit = QuorlLimits::current().maxResultChars;
    std::optional<QString> separator = QString();
    if (const Value* given = positionalArgument(args, 1))
        separator = QuorlResultLimit::textOf(*given);
    std::int64_t total = separator
                             ? std::int64_t(list.empty() ? 0 : list.size() - 1) * separator->size()
                             : limit + 1;
    QStringList texts;
    // Element texts are written only while the total can still fit, so a huge list is
    // refused without being written out.
    for (const Value& element : list) {
        if (total > limit)
            break;
        std::optional<QString> text = QuorlResultLimit::textOf(element);
        if (!text) {
            total = limit + 1;
            break;
        }
        total += text->size();
        texts.append(*std::move(text));
    }
    if (total > limit) {
        QuorlExpressionContext::reportArgumentDegraded(name, QuorlResultLimit::refusal());
        return Value();
    }
    // Reading the separator is valid here because a missing one set the total above the limit and
    // has already returned.
    return Value(texts.join(*separator));
}

// The text form of an argument for chars and words: an over-limit text counts as empty.
QString textFormOf(const Value& value)
{
    return QuorlResultLimit::textOf(value).value_or(QString());
}

// A surrogate pair is one code point; an unpaired surrogate is an item of its own.
qsizetype codePointWidthAt(const QString& text, qsizetype i)
{
    const bool pair =
        text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    return pair ? 2 : 1;
}

// Whether a list of `count` items may be the result; files the refusal when not.
bool withinItemLimit(std::int64_t count, const QString& name)
{
    if (count <= QuorlLimits::current().maxResultItems)
        return true;
    QuorlExpressionContext::reportArgumentDegraded(name, QuorlResultLimit::listRefusal(count));
    return false;
}

// Goes over the text twice with the same codePointWidthAt steps, first counting and then cutting,
// so the item limit is checked before a list is allocated. A letter followed by a surrogate pair
// is 3 units long but gives 2 items.
Result<Value> charsCall(const ValueMap& args, const QString& name)
{
    Value value = args.value(Value(0));
    ValueList items;
    if (value.isNull())
        return listValue({});
    const QString text = textFormOf(value);
    std::int64_t count = 0;
    for (qsizetype i = 0; i < text.size(); i += codePointWidthAt(text, i))
        ++count;
    if (!withinItemLimit(count, name))
        return Value();
    items.reserve(std::size_t(count));
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = codePointWidthAt(text, i);
        items.emplace_back(text.mid(i, width));
        i += width;
    }
    return listValue(std::move(items));
}

// Tests single UTF-16 units. None of the listed units is a surrogate, so both halves of a pair
// count as part of a word.
bool isWordSpace(char16_t unit)
{
    return (unit >= 9 && unit <= 13) || unit == 32 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
           unit == 0x202F || unit == 0x205F || unit == 0x3000 || unit == 0xFEFF;
}

Result<Value> wordsCall(const ValueMap& args, const QString& name)
{
    Value value = args.value(Value(0));
    ValueList items;
    if (value.isNull())
        return listValue({});
    const QString text = textFormOf(value);
    std::int64_t count = 0;
    // A word is counted at its first unit, one that is no space and has a space or the start of
    // the text before it. The cutting loop below must find the same words, or the limit check
    // would judge a different number.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool startsWord =
            !isWordSpace(text.at(i).unicode()) && (i == 0 || isWordSpace(text.at(i - 1).unicode()));
        if (startsWord)
            ++count;
    }
    if (!withinItemLimit(count, name))
        return Value();
    qsizetype start = -1;
    // Runs one past the last unit and treats the end as a space, so a word that touches the end is
    // closed as well. " ab  c" cuts "ab" at 1 to 3 and "c" at 5 to 6; the runs of spaces add no
    // empty items.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || isWordSpace(text.at(i).unicode());
        if (!space && start < 0)
            start = i;
        if (space && start >= 0) {
            items.emplace_back(text.mid(start, i - start));
            start = -1;
        }
    }
    return listValue(std::move(items));
}

// Lists are searched by element equality, text by the value's text form, with the position counted
// in UTF-16 units. A null value is searched for in lists but not in text, and -1 covers not found
// as well as other collections.
Result<Value> indexOfCall(const ValueMap& args, const QString&)
{
    Value collection = args.value(Value(0));
    Value value = args.value(Value(1));
    if (collection.isList()) {
        const ValueList& list = *collection.toList();
        auto found = std::find(list.begin(), list.end(), value);
        return Value(found == list.end() ? std::int64_t(-1) : std::int64_t(found - list.begin()));
    }
    if (collection.isString() && !value.isNull()) {
        std::optional<QString> text = QuorlResultLimit::textOf(value);
        return Value(text ? std::int64_t(collection.toString().indexOf(*text)) : std::int64_t(-1));
    }
    return Value(-1);
}

// ---- Nested edits

QStringList segmentsOf(const Value& path)
{
    // Text is split at every dot, while a list gives one segment per element, so a key that itself
    // contains a dot can be reached only through a list. Other path types give no segments.
    if (path.isString())
        return path.toString().split(u'.');
    QStringList segments;
    if (path.isList()) {
        for (const Value& element : *path.toList())
            segments.append(textFormOf(element));
    }
    return segments;
}

// The node rebuilt with `value` written at path[index…]. The path is as long as the
// expression wrote it, so the recursion is bounded by the caller's own text.
Value rebuilt(const Value& node, const QStringList& path, qsizetype index, const Value& value)
{
    const QString& segment = path.at(index);
    const bool last = index + 1 == path.size();
    // Copies just the containers along the path: setIn on {a: [1, 2]} with path "a.1" and value 9
    // copies the map, then the list, and gives {a: [1, 9]}. A segment that is no valid index
    // leaves the list as it was; lists are never extended.
    if (node.isList()) {
        const ValueList& list = *node.toList();
        std::optional<std::int64_t> at = parseInteger(segment);
        if (!at || *at < 0 || *at >= std::int64_t(list.size()))
            return node;
        ValueList copy = list;
        Value& slot = copy[std::size_t(*at)];
        slot = last ? value : rebuilt(slot, path, index + 1, value);
        return listValue(std::move(copy));
    }
    // A node that is neither list nor map is replaced by a new map, so missing levels are created:
    // writing 1 at "a.b" into null gives {a: {b: 1}}. Keys made here are text, even when the
    // segment looks like a number.
    ValueMap map = node.isMap() ? *node.toMap() : ValueMap();
    const Value key(segment);
    map.insert(key, last ? value : rebuilt(map.value(key), path, index + 1, value));
    return mapValue(std::move(map));
}

Result<Value> setInCall(const ValueMap& args, const QString&)
{
    Value target = args.value(Value(0));
    const QStringList path = segmentsOf(args.value(Value(1)));
    // rebuilt reads path.at(index) at once, so it must not be called with an empty path.
    if (path.isEmpty())
        return target;
    return rebuilt(target, path, 0, args.value(Value(2)));
}

Result<Value> hasWhereCall(const ValueMap& args, const QString& name)
{
    const ValueList list = _listArg(name, args);
    Value key = args.value(Value(1));
    Value value = args.value(Value(2));
    return Value(std::any_of(list.begin(), list.end(),
                             [&](const Value& element) { return hasEntry(element, key, value); }));
}

ValueList withoutEntry(const ValueList& list, const Value& key, const Value& value)
{
    ValueList kept;
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
                 [&](const Value& element) { return !hasEntry(element, key, value); });
    return kept;
}

Result<Value> removeWhereCall(const ValueMap& args, const QString& name)
{
    return listValue(
        withoutEntry(_listArg(name, args), args.value(Value(1)), args.value(Value(2))));
}

// Compares by the one entry under `key`, not by the whole item. With key "id", the item {id: 1, n:
// 5} removes an existing {id: 1, n: 2}; if no element has that id, the item is appended. All
// matching elements are removed, and an item without the key is looked up as null.
Result<Value> toggleWhereCall(const ValueMap& args, const QString& name)
{
    ValueList list = _listArg(name, args);
    Value item = args.value(Value(1));
    Value key = args.value(Value(2));
    Value wanted = entryOf(item, key).value_or(Value());
    const bool present = std::any_of(list.begin(), list.end(), [&](const Value& element) {
        return hasEntry(element, key, wanted);
    });
    if (present)
        return listValue(withoutEntry(list, key, wanted));
    list.push_back(item);
    return listValue(std::move(list));
}

} // namespace

// The type lists may be shorter than the name lists: argTypeAt answers any for the positions left
// over, as for the item of add. listOf and mapOf accept no arguments at all, since their minimum
// is 0 and variadic lifts the maximum.
void registerCollectionFunctions()
{
    registerFunctionRows({
        {u"listOf"_qs, variadic(fixedSignature(0, 0, {u"value"_qs})), listOfCall},
        {u"range"_qs,
         fixedSignature(1, 3, {u"a"_qs, u"b"_qs, u"step"_qs},
                        {Type::number, Type::number, Type::number}),
         rangeCall},
        {u"mapOf"_qs, variadic(fixedSignature(0, 0, {u"key"_qs, u"value"_qs})), mapOfCall},
        {u"add"_qs, fixedSignature(2, 2, {u"list"_qs, u"item"_qs}, {Type::list}), addCall},
        {u"remove"_qs, fixedSignature(2, 2, {u"list"_qs, u"item"_qs}, {Type::list}), removeCall},
        {u"toggle"_qs, fixedSignature(2, 2, {u"list"_qs, u"item"_qs}, {Type::list}), toggleCall},
        {u"put"_qs, fixedSignature(3, 3, {u"map"_qs, u"key"_qs, u"value"_qs}, {Type::map}),
         putCall},
        {u"removeKey"_qs, fixedSignature(2, 2, {u"map"_qs, u"key"_qs}, {Type::map}), removeKeyCall},
        {u"keys"_qs, fixedSignature(1, 1, {u"map"_qs}, {Type::map}), mapPartCall<MapPart::Keys>},
        {u"values"_qs, fixedSignature(1, 1, {u"map"_qs}, {Type::map}),
         mapPartCall<MapPart::Values>},
        {u"take"_qs, fixedSignature(2, 2, {u"list"_qs, u"n"_qs}, {Type::list, Type::number}),
         takeCall},
        {u"unique"_qs, fixedSignature(1, 1, {u"list"_qs}, {Type::list}), uniqueCall},
        {u"join"_qs,
         fixedSignature(2, 2, {u"list"_qs, u"separator"_qs}, {Type::list, Type::string}), joinCall},
        {u"chars"_qs, fixedSignature(1, 1, {u"text"_qs}, {Type::string}), charsCall},
        {u"words"_qs, fixedSignature(1, 1, {u"text"_qs}, {Type::string}), wordsCall},
        {u"indexOf"_qs, fixedSignature(2, 2, {u"collection"_qs, u"value"_qs}), indexOfCall},
        {u"setIn"_qs, fixedSignature(3, 3, {u"target"_qs, u"path"_qs, u"value"_qs}), setInCall},
        {u"hasWhere"_qs, fixedSignature(3, 3, {u"list"_qs, u"key"_qs, u"value"_qs}, {Type::list}),
         hasWhereCall},
        {u"removeWhere"_qs,
         fixedSignature(3, 3, {u"list"_qs, u"key"_qs, u"value"_qs}, {Type::list}), removeWhereCall},
        {u"toggleWhere"_qs,
         fixedSignature(3, 3, {u"list"_qs, u"item"_qs, u"key"_qs},
                        {Type::list, Type::map, Type::string}),
         toggleWhereCall},
    });
}

} // namespace quorl
