/*
 * Reads the questions of an ask request from loosely shaped input. The input may hold a list under
 * "questions" or be a single question itself, and both go through the same element parser. That
 * parser separates elements to skip, which give an empty optional, from keys of the wrong type,
 * which give an error and end the whole read. A successful result can therefore be an empty list.
 */
#include "agent_model/ask_question.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"

#include <optional>

namespace quorl {

namespace {

// A strict optional field, with the mismatch turned into the ask input's own error.
template <class T>
Result<std::optional<T>> field(value_fields::FieldRead<T> read, const QString& key,
                               const QString& expected)
{
    // Replaces the error alone, so a missing key still arrives as an empty optional and the caller
    // picks the default.
    return read.map_error([&](const value_fields::FieldMismatch& wrong) {
        return Error(QStringLiteral("ask.input"), u"The ask input's \"" + key + u"\" must be " +
                                                      expected + u", not " +
                                                      typeDisplayName(wrong.found));
    });
}

// One element of the input: a question, nothing (not a map, or no question text), or an error.
Result<std::optional<AskQuestion>> parseOne(const Value& element)
{
    const ValueMap* map = value_fields::mapOf(element);
    if (!map)
        return std::optional<AskQuestion>();
    TRY_ASSIGN(question,
               field(value_fields::optionalText(*map, u"question"), u"question"_qs, u"a text"_qs));
    TRY_ASSIGN(options,
               field(value_fields::optionalList(*map, u"options"), u"options"_qs, u"a list"_qs));
    TRY_ASSIGN(multiSelect, field(value_fields::optionalBool(*map, u"multiSelect"),
                                  u"multiSelect"_qs, u"a boolean"_qs));

    // This test comes after the type checks, so an element without a question but with a text
    // under "options" is an error, not a skipped element.
    const QString text = question.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::optional<AskQuestion>();
    // Without "options" the question keeps an empty option list, and without "multiSelect" it
    // allows a single choice.
    AskQuestion parsed{text, {}, multiSelect.value_or(false)};
    if (options) {
        for (const Value& option : **options) {
            // Labels are trimmed and blank ones dropped, so "Yes", "  " and " No " give the two
            // options "Yes" and "No".
            const QString label = value_fields::textOr(option, valueToText(option)).trimmed();
            if (!label.isEmpty())
                parsed.options.push_back(label);
        }
    }
    return std::optional<AskQuestion>(std::move(parsed));
}

} // namespace

QString AskQuestion::toText() const
{
    return u"AskQuestion(" + question + u", options: [" + options.join(u", ") +
           u"], multiSelect: " + (multiSelect ? u"true" : u"false") + u')';
}

Result<std::vector<AskQuestion>> AskQuestion::parseAll(const Value& input)
{
    std::vector<AskQuestion> questions;
    const ValueMap* map = value_fields::mapOf(input);
    // A list under "questions" settles the form, even an empty one: the input's own "question" key
    // is then not looked at. If the key is missing or holds something else, the input is read as
    // one question below.
    if (const ValueList* list =
            map ? value_fields::listOf(value_fields::field(*map, u"questions")) : nullptr) {
        for (const Value& element : *list) {
            // One element of the wrong type fails the whole call, and questions already collected
            // are discarded. Skipped elements leave no gap, so positions in the result can differ
            // from those in the input.
            TRY_ASSIGN(question, parseOne(element));
            if (question)
                questions.push_back(std::move(*question));
        }
        return questions;
    }
    // Input that is not a map also ends up here and gives an empty list, not an error.
    TRY_ASSIGN(single, parseOne(input));
    if (single)
        questions.push_back(std::move(*single));
    return questions;
}

} // namespace quorl
