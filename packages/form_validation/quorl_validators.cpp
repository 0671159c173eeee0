/*
 * Checks the text of a form field against named rules and returns the message of the first rule
 * that fails, or nothing. One catalogue ties a rule's name to its check function, default message
 * and the JavaScript expression for the same test. validateFieldValue walks a field's rules, deals
 * with blank values, fetches the other fields when a rule needs them and calls the check. A
 * failing check looks itself up in the catalogue by name to find its message. prepareFieldRule may
 * run beforehand, so that a pattern is compiled once and not at every validation.
 */
#include "form_validation/quorl_validators.h"

#include "base/number_text.h"
#include "base/value_text.h"

#include <QRegularExpression>

#include <cmath>

namespace quorl {

namespace {

// From here on a missing value and an empty one are the same to the checks.
QString textOf(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

bool isBlank(const std::optional<QString>& value)
{
    return !value || value->trimmed().isEmpty();
}

// An argument as text: a text as it is, any other value by its printed form, none as empty.
QString argumentText(const ValueList& arguments, std::size_t index)
{
    if (index >= arguments.size() || arguments[index].isNull())
        return {};
    const Value& argument = arguments[index];
    return argument.isString() ? argument.toString() : valueToText(argument);
}

// A limit argument: a number, or a text that reads as one.
std::optional<double> numberArgument(const ValueList& arguments)
{
    // Reads the first argument and ignores the rest. With no usable number the limit rules fail
    // whatever the value is, because they require a limit before they compare.
    if (arguments.empty())
        return std::nullopt;
    const Value& argument = arguments.front();
    if (argument.isNumber())
        return argument.toNumber();
    if (argument.isString())
        return parseDouble(argument.toString());
    return std::nullopt;
}

// The trimmed value as a finite number.
std::optional<double> numberValue(const std::optional<QString>& value)
{
    // Text that parses to an infinity or to NaN counts as no number, so it cannot satisfy max or
    // min.
    const std::optional<double> number = parseDouble(textOf(value).trimmed());
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

qsizetype codePointCount(const std::optional<QString>& value)
{
    // QString::size() counts UTF-16 units, so a character outside the basic plane would count as
    // two. UCS-4 counts it as one, as the spread in the catalogue's browser expression does.
    return textOf(value).toUcs4().size();
}

const QRegularExpression& emailPattern()
{
    // \s must match every Unicode space, as the browser's pattern does.
    static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@.]+(\\.[^\\s@.]+)+$"_qs,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& numericPattern()
{
    // Digits are needed on at least one side of the point: "5." and ".5" match, while "." and
    // "1e5" do not.
    static const QRegularExpression pattern(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_qs);
    return pattern;
}

const QRegularExpression& phonePattern()
{
    static const QRegularExpression pattern(u"^\\+?[\\d\\s\\-()]{7,}$"_qs);
    return pattern;
}

const QRegularExpression& urlPattern()
{
    static const QRegularExpression pattern(u"^https?://[^\\s.]+(\\.[^\\s.]+)+"_qs,
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Declared ahead because the checks need the catalogue for their messages, while the catalogue
// needs the checks as its entries.
const QuorlValidator& validatorNamed(QStringView name);

// The rule's message when `passes` is false.
std::optional<QString> unless(bool passes, QStringView name, const ValueList& arguments)
{
    if (passes)
        return std::nullopt;
    return validatorMessage(validatorNamed(name), arguments);
}

// ---- The checks

std::optional<QString> checkEmail(const std::optional<QString>& value, const ValueList& arguments,
                                  const QuorlFormValues&)
{
    // The value is matched untrimmed, unlike in the numeric, phone and url checks, so a space at
    // either end makes it fail.
    return unless(emailPattern().match(textOf(value)).hasMatch(), u"email", arguments);
}

std::optional<QString> checkIsEmpty(const std::optional<QString>& value, const ValueList& arguments,
                                    const QuorlFormValues&)
{
    // The name says what is refused: the rule passes when the value is not blank.
    return unless(!isBlank(value), u"isEmpty", arguments);
}

std::optional<QString> checkMatch(const std::optional<QString>& value, const ValueList& arguments,
                                  const QuorlFormValues& form)
{
    const QString field = argumentText(arguments, 0);
    const auto other = form.constFind(field);
    // Starts as failed, so an empty field name or one the form does not hold reports the message.
    bool passes = false;
    if (!field.isEmpty() && other != form.constEnd()) {
        // A null field compares as empty text, which matches how textOf treats a missing value.
        // Nothing is trimmed: "a" and "a " differ.
        const QString otherText = other->isNull()     ? QString()
                                  : other->isString() ? other->toString()
                                                      : valueToText(*other);
        passes = otherText == textOf(value);
    }
    return unless(passes, u"match", arguments);
}

std::optional<QString> checkMax(const std::optional<QString>& value, const ValueList& arguments,
                                const QuorlFormValues&)
{
    const auto number = numberValue(value);
    const auto limit = numberArgument(arguments);
    // The limit itself passes: 5 is accepted for a maximum of 5. A value that is not a number
    // fails, as does a limit that is not one.
    return unless(number && limit && *number <= *limit, u"max", arguments);
}

std::optional<QString> checkMin(const std::optional<QString>& value, const ValueList& arguments,
                                const QuorlFormValues&)
{
    const auto number = numberValue(value);
    const auto limit = numberArgument(arguments);
    return unless(number && limit && *number >= *limit, u"min", arguments);
}

std::optional<QString> checkMaxLength(const std::optional<QString>& value,
                                      const ValueList& arguments, const QuorlFormValues&)
{
    const auto limit = numberArgument(arguments);
    // The count is compared as a double so that the limit is not cut to an integer: 2.5 allows two
    // characters but not three. Blanks at the ends count.
    return unless(limit && double(codePointCount(value)) <= *limit, u"maxLength", arguments);
}

std::optional<QString> checkMinLength(const std::optional<QString>& value,
                                      const ValueList& arguments, const QuorlFormValues&)
{
    const auto limit = numberArgument(arguments);
    return unless(limit && double(codePointCount(value)) >= *limit, u"minLength", arguments);
}

std::optional<QString> checkNumeric(const std::optional<QString>& value, const ValueList& arguments,
                                    const QuorlFormValues&)
{
    return unless(numericPattern().match(textOf(value).trimmed()).hasMatch(), u"numeric",
                  arguments);
}

std::optional<QString> checkCompiledPattern(const QRegularExpression& pattern,
                                            const std::optional<QString>& value,
                                            const ValueList& arguments)
{
    // An empty expression would match any value and let the rule pass unnoticed, so it is handled
    // as a failure first.
    if (pattern.pattern().isEmpty())
        return validatorMessage(validatorNamed(u"pattern"), arguments);
    // This text takes the place of the rule's own message, even a custom one, because the fault
    // lies in the pattern and not in the value.
    if (!pattern.isValid())
        return u"Invalid pattern: "_qs + pattern.pattern();
    // The author's expression backtracks in the editor's own process: the value it runs on is
    // capped first, and past the cap the rule fails with a message that says why.
    const QString text = textOf(value);
    // The length is in UTF-16 units here, not code points as in the length rules; a value exactly
    // at the cap is still matched.
    if (text.size() > kPatternInputMaxLength)
        return u"Value is too long to check against the pattern (at most %1 characters)"_qs.arg(
            kPatternInputMaxLength);
    const QRegularExpressionMatch match = pattern.match(text);
    return unless(match.hasMatch(), u"pattern", arguments);
}

std::optional<QString> checkPattern(const std::optional<QString>& value, const ValueList& arguments,
                                    const QuorlFormValues&)
{
    // Used for a rule that was not prepared, and compiles at every call. Prepared rules reach the
    // same checkCompiledPattern directly, so both ways give the same result.
    return checkCompiledPattern(compileAuthorPattern(argumentText(arguments, 0)), value, arguments);
}

std::optional<QString> checkPhone(const std::optional<QString>& value, const ValueList& arguments,
                                  const QuorlFormValues&)
{
    const QString trimmed = textOf(value).trimmed();
    // The pattern counts punctuation towards its seven characters, so digits are counted apart.
    // "(12) 34-56" has ten characters and matches, but its six digits fail the rule.
    qsizetype digits = 0;
    for (QChar c : textOf(value)) {
        if (c >= u'0' && c <= u'9')
            ++digits;
    }
    return unless(phonePattern().match(trimmed).hasMatch() && digits >= 7, u"phone", arguments);
}

std::optional<QString> checkUrl(const std::optional<QString>& value, const ValueList& arguments,
                                const QuorlFormValues&)
{
    return unless(urlPattern().match(textOf(value).trimmed()).hasMatch(), u"url", arguments);
}

// The order here is the order in which names are listed to the user. A rule's name is repeated in
// its check function, and "pattern" and "match" also in prepareFieldRule and validateFieldValue,
// so a rename must reach all of them. The check and its JavaScript expression have to change
// together, or the two sides will judge a value differently.
std::vector<QuorlValidator> makeCatalogue()
{
    return {
        {u"email"_qs, 0, 0, u"Enter a valid email address"_qs,
         u"An address with a name, an `@` and a dotted domain. Deliberately loose: the only way "
         "to truly validate an address is to send to it, and a strict pattern refuses real "
         "addresses. Non-ASCII names and domains pass."_qs,
         true, checkEmail, u"/^[^\\s@]+@[^\\s@.]+(\\.[^\\s@.]+)+$/u.test(v)"_qs},
        {u"isEmpty"_qs, 0, 0, u"This field is required"_qs,
         u"The value must not be blank. The ONLY rule a blank value fails \u2014 every other "
         "rule lets it through, so that an optional field can be left empty without reporting a "
         "bad format. Whitespace alone counts as blank."_qs,
         false, checkIsEmpty, u"v != null && String(v).trim() !== ''"_qs},
        {u"match"_qs, 1, 1, u"The values do not match"_qs,
         u"Equal to another field of the same form, named by the argument: "
         "`#match password 'Passwords differ'`. A field name that does not exist fails rather "
         "than passes \u2014 a confirmation checked against nothing is worse than no "
         "confirmation."_qs,
         false, checkMatch, u"(a[0] in f) && String(f[a[0]] ?? '') === String(v ?? '')"_qs},
        {u"max"_qs, 1, 1, u"Value is too large"_qs,
         u"The number is at most the argument. A value that is not a number fails."_qs, true,
         checkMax, u"!isNaN(parseFloat(v)) && isFinite(v) && parseFloat(v) <= Number(a[0])"_qs},
        {u"maxLength"_qs, 1, 1, u"Value is too long"_qs,
         u"At most N characters. Counts characters, not bytes."_qs, true, checkMaxLength,
         u"[...String(v)].length <= Number(a[0])"_qs},
        {u"min"_qs, 1, 1, u"Value is too small"_qs,
         u"The number is at least the argument. A value that is not a number fails."_qs, true,
         checkMin, u"!isNaN(parseFloat(v)) && isFinite(v) && parseFloat(v) >= Number(a[0])"_qs},
        {u"minLength"_qs, 1, 1, u"Value is too short"_qs,
         u"At least N characters. Counts characters, not bytes."_qs, true, checkMinLength,
         u"[...String(v)].length >= Number(a[0])"_qs},
        {u"numeric"_qs, 0, 0, u"Enter a number"_qs,
         u"Parses as a number. A decimal comma does NOT pass \u2014 it is how people write a "
         "number, not how one is parsed, and accepting it here would mean the app and the site "
         "disagree about what `3,5` is."_qs,
         true, checkNumeric, u"/^[+-]?(\\d+\\.?\\d*|\\.\\d+)$/.test(String(v).trim())"_qs},
        {u"pattern"_qs, 1, 1, u"Wrong format"_qs,
         u"Matches the regular expression given as the argument: "
         "`#pattern '^[A-Z]{2}-\\d{2}$' '\u2026'`. Anchor it yourself \u2014 an unanchored "
         "pattern matches anywhere in the value. The same pattern runs in the application's and "
         "in the browser's regular-expression engines, so keep to the syntax both accept."_qs,
         true, checkPattern, u"new RegExp(a[0], 'u').test(String(v))"_qs},
        {u"phone"_qs, 0, 0, u"Enter a valid phone number"_qs,
         u"Digits with the punctuation people actually type \u2014 spaces, dashes, brackets, a "
         "leading `+`. At least seven digits. Numbering plans differ by country, so this checks "
         "shape, not existence."_qs,
         true, checkPhone,
         u"/^\\+?[\\d\\s\\-()]{7,}$/.test(String(v).trim()) && (String(v).match(/\\d/g) || "
         "[]).length >= 7"_qs},
        {u"url"_qs, 0, 0, u"Enter a valid link"_qs,
         u"An `http://` or `https://` address. Only those two schemes: a field that accepted "
         "`javascript:` would hand an author a way to put a script where a link is expected."_qs,
         true, checkUrl, u"/^https?:\\/\\/[^\\s.]+(\\.[^\\s.]+)+/i.test(String(v).trim())"_qs},
    };
}

const QuorlValidator& validatorNamed(QStringView name)
{
    // The name must be one from the catalogue, because the result is dereferenced at once.
    return *findValidator(name);
}

} // namespace

const std::vector<QuorlValidator>& quorlValidators()
{
    // Built at the first call and not changed afterwards, so pointers from findValidator stay
    // valid while the program runs.
    static const std::vector<QuorlValidator> catalogue = makeCatalogue();
    return catalogue;
}

const QStringList& validatorNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const QuorlValidator& validator : quorlValidators())
            list.append(validator.name);
        return list;
    }();
    return names;
}

const QuorlValidator* findValidator(QStringView name)
{
    // Names are compared with case: "isEmpty" is found, "isempty" gives null.
    for (const QuorlValidator& validator : quorlValidators()) {
        if (validator.name == name)
            return &validator;
    }
    return nullptr;
}

QString validatorMessage(const QuorlValidator& validator, const ValueList& arguments)
{
    // The custom message follows the rule's own arguments. For `#match password 'Passwords
    // differ'` the index is 1, which picks the second argument; for email it is 0. A missing,
    // empty or non-text argument falls back to the default.
    const auto index = std::size_t(validator.messageIndex);
    if (index < arguments.size() && arguments[index].isString() &&
        !arguments[index].toString().isEmpty())
        return arguments[index].toString();
    return validator.defaultMessage;
}

QRegularExpression compileAuthorPattern(const QString& source)
{
    // No Unicode properties: \d matches the ASCII digits only, as the browser's does.
    QRegularExpression pattern(source);
    // Compiles now instead of at the first match. An invalid expression is still returned, and the
    // caller learns of it through isValid().
    pattern.optimize();
    return pattern;
}

void prepareFieldRule(QuorlFieldRule& rule)
{
    // The stored pattern is preferred over the arguments later, so this must run again when the
    // rule's arguments change.
    if (rule.validator && rule.validator->name == u"pattern")
        rule.pattern = compileAuthorPattern(argumentText(rule.args, 0));
}

std::optional<QString> validateFieldValue(const QuorlFieldValidators& validators,
                                          const std::optional<QString>& value,
                                          const std::function<QuorlFormValues()>& formValues)
{
    // An unknown name is reported before any rule runs, even for a blank value, and the first one
    // found is named.
    if (!validators.unknown.isEmpty())
        return u"No such validator: \"%1\". Available: %2."_qs.arg(validators.unknown.front(),
                                                                   validatorNames().join(u", "_qs));
    // Filled when the first match rule is reached and reused for later ones, so the form is
    // collected at most once per call, and not at all without such a rule.
    std::optional<QuorlFormValues> form;
    for (const QuorlFieldRule& rule : validators.rules) {
        if (!rule.validator)
            continue;
        // This is what lets an optional field stay empty: minLength, for example, is not run on a
        // blank value. isEmpty and match carry false in the catalogue and do run.
        if (rule.validator->blankPasses && isBlank(value))
            continue;
        if (!form && rule.validator->name == u"match")
            form = formValues ? formValues() : QuorlFormValues();
        const std::optional<QString> message =
            rule.pattern
                ? checkCompiledPattern(*rule.pattern, value, rule.args)
                : rule.validator->check(value, rule.args, form ? *form : QuorlFormValues());
        // The rules' order decides which message is shown, since the first failure ends the walk.
        if (message)
            return message;
    }
    return std::nullopt;
}

} // namespace quorl
