/*
 * Frames method calls and their responses on top of the standard message codec. A call is two
 * values back to back, the method name and the arguments, with no count or wrapper around them. A
 * response is empty for "not implemented", or else an envelope byte followed by one value
 * (success) or three (error). The decoders read in the order the encoders write and refuse
 * leftover bytes.
 */
#include "engine_host/standard_method_codec.h"

#include "engine_host/standard_message_codec.h"

namespace quorl {

namespace {

// Raw bytes in front of the values, not type tags: a successful null is the two bytes 0, 0, the
// envelope and then the null.
constexpr std::uint8_t kSuccessEnvelope = 0;
constexpr std::uint8_t kErrorEnvelope = 1;

tl::unexpected<Error> malformedMethodMessage(const QString& what)
{
    return fail(QStringLiteral("codec.malformed"), u"Malformed method message: " + what);
}

} // namespace

Result<QByteArray> encodeMethodCall(const QString& method, const Value& arguments)
{
    StandardWriter writer;
    // A method "ok" with null arguments becomes 7, 2, 'o', 'k', 0.
    TRY(writer.writeValue(Value(method)));
    TRY(writer.writeValue(arguments));
    return writer.take();
}

Result<MethodCall> decodeMethodCall(QByteArrayView bytes)
{
    StandardReader reader(bytes);
    TRY_ASSIGN(method, reader.readValue());
    if (!method.isString())
        return malformedMethodMessage(QStringLiteral("the method name is not a text"));
    TRY_ASSIGN(arguments, reader.readValue());
    if (!reader.atEnd())
        return malformedMethodMessage(QStringLiteral("bytes left over after the arguments"));
    return MethodCall{method.toString(), std::move(arguments), 0};
}

Result<QByteArray> encodeMethodResponse(const MethodResponse& response)
{
    StandardWriter writer;
    switch (response.kind()) {
    case MethodResponse::Kind::NotImplemented:
        // No envelope at all: a success with a null value still has two bytes, so the two cannot
        // be confused.
        return QByteArray();
    case MethodResponse::Kind::Success:
        writer.writeByte(kSuccessEnvelope);
        TRY(writer.writeValue(response.value()));
        break;
    case MethodResponse::Kind::Error:
        writer.writeByte(kErrorEnvelope);
        TRY(writer.writeValue(Value(response.error().code)));
        TRY(writer.writeValue(Value(response.error().message)));
        TRY(writer.writeValue(response.error().details));
        break;
    }
    return writer.take();
}

Result<MethodResponse> decodeMethodResponse(QByteArrayView bytes)
{
    // Must come before the envelope is read, since readByte() fails on empty input.
    if (bytes.isEmpty())
        return MethodResponse::notImplemented();
    StandardReader reader(bytes);
    TRY_ASSIGN(envelope, reader.readByte());
    if (envelope == kSuccessEnvelope) {
        TRY_ASSIGN(value, reader.readValue());
        if (!reader.atEnd())
            return malformedMethodMessage(QStringLiteral("bytes left over after the result"));
        return MethodResponse::success(std::move(value));
    }
    if (envelope != kErrorEnvelope)
        return malformedMethodMessage(QStringLiteral("unknown envelope %1").arg(envelope));
    TRY_ASSIGN(code, reader.readValue());
    TRY_ASSIGN(message, reader.readValue());
    TRY_ASSIGN(details, reader.readValue());
    // The message may be null and then becomes a null QString; the code must be a text, while the
    // details may be any value.
    if (!code.isString() || !(message.isString() || message.isNull()))
        return malformedMethodMessage(QStringLiteral("an error's code or message is not a text"));
    if (!reader.atEnd())
        return malformedMethodMessage(QStringLiteral("bytes left over after the error"));
    return MethodResponse::error(
        {code.toString(), message.isNull() ? QString() : message.toString(), std::move(details)});
}

} // namespace quorl
