#include "agent_model/ask_question.h"

#include "base/value_map.h"
#include "base/value_text.h"

#include <optional>

namespace quorl {

namespace {

tl::unexpected<Error> wrongKind(const QString& key, const QString& expected, const Value& found)
{
    return fail(QStringLiteral("ask.input"), u"The ask input's \"" + key + u"\" must be " +
                                                 expected + u", not " + typeDisplayName(found));
}

// One element of the input: a question, nothing (not a map, or no question text), or an error.
Result<std::optional<AskQuestion>> parseOne(const Value& element)
{
    if (!element.isMap())
        return std::optional<AskQuestion>();
    const ValueMap& map = *element.toMap();
    const Value question = map.value(Value(QStringLiteral("question")));
    if (!question.isNull() && !question.isString())
        return wrongKind(QStringLiteral("question"), QStringLiteral("a text"), question);
    const Value options = map.value(Value(QStringLiteral("options")));
    if (!options.isNull() && !options.isList())
        return wrongKind(QStringLiteral("options"), QStringLiteral("a list"), options);
    const Value multiSelect = map.value(Value(QStringLiteral("multiSelect")));
    if (!multiSelect.isNull() && !multiSelect.isBool())
        return wrongKind(QStringLiteral("multiSelect"), QStringLiteral("a boolean"), multiSelect);

    const QString text = question.isString() ? question.toString().trimmed() : QString();
    if (text.isEmpty())
        return std::optional<AskQuestion>();
    AskQuestion parsed{text, {}, multiSelect.isBool() && multiSelect.toBool()};
    if (options.isList()) {
        for (const Value& option : *options.toList()) {
            const QString label =
                (option.isString() ? option.toString() : valueToText(option)).trimmed();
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
    const Value list =
        input.isMap() ? input.toMap()->value(Value(QStringLiteral("questions"))) : Value();
    if (list.isList()) {
        for (const Value& element : *list.toList()) {
            TRY_ASSIGN(question, parseOne(element));
            if (question)
                questions.push_back(std::move(*question));
        }
        return questions;
    }
    TRY_ASSIGN(single, parseOne(input));
    if (single)
        questions.push_back(std::move(*single));
    return questions;
}

} // namespace quorl
