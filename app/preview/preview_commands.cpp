/*
 * Finds the row for a command from the host, wraps its arguments, awaits its handler and turns a
 * failure into an answer. Successful handlers send their own replies; dispatch speaks up only when
 * something failed. The typed readers keep three cases apart: an error for a wrong type, an empty
 * optional for an absent or null argument, and the value.
 */
#include "preview/preview_commands.h"

#include "preview/guest_bridge.h"

#include "base/value_fields.h"

namespace quorl {

namespace {

Error wrongType(QStringView key, QStringView expected, const Value& value)
{
    return Error(u"preview.argument"_qs, u"the argument \""_qs + key.toString() +
                                             u"\" must be "_qs + expected.toString() +
                                             u", not "_qs + typeDisplayName(value));
}

void answerFailure(const PreviewCommand& command, const Value& requestId, const QString& message)
{
    // The row's own handler replaces both the event and the log line; the log is used only when
    // there is no event to answer with.
    if (command.onFailure) {
        command.onFailure(requestId, message);
        return;
    }
    if (command.replyEvent.isEmpty()) {
        logGuestLine(u"the command "_qs + command.name + u" failed: "_qs + message);
        return;
    }
    sendToHost(command.replyEvent,
               guestEventFields({{u"requestId"_qs, requestId}, {u"error"_qs, message}}));
}

} // namespace

Result<CommandArguments> CommandArguments::from(const Value& arguments)
{
    CommandArguments read;
    // Null arguments leave the map unset, which raw() treats as every argument being absent.
    if (arguments.isMap())
        read.m_map = arguments.toMap();
    else if (!arguments.isNull())
        return fail(u"preview.argument"_qs,
                    u"the arguments must be a map, not "_qs + typeDisplayName(arguments));
    return read;
}

Value CommandArguments::raw(QStringView key) const
{
    return m_map ? m_map->value(Value(key.toString())) : Value();
}

Result<std::optional<QString>> CommandArguments::text(QStringView key) const
{
    const Value value = raw(key);
    if (value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return tl::unexpected(wrongType(key, u"a text", value));
    return std::optional<QString>(value.toString());
}

Result<std::optional<double>> CommandArguments::number(QStringView key) const
{
    const Value value = raw(key);
    if (value.isNull())
        return std::optional<double>();
    if (!value.isNumber())
        return tl::unexpected(wrongType(key, u"a number", value));
    return std::optional<double>(value.toNumber());
}

Result<std::optional<bool>> CommandArguments::boolean(QStringView key) const
{
    const Value value = raw(key);
    if (value.isNull())
        return std::optional<bool>();
    if (!value.isBool())
        return tl::unexpected(wrongType(key, u"true or false", value));
    return std::optional<bool>(value.toBool());
}

Task<> PreviewCommandTable::dispatch(QString name, Value arguments) const
{
    if (name.startsWith(u"__"))
        co_return;
    const auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const PreviewCommand& command) {
        return command.name == name;
    });
    if (row == m_rows.end())
        co_return;
    // A copy, because the table's vector may reallocate while the handler is suspended. Handlers
    // that are coroutine lambdas also read their captures from this copy, which lives until they
    // are done.
    const PreviewCommand command = *row;
    // Taken before the arguments are moved into the handler, as a failure answer needs it
    // afterwards.
    const Value requestId =
        arguments.isMap() ? arguments.toMap()->value(Value(u"requestId"_qs)) : Value();
    Result<CommandArguments> read = CommandArguments::from(arguments);
    if (!read) {
        answerFailure(command, requestId, read.error().message);
        co_return;
    }
    auto running = command.run(std::move(*read));
    const Result<void> ran = co_await std::move(running);
    if (!ran)
        answerFailure(command, requestId, ran.error().message);
}

} // namespace quorl
