#pragma once

// The catalogue of built-in form validators, shared by the renderer (which runs each rule's
// check) and the web compiler (which writes each rule's browser test). Eleven rules in a fixed
// order: "email", "isEmpty", "match", "max", "maxLength", "min", "minLength", "numeric",
// "pattern", "phone", "url".
//
// A rule takes its own arguments (none, or one: a field name, a limit or a pattern) and, after
// them, an optional custom message that replaces the default one when it is a non-empty text.
// A rule that lets blanks pass is not run on a value that is none or white space only, so an
// optional field may stay empty; only "isEmpty" and "match" run on blank values.
//
// Immutable constants; the checks keep no state and may run on any thread.

#include "base/value.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// The values of a form's fields by field name (what "match" compares against).
using QuorlFormValues = QHash<QString, Value>;

struct QuorlValidator {
    // The check: the field's value (none when the field has none), the rule's arguments as
    // written, and the form's values; a message when the value fails, else nothing.
    using Check = std::optional<QString> (*)(const std::optional<QString>& value,
                                             const ValueList& arguments,
                                             const QuorlFormValues& form);

    QString name;
    // How many arguments come before the optional custom message (also its position).
    int argumentCount = 0;
    int messageIndex = 0;
    QString defaultMessage;
    QString description;
    bool blankPasses = true;
    Check check = nullptr;
    // The same check in browser script over v (the value), a (the arguments) and f (the form's
    // values); true when the value passes.
    QString webTest;
};

// The catalogue, in its fixed order.
[[nodiscard]] const std::vector<QuorlValidator>& quorlValidators();
// The names of the catalogue, in order.
[[nodiscard]] const QStringList& validatorNames();
// The rule of exactly that name (case-sensitive), or null.
[[nodiscard]] const QuorlValidator* findValidator(QStringView name);

// The message a rule shows: its custom message argument when that is a non-empty text, else
// its default message.
[[nodiscard]] QString validatorMessage(const QuorlValidator& validator, const ValueList& arguments);

// One rule of one field: the validator and the arguments written for it.
struct QuorlFieldRule {
    const QuorlValidator* validator = nullptr;
    ValueList args;
    // A "pattern" rule's expression, compiled once when the rule is prepared.
    std::optional<QRegularExpression> pattern;
};

// Compiles ahead what a rule can (a "pattern" rule's expression), so that checking a value on
// every keystroke does not compile it again.
void prepareFieldRule(QuorlFieldRule& rule);

// The longest value, in UTF-16 units, that a "pattern" rule runs the author's expression on; a
// longer value fails the rule without running it (a backtracking expression on a long value could
// hold the application for minutes).
inline constexpr qsizetype kPatternInputMaxLength = 4096;

// An author's pattern: Unicode text, case-sensitive; \d, \w and \b are ASCII only (as in the
// browser), \s too (the browser's also takes the Unicode spaces).
[[nodiscard]] QRegularExpression compileAuthorPattern(const QString& source);

// A field's rules in the order written, and the names that matched no rule.
struct QuorlFieldValidators {
    std::vector<QuorlFieldRule> rules;
    QStringList unknown;
};

// Checks one value against a field's rules: with any unknown rule name, the message that names
// it and the available ones, whatever the value; otherwise the first failing rule's message
// (rules that let blanks pass are skipped for a blank value), or nothing when all pass.
// `formValues` is asked only when a "match" rule runs.
[[nodiscard]] std::optional<QString>
validateFieldValue(const QuorlFieldValidators& validators, const std::optional<QString>& value,
                   const std::function<QuorlFormValues()>& formValues);

} // namespace quorl
