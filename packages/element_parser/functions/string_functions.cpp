/*
 * Evaluates the text calls of expressions and puts them in the function table. Each handler
 * receives one map holding the positional arguments under integer keys and the named ones under
 * text keys, plus the function name it uses in its reports. An argument that cannot be read makes
 * the handler return an empty Value, while a failed Result leaves early through TRY_ASSIGN.
 * Handlers that can grow their input measure before they build: replace and split compare a count
 * with QuorlLimits, and padding asks _padFits. No state is kept between calls here;
 * registerStringFunctions is the single way in from outside.
 */
#include "element_parser/functions/string_functions.h"

#include "base/number_text.h"
#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "common/app_logger.h"
#include "common/transliteration.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/functions/builtin_function.h"
#include "element_parser/functions/function_arguments.h"

#include <algorithm>

namespace quorl {

namespace {

using Type = QuorlArgType;

// ---- print, plural, pick

Result<Value> printCall(const ValueMap& args, const QString&)
{
    QStringList parts;
    for (const auto& [key, value] : args) {
        // Positional arguments have integer keys, so a named argument is left out of the printed
        // line.
        if (!key.isInt())
            continue;
        // An empty optional means the text form is over the limit; a short marker with the limit
        // then takes its place, so the line is still logged.
        std::optional<QString> text = QuorlResultLimit::textOf(value);
        parts.append(text ? *text
                          : QStringLiteral("<longer than ") +
                                intToText(QuorlLimits::current().maxResultChars) +
                                QStringLiteral(" characters>"));
    }
    LogFacade(QStringLiteral("print")).debug(parts.join(u' '));
    return Value();
}

// A count or index as plural and pick read it: an integer, a truncated double, or a text read as an
// integer literal (`unreadText` when it does not read). Other values read as nothing.
Result<std::optional<std::int64_t>> readLooseInt(const Value& value, const QString& functionName,
                                                 std::optional<std::int64_t> unreadText)
{
    if (value.isInt())
        return std::optional<std::int64_t>(value.toInt());
    if (value.isDouble()) {
        // A double that truncateArgument refuses fails the whole call rather than reading as
        // nothing.
        TRY_ASSIGN(truncated, truncateArgument(value.toDouble(), functionName));
        return std::optional<std::int64_t>(truncated);
    }
    if (value.isString()) {
        std::optional<std::int64_t> parsed = parseInteger(value.toString());
        // The caller decides what unreadable text means: plural passes 0 and so treats 'abc' as a
        // count of zero, while pick passes nothing and so picks nothing.
        return parsed ? parsed : unreadText;
    }
    // Booleans, lists, maps and null end here, and both callers turn this into an empty result.
    return std::optional<std::int64_t>();
}

// The one rule set that serves every supported language; "other" is never chosen by count.
QString pluralCategory(std::int64_t count)
{
    // The magnitude of the smallest integer does not fit; its last digits are those of its
    // negation, so reading the remainders of the negative value is enough.
    const std::int64_t mod10 = count < 0 ? -(count % 10) : count % 10;
    const std::int64_t mod100 = count < 0 ? -(count % 100) : count % 100;
    // The last two digits veto the last one: 21 gives "one" but 11 does not, and 22 gives "few"
    // while 12 to 14 fall through to "many". Negative counts behave like their magnitude, so -21
    // is also "one".
    if (mod10 == 1 && mod100 != 11)
        return QStringLiteral("one");
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        return QStringLiteral("few");
    return QStringLiteral("many");
}

// Picks a form in a fixed order: an exact "zero" or "two" form, then the form of the count's
// category, then "other". With forms one, few and many, a count of 2 gives few; adding a two form
// makes that one win.
Result<Value> pluralCall(const ValueMap& args, const QString& name)
{
    const Value* countArgument = positionalArgument(args, 0);
    if (!countArgument)
        return Value();
    TRY_ASSIGN(count, readLooseInt(*countArgument, name, 0));
    if (!count)
        return Value();
    // The exact forms are returned as soon as they are present, even when they hold null; only the
    // category form below falls back on null.
    if (const Value* zero = namedArgument(args, u"zero"_qs); *count == 0 && zero)
        return *zero;
    if (const Value* two = namedArgument(args, u"two"_qs); *count == 2 && two)
        return *two;
    const Value* chosen = namedArgument(args, pluralCategory(*count));
    if (chosen && !chosen->isNull())
        return *chosen;
    // Reached when the category form is absent or null, so "other" serves as the default for
    // incomplete sets of forms.
    return args.value(Value(u"other"_qs));
}

// Options follow the index in the same positional numbering, so option n sits at position n + 1:
// pick(1, 'a', 'b') reads position 2 and gives 'b'.
Result<Value> pickCall(const ValueMap& args, const QString& name)
{
    const Value* indexArgument = positionalArgument(args, 0);
    if (!indexArgument)
        return Value();
    TRY_ASSIGN(index, readLooseInt(*indexArgument, name, std::nullopt));
    // The largest integer is refused because adding 1 to it below would overflow. Negative indexes
    // are refused too, since -1 would otherwise read position 0, the index itself.
    if (!index || *index < 0 || *index == std::numeric_limits<std::int64_t>::max())
        return Value();
    return args.value(Value(*index + 1));
}

// ---- Case and tests on text

enum class TextCase { Lower, Upper };

// The case is a template argument so that both directions share one body and still fit the plain
// function pointer the table rows take.
template <TextCase toCase> Result<Value> caseCall(const ValueMap& args, const QString& name)
{
    std::optional<QString> s = _asString(args, 0, name);
    if (!s)
        return Value();
    // QString's case mapping is Unicode's and ignores the locale.
    return Value(toCase == TextCase::Lower ? s->toLower() : s->toUpper());
}

enum class TextEnd { Start, Finish };

template <TextEnd end> Result<Value> affixCall(const ValueMap& args, const QString& name)
{
    // Both are read first so that each files its own report.
    std::optional<QString> s = _asString(args, 0, name);
    std::optional<QString> affix = _asString(args, 1, name);
    if (!s || !affix)
        return Value();
    return Value(end == TextEnd::Start ? s->startsWith(*affix) : s->endsWith(*affix));
}

// Dispatches on the collection's type: text looks for the item's text form, a list compares whole
// items, and a map looks among its keys, not its values. Any other collection gives false without
// a report.
Result<Value> containsCall(const ValueMap& args, const QString&)
{
    Value collection = args.value(Value(0));
    Value item = args.value(Value(1));
    if (collection.isString()) {
        // Without this test null would go on to textOf and be searched for as text.
        if (item.isNull())
            return Value(false);
        // An item whose text form is over the limit has no text to search for and counts as not
        // contained.
        std::optional<QString> text = QuorlResultLimit::textOf(item);
        return Value(text && collection.toString().contains(*text));
    }
    if (collection.isList()) {
        const ValueList& list = *collection.toList();
        return Value(std::find(list.begin(), list.end(), item) != list.end());
    }
    if (collection.isMap())
        return Value(collection.toMap()->contains(item));
    return Value(false);
}

// ---- Cutting, measuring and rewriting text

// Files a clamped bound of substring.
void reportSubstringClamp(const QString& name, const QString& text)
{
    QuorlExpressionContext::reportArgumentDegraded(name, text);
}

// Cuts from start up to but not including end, both counted in code units. Bounds outside the text
// are reported and moved to the nearest valid place instead of failing the call:
// substring('hello', -2, 9) files two reports and gives 'hello'.
Result<Value> substringCall(const ValueMap& args, const QString& name)
{
    std::optional<QString> s = _asString(args, 0, name);
    if (!s)
        return Value();
    TRY_ASSIGN(start, _asInt(args, 1, name));
    if (!start)
        return Value();
    const std::int64_t length = s->size();
    if (*start < 0 || *start > length) {
        reportSubstringClamp(name, QStringLiteral("start ") + intToText(*start) +
                                       QStringLiteral(" is outside \"") + *s +
                                       QStringLiteral("\" (0..") + intToText(length) +
                                       QStringLiteral(") — clamped"));
        // Start has to be settled before end is looked at, because it is the lower bound for end.
        start = std::clamp<std::int64_t>(*start, 0, length);
    }
    std::int64_t end = length;
    // Only an end that was passed is read; one that is passed but unreadable gives nothing instead
    // of defaulting to the length.
    if (positionalArgument(args, 2)) {
        TRY_ASSIGN(endArgument, _asInt(args, 2, name));
        if (!endArgument)
            return Value();
        end = *endArgument;
        if (end < *start || end > length) {
            reportSubstringClamp(name, QStringLiteral("end ") + intToText(end) +
                                           QStringLiteral(" is outside ") + intToText(*start) +
                                           QStringLiteral("..") + intToText(length) +
                                           QStringLiteral(" — clamped"));
            // An end before start becomes start, so substring('hello', 4, 2) gives an empty text
            // and the length passed to mid is never negative.
            end = std::clamp<std::int64_t>(end, *start, length);
        }
    }
    return Value(s->mid(*start, end - *start));
}

// Each listed space fits in one UTF-16 unit, so testing single units is enough and half of a
// surrogate pair never matches. U+200B lies just past the 0x2000 to 0x200A range and is kept.
bool isTrimmedSpace(char16_t unit)
{
    return (unit >= 9 && unit <= 13) || unit == 32 || unit == 0x85 || unit == 0xA0 ||
           unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 ||
           unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000 || unit == 0xFEFF;
}

Result<Value> trimCall(const ValueMap& args, const QString& name)
{
    std::optional<QString> s = _asString(args, 0, name);
    if (!s)
        return Value();
    // Its own set rather than QString::trimmed, which also drops other Unicode spaces and
    // keeps U+FEFF; the web client trims the same set.
    qsizetype begin = 0;
    qsizetype end = s->size();
    while (begin < end && isTrimmedSpace(s->at(begin).unicode()))
        ++begin;
    // The bound is begin, not 0: for a text made only of spaces the first loop has already reached
    // the end, and the result is empty.
    while (end > begin && isTrimmedSpace(s->at(end - 1).unicode()))
        --end;
    return Value(s->mid(begin, end - begin));
}

// Counts list items, map entries or UTF-16 code units, so a character outside the basic plane such
// as an emoji counts as 2. Null has length 0 and files no report.
Result<Value> lengthCall(const ValueMap& args, const QString& name)
{
    Value value = args.value(Value(0));
    if (value.isList())
        return Value(std::int64_t(value.toList()->size()));
    if (value.isMap())
        return Value(std::int64_t(value.toMap()->size()));
    if (value.isNull())
        return Value(0);
    // The text reader answers texts and reports everything else.
    std::optional<QString> s = _asString(args, 0, name);
    return s ? Value(std::int64_t(s->size())) : Value();
}

// Non-overlapping matches scanned left to right; an empty pattern matches before every code
// unit and at the end.
std::int64_t occurrences(const QString& s, const QString& from)
{
    // The empty pattern needs its own answer, since the loop below would not move forward by a
    // match of size 0. For 'abc' it is 4: three units and the end.
    if (from.isEmpty())
        return s.size() + 1;
    std::int64_t count = 0;
    // Resuming after the whole match keeps matches from overlapping: 'aa' is found once in 'aaa'.
    // replaced steps the same way, and the size check in replaceCall depends on the two agreeing.
    for (qsizetype at = s.indexOf(from); at >= 0; at = s.indexOf(from, at + from.size()))
        ++count;
    return count;
}

// Copies the stretches between matches and puts the new text in place of each match. Inserted text
// is never searched again, so replacing 'a' with 'aa' ends. An empty pattern turns 'ab' with '-'
// into '-a-b-'.
QString replaced(const QString& s, const QString& from, const QString& to)
{
    QString result;
    if (from.isEmpty()) {
        for (QChar unit : s)
            result.append(to).append(unit);
        return result.append(to);
    }
    qsizetype copied = 0;
    for (qsizetype at = s.indexOf(from); at >= 0; at = s.indexOf(from, copied)) {
        result.append(QStringView(s).mid(copied, at - copied)).append(to);
        copied = at + from.size();
    }
    return result.append(QStringView(s).mid(copied));
}

Result<Value> replaceCall(const ValueMap& args, const QString& name)
{
    // All three are read before any is tested, so that each unreadable argument can file its own
    // report.
    std::optional<QString> s = _asString(args, 0, name);
    std::optional<QString> from = _asString(args, 1, name);
    std::optional<QString> to = _asString(args, 2, name);
    if (!s || !from || !to)
        return Value();
    // Only a longer replacement can make the text grow, so the matches are counted just in that
    // case.
    if (to->size() > from->size()) {
        // Growth per match times matches plus the old size: for 'a,b,c' with ',' replaced by '--'
        // that is 1 * 2 + 5 = 7, the size of 'a--b--c'.
        const std::int64_t size =
            std::int64_t(to->size() - from->size()) * occurrences(*s, *from) + s->size();
        if (size > QuorlLimits::current().maxResultChars) {
            QuorlExpressionContext::reportArgumentDegraded(name, QuorlResultLimit::refusal(size));
            return Value();
        }
    }
    return Value(replaced(*s, *from, *to));
}

Result<Value> slugifyCall(const ValueMap& args, const QString& name)
{
    std::optional<QString> s = _asString(args, 0, name);
    if (!s)
        return Value();
    QString slug = transliterateToSlug(*s);
    // A maximum that is not a number is ignored, as the web client ignores it.
    Value maxLength = args.value(Value(1));
    if (maxLength.isNumber()) {
        std::int64_t n = maxLength.isInt() ? maxLength.toInt() : 0;
        if (maxLength.isDouble()) {
            TRY_ASSIGN(truncated, truncateArgument(maxLength.toDouble(), name));
            n = truncated;
        }
        // Zero and negative maximums leave the slug whole, and so does one that is not below its
        // length; cutSlug runs only when there is something to cut.
        if (n > 0 && n < slug.size())
            slug = cutSlug(slug, n);
    }
    return Value(slug);
}

// Keeps empty pieces, so 'a,,b' split at ',' gives three items. An empty separator cuts the text
// into single code units, which gives an empty list for an empty text.
Result<Value> splitCall(const ValueMap& args, const QString& name)
{
    std::optional<QString> s = _asString(args, 0, name);
    std::optional<QString> separator = _asString(args, 1, name);
    if (!s || !separator)
        return Value();
    // Counted before anything is built: a list over the item limit is refused, not cut short.
    std::int64_t count = s->size();
    if (!separator->isEmpty()) {
        // There is one more piece than there are separators: 'a,b,c' has two commas and gives 3.
        // With an empty separator the count stays at the number of code units.
        count = 1;
        for (qsizetype at = s->indexOf(*separator); at >= 0;
             at = s->indexOf(*separator, at + separator->size()))
            ++count;
    }
    if (count > QuorlLimits::current().maxResultItems) {
        QuorlExpressionContext::reportArgumentDegraded(name, QuorlResultLimit::listRefusal(count));
        return Value();
    }
    ValueList pieces;
    if (separator->isEmpty()) {
        // Single code units; QString::split would add empty pieces at both ends.
        pieces.reserve(std::size_t(s->size()));
        for (QChar unit : *s)
            pieces.emplace_back(QString(unit));
    } else {
        for (const QString& piece : s->split(*separator, Qt::KeepEmptyParts))
            pieces.emplace_back(piece);
    }
    return Value::list(std::move(pieces));
}

enum class PadSide { Left, Right };

// Adds the pad text once for each unit missing up to width, so the result reaches width exactly
// only for a pad of one unit: padLeft('7', 3, '0') gives '007', but with 'ab' it gives 'abab7'.
template <PadSide side> Result<Value> padCall(const ValueMap& args, const QString& name)
{
    std::optional<QString> s = _asString(args, 0, name);
    if (!s)
        return Value();
    TRY_ASSIGN(width, _asInt(args, 1, name));
    if (!width)
        return Value();
    QString pad = QStringLiteral(" ");
    if (positionalArgument(args, 2)) {
        std::optional<QString> given = _asString(args, 2, name);
        if (!given)
            return Value();
        pad = *given;
    }
    // Has to run before the padding is built, as the width comes from the expression and may be
    // huge. It receives the pad text as well because that multiplies the size.
    if (!_padFits(name, *s, *width, pad))
        return Value();
    // This return also keeps the repeat count below positive.
    if (*width <= s->size() || pad.isEmpty())
        return Value(*s);
    // The whole pad text goes in once per missing unit, whatever its length.
    QString padding = pad.repeated(*width - s->size());
    return Value(side == PadSide::Left ? padding + *s : *s + padding);
}

// Only null, texts, lists and maps can be empty. Numbers and booleans, including 0 and false, are
// reported and read as not empty.
Result<Value> isEmptyCall(const ValueMap& args, const QString& name)
{
    Value value = args.value(Value(0));
    switch (value.type()) {
    case Value::Type::Null:
        return Value(true);
    case Value::Type::String:
        return Value(value.toString().isEmpty());
    case Value::Type::List:
        return Value(value.toList()->empty());
    case Value::Type::Map:
        return Value(value.toMap()->empty());
    default:
        QuorlExpressionContext::reportArgumentDegraded(
            name, typeDisplayName(value) + QStringLiteral(" has no length — read as not empty"));
        return Value(false);
    }
}

} // namespace

// Row order is the order in which the names join the table, and the registration test expects
// print to open it. A signature gives the least and greatest number of arguments, their names and,
// where given, their types.
void registerStringFunctions()
{
    // Shared by lowerCase, upperCase and trim, which take one text each.
    const QuorlFnSignature text = fixedSignature(1, 1, {u"s"_qs}, {Type::string});
    // Shared by both padding functions; the third argument may be left out, and padCall then pads
    // with a space.
    const QuorlFnSignature padding = fixedSignature(2, 3, {u"s"_qs, u"width"_qs, u"pad"_qs},
                                                    {Type::string, Type::number, Type::string});
    registerFunctionRows({
        {u"print"_qs, fixedSignature(1, 1, {u"value"_qs}), printCall},
        {u"plural"_qs, fixedSignature(1, 1, {u"count"_qs}, {Type::number}), pluralCall},
        {u"pick"_qs, variadic(fixedSignature(2, 2, {u"index"_qs, u"option"_qs}, {Type::number})),
         pickCall},
        {u"lowerCase"_qs, text, caseCall<TextCase::Lower>},
        {u"upperCase"_qs, text, caseCall<TextCase::Upper>},
        {u"startsWith"_qs,
         fixedSignature(2, 2, {u"s"_qs, u"prefix"_qs}, {Type::string, Type::string}),
         affixCall<TextEnd::Start>},
        {u"endsWith"_qs,
         fixedSignature(2, 2, {u"s"_qs, u"suffix"_qs}, {Type::string, Type::string}),
         affixCall<TextEnd::Finish>},
        {u"contains"_qs, fixedSignature(2, 2, {u"collection"_qs, u"item"_qs}), containsCall},
        {u"substring"_qs,
         fixedSignature(2, 3, {u"s"_qs, u"start"_qs, u"end"_qs},
                        {Type::string, Type::number, Type::number}),
         substringCall},
        {u"trim"_qs, text, trimCall},
        {u"length"_qs, fixedSignature(1, 1, {u"value"_qs}), lengthCall},
        {u"replace"_qs,
         fixedSignature(3, 3, {u"s"_qs, u"from"_qs, u"to"_qs},
                        {Type::string, Type::string, Type::string}),
         replaceCall},
        {u"slugify"_qs,
         fixedSignature(1, 2, {u"s"_qs, u"maxLength"_qs}, {Type::string, Type::number}),
         slugifyCall},
        {u"split"_qs,
         fixedSignature(2, 2, {u"s"_qs, u"separator"_qs}, {Type::string, Type::string}), splitCall},
        {u"padLeft"_qs, padding, padCall<PadSide::Left>},
        {u"padRight"_qs, padding, padCall<PadSide::Right>},
        {u"isEmpty"_qs, fixedSignature(1, 1, {u"value"_qs}), isEmptyCall},
    });
}

} // namespace quorl
