/*
 * Supplies the help text of a library function by name, and the list of names that have one. The
 * texts sit in a constant array of UTF-16 literals, with a second small array for names that
 * borrow another row's text. A lookup goes through a hash built from both arrays on first use,
 * while the name list is read straight from the arrays to keep their order. Both paths must cover
 * the same names, so a new function needs a row in the first array and a new alias a pair in the
 * second.
 */
#include "element_parser/functions/function_docs.h"

#include <QHash>

#include <utility>
#include <vector>

namespace quorl {

namespace {

// Holds plain pointers to literals instead of QStrings, so that the whole array can be constexpr
// and needs no construction at program start. The conversion to QString waits until a name or text
// is asked for.
struct FunctionDoc {
    // The lookup key, matched exactly and case-sensitively, and also what documentedFunctionNames
    // lists. It has to be unique among the rows: a second row of the same name would replace the
    // first one's text in the hash, yet the name would be listed twice.
    const char16_t* name;
    // Shown as written, with the call form between backticks first and the explanation after a
    // dash. Long texts are split into adjacent literals that the compiler joins without adding
    // anything, so the blank between two words must stand inside one of the pieces.
    const char16_t* text;
};

// One row per implementation, in the order the library registers them.
constexpr FunctionDoc kFunctionDocs[] = {
    // Texts
    {u"print", u"`print(value, …)` — writes the values, joined by blanks, to the developer log; "
               u"gives `null`."},
    {u"plural", u"`plural(count, one:…, few:…, many:…)` — the named form for the count (`zero:` "
                u"and `two:` win for 0 and 2); `plural(n, one:'файл', few:'файла', many:'файлов')`."},
    {u"pick", u"`pick(index, option, …)` — the option at the index (from 0), or `null` past the "
              u"end."},
    {u"lowerCase", u"`lowerCase(s)` — the text in lower case."},
    {u"upperCase", u"`upperCase(s)` — the text in upper case."},
    {u"startsWith", u"`startsWith(s, prefix)` — `true` when the text begins with the prefix."},
    {u"endsWith", u"`endsWith(s, suffix)` — `true` when the text ends with the suffix."},
    {u"contains", u"`contains(collection, item)` — `true` when a text holds the piece, a list the "
                  u"element or a map the key."},
    {u"substring", u"`substring(s, start, end?)` — the part from `start` up to (not including) "
                   u"`end`, or to the end; bounds are clamped."},
    {u"trim", u"`trim(s)` — the text without blanks at either end."},
    {u"length", u"`length(value)` — the number of characters of a text, elements of a list or "
                u"entries of a map; `0` otherwise."},
    {u"replace", u"`replace(s, from, to)` — the text with every `from` replaced by `to`."},
    {u"slugify", u"`slugify(s, maxLength?)` — a lower-case, dash-separated form for addresses: "
                 u"`slugify(\"Hello World\")` → `hello-world`."},
    {u"split", u"`split(s, separator)` — the list of the pieces between the separators."},
    {u"padLeft", u"`padLeft(s, width, pad?)` — the text with `pad` (a blank by default) added in "
                 u"front up to `width` characters: `padLeft(7, 2, \"0\")` → `07`."},
    {u"padRight", u"`padRight(s, width, pad?)` — the text with `pad` (a blank by default) added "
                  u"at the end up to `width` characters."},
    {u"isEmpty", u"`isEmpty(value)` — `true` for `null`, an empty text, list or map."},
    // Lists and maps
    {u"listOf", u"`listOf(value, …)` — a list of the values: `listOf(1, 2, 3)`."},
    {u"range", u"`range(a, b?, step?)` — список целых чисел: `range(3)` → `[0, 1, 2]`, "
               u"`range(1, 4)` → `[1, 2, 3]`; шаг может быть отрицательным."},
    {u"mapOf", u"`mapOf(key, value, …)` — a map of the key and value pairs: "
               u"`mapOf(\"a\", 1, \"b\", 2)`."},
    {u"add", u"`add(list, item)` — a new list with the item appended."},
    {u"remove", u"`remove(list, item)` — a new list without the elements equal to the item."},
    {u"toggle", u"`toggle(list, item)` — a new list with the item removed when present, appended "
                u"when not (a set of selected ids)."},
    {u"put", u"`put(map, key, value)` — a new map with the key set to the value."},
    {u"removeKey", u"`removeKey(map, key)` — a new map without the key."},
    {u"keys", u"`keys(map)` — the map's keys, in order."},
    {u"values", u"`values(map)` — the map's values, in order."},
    {u"take", u"`take(list, n)` — the first `n` elements."},
    {u"unique", u"`unique(list)` — the list with repeated elements left out, first ones kept."},
    {u"join", u"`join(list, separator)` — the elements as text, joined by the separator."},
    {u"chars", u"`chars(text)` — the list of the text's characters."},
    {u"words", u"`words(text)` — the list of the text's words (split at blanks)."},
    {u"indexOf", u"`indexOf(collection, value)` — the position of the first equal element (or "
                 u"piece of a text), `-1` when there is none."},
    {u"setIn", u"`setIn(target, path, value)` — a copy of the nested lists and maps with the "
               u"value written at the path: `setIn(form, [\"address\", \"city\"], \"Sochi\")`."},
    {u"hasWhere", u"`hasWhere(list, key, value)` — `true` when a map in the list has `value` "
                  u"under `key`."},
    {u"removeWhere", u"`removeWhere(list, key, value)` — a new list without the maps that have "
                     u"`value` under `key`."},
    {u"toggleWhere", u"`toggleWhere(list, item, key)` — removes the maps whose `key` equals the "
                     u"item's, or appends the item when there is none."},
    // Numbers
    {u"round", u"`round(x)` — the nearest integer, halves away from zero."},
    {u"floor", u"`floor(x)` — the largest integer not above `x`."},
    {u"ceil", u"`ceil(x)` — the smallest integer not below `x`."},
    {u"abs", u"`abs(x)` — distance from zero, sign dropped."},
    {u"toFixed", u"`toFixed(x, digits)` — the number as text with that many digits after the "
                 u"point: `toFixed(3.14159, 2)` → `3.14`."},
    {u"random", u"`random(n)` — a random integer from `0` to `n - 1`; new on every evaluation."},
    {u"lerp", u"`lerp(a, b, t)` — the value between `a` and `b` at `t` (0…1); two colours are "
              u"mixed."},
    {u"clamp", u"`clamp(x, lo, hi)` — `x` kept between `lo` and `hi`."},
    {u"resample", u"`resample(list, n)` — `n` numbers read evenly along the list, in between "
                  u"linearly interpolated (a chart's points)."},
    {u"separators", u"`separators(x, digits?)` — the number with thousands separated by commas: "
                    u"`separators(1234567)` → `1,234,567`."},
    {u"compact", u"`compact(x, digits?)` — the short form of a large number: `compact(1530)` → "
                 u"`1.5k`, with `M` and `B` above."},
    {u"sin", u"`sin(x)` — синус угла `x` в радианах."},
    {u"cos", u"`cos(x)` — косинус угла `x` в радианах."},
    {u"sqrt", u"`sqrt(x)` — квадратный корень из `x`."},
    {u"pow", u"`pow(a, b)` — `a` в степени `b`."},
    {u"atan2", u"`atan2(y, x)` — угол точки `(x, y)` в радианах, от −π до π."},
    {u"rand", u"`rand(seed)` — псевдослучайное число от 0 до 1, одно и то же для одного `seed` "
              u"(узор, который не меняется от кадра к кадру)."},
    // JSON
    {u"jsonEncode", u"`jsonEncode(value)` — the value written as JSON text."},
    {u"jsonDecode", u"`jsonDecode(s)` — the value a JSON text describes; `null` when it does not "
                    u"read."},
    // Conversions
    {u"num", u"`num(x)` — the value as a number (a text is read), `null` when it is none."},
    {u"int", u"`int(x)` — the value as an integer, the fraction dropped."},
    {u"double", u"`double(x)` — the value as a decimal number."},
    {u"string", u"`string(x)` — the value as text."},
    {u"bool", u"`bool(x)` — the value as `true` or `false` (`\"true\"`, non-zero numbers)."},
    // Aggregates
    {u"first", u"`first(list)` — the first element, or `null`."},
    {u"last", u"`last(list)` — the last element, or `null`."},
    {u"sum", u"`sum(list)` — sum of the numeric entries (non-numbers skipped); `0` if empty."},
    {u"min", u"`min(value, …)` — the smallest number of the arguments (lists are looked into)."},
    {u"max", u"`max(value, …)` — the largest number of the arguments (lists are looked into)."},
    {u"avg", u"`avg(list)` — the mean of the numeric entries; `0` if empty."},
    {u"count", u"`count(list)` — the number of elements."},
    {u"fade", u"`fade(color, alpha)` — the colour with its opacity set (0…1): "
              u"`fade($theme.primary, 0.5)`."},
    {u"accumulate", u"`accumulate(list)` — running totals before each element: "
                    u"`accumulate([2, 3, 4])` → `[0, 2, 5]`."},
    // With a callback
    {u"map", u"`map(list, (item){…})` — a new list of the callback's results."},
    {u"filter", u"`filter(list, (item){…})` — the elements for which the callback gives `true`; "
                u"`where` is the same."},
    {u"any", u"`any(list, (item){…})` — `true` when the callback gives `true` for an element."},
    {u"all", u"`all(list, (item){…})` — `true` when the callback gives `true` for every "
             u"element."},
    {u"reduce", u"`reduce(list, init, (acc, item){…})` — folds the list into one value, starting "
                u"from `init`."},
    {u"sortBy", u"`sortBy(list, (item){…})` — the list ordered by the callback's key; equal keys "
                u"keep their order."},
    {u"groupBy", u"`groupBy(list, (item){…})` — a map from each key the callback gives to the "
                 u"list of its elements."},
    {u"sumBy", u"`sumBy(list, (item){…})` — the sum of the callback's numbers."},
    {u"updateWhere", u"`updateWhere(list, (item){test}, (item){…})` — a new list with every "
                     u"element that passes the test replaced by the second callback's result."},
    // Dates
    {u"now", u"`now()` — current time in ms since epoch."},
    {u"today", u"`today()` — the local midnight of today, in ms since epoch."},
    {u"dateKey", u"`dateKey(ts)` — the local day as `YYYY-MM-DD` text."},
    {u"startOfDay", u"`startOfDay(ts)` — the local midnight of that day."},
    {u"startOfWeek", u"`startOfWeek(ts)` — the local midnight of that week's Monday."},
    {u"startOfMonth", u"`startOfMonth(ts)` — the local midnight of the first of that month."},
    {u"addDays", u"`addDays(ts, n)` — the same local time `n` days later (earlier when negative)."},
    {u"daysBetween", u"`daysBetween(a, b)` — the number of days from `a` to `b`."},
    {u"weekday", u"`weekday(ts)` — the day of the week, `1` (Monday) to `7` (Sunday)."},
    {u"parseDate", u"`parseDate(text)` — the ISO-8601 date as ms since epoch, `null` when it does "
                   u"not read."},
    {u"formatDate", u"`formatDate(ts, pattern)` — the date as text: "
                    u"`formatDate(now(), \"dd.MM.yyyy\")`."},
    {u"series", u"`series(list, from, to, (item){day}, (items){value})` — one number per day "
                u"from `from` to `to`: the items keyed to each day go to the second callback (a "
                u"chart's daily totals)."},
    // Actions
    {u"action", u"`action(name, …)` — an action for a handler, run by the host when the handler "
                u"fires."},
};

// Names registered for another row's implementation.
constexpr std::pair<const char16_t*, const char16_t*> kSharedImplementations[] = {
    {u"where", u"filter"},
};

// Gives the one hash from name to text that lookups share. It is complete before the first caller
// sees it and is returned as const, so later calls only read it and iterators into it stay valid.
const QHash<QString, QString>& table()
{
    // A function-local static is initialised once, on the first call, and the language makes
    // concurrent first callers wait until the lambda has finished. Building it in a lambda lets
    // the finished hash itself be const.
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> byName;
        // fromUtf16 gets no length and reads up to the terminating zero, which the literals carry.
        // The call copies the characters, so the hash does not point into the array.
        for (const FunctionDoc& row : kFunctionDocs)
            byName.insert(QString::fromUtf16(row.name), QString::fromUtf16(row.text));
        // Runs after the rows because it copies texts that are already in the hash: "where"
        // receives the text stored under "filter", which therefore still opens with the
        // `filter(…)` call form. The second name of a pair has to match a row, or an earlier pair,
        // exactly; for an unknown one value() gives an empty QString, and the alias would be
        // documented with an empty text instead of causing an error.
        for (const auto& [name, implementation] : kSharedImplementations)
            byName.insert(QString::fromUtf16(name),
                          byName.value(QString::fromUtf16(implementation)));
        return byName;
    }();
    return texts;
}

} // namespace

// Answers with nothing for a name that has no entry, which keeps "not documented" apart from an
// empty text. functionDocText("where") gives the text of filter, and functionDocText("Filter")
// gives nothing because of the capital letter.
std::optional<QString> functionDocText(const QString& name)
{
    // Searching with constFind instead of value() is what tells a missing name from a present one.
    // Comparing the result with constEnd() from a second table() call is valid because both calls
    // return the same object.
    const auto found = table().constFind(name);
    if (found == table().constEnd())
        return std::nullopt;
    return *found;
}

// Builds a new list on each call from the arrays, not from the hash, since QHash keeps no defined
// order. The result begins with "print", follows the rows down to "action" and ends with "where".
QStringList documentedFunctionNames()
{
    QStringList names;
    for (const FunctionDoc& row : kFunctionDocs)
        names.append(QString::fromUtf16(row.name));
    // Aliases come after the rows, in the order of their pairs, not beside the function whose text
    // they share. Leaving this loop out would hide names for which functionDocText does have a
    // text.
    for (const auto& [name, implementation] : kSharedImplementations)
        names.append(QString::fromUtf16(name));
    return names;
}

} // namespace quorl
