// Feeds arbitrary bytes to the JSON reader. Besides crashes and sanitizer reports, it checks what
// must hold for every input: a refusal is a clean error; whatever is read can be written in both
// styles; what is written reads back and writes again to the same bytes; the text entry point
// agrees with the bytes one; the fast reader and the reporting reader agree on what a text is.

#include "base/json.h"
#include "base/json_reporting_reader.h"
#include "base/value_text.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace quorl;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "json_fuzz: %s\n", what);
        std::abort();
    }
}

bool isKnownReadError(const Error& error)
{
    return (error.kind == u"json.syntax" || error.kind == u"json.depth") &&
           !error.message.isEmpty();
}

QByteArray writtenOrAbort(const Value& value, JsonStyle style)
{
    const Result<QByteArray> written = encodeJsonUtf8(value, style);
    require(written.has_value(), "a value that was read could not be written");
    return *written;
}

void checkRoundTrip(const Value& value, JsonStyle style)
{
    const QByteArray written = writtenOrAbort(value, style);
    const Result<Value> reread = decodeJsonUtf8(written);
    require(reread.has_value(), "written JSON could not be read back");
    require(writtenOrAbort(*reread, style) == written, "reading back changed the value");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const Result<Value> value = decodeJsonUtf8(bytes);

    // The reader accepts only valid UTF-8, so the text entry point sees the same document. The
    // decoder keeps a leading byte-order mark, which QString::fromUtf8 would drop.
    if (bytes.isValidUtf8()) {
        QStringDecoder toText(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString text = toText(bytes);
        const Result<Value> fromText = decodeJson(text);
        require(fromText.has_value() == value.has_value(), "text and bytes entry points disagree");
        if (!value) {
            require(fromText.error().message == value.error().message,
                    "text and bytes entry points report different errors");
        }
    }

    const Result<Value> reported =
        decodeJsonReporting(std::string_view(reinterpret_cast<const char*>(data), size));
    require(reported.has_value() == value.has_value(), "the two readers disagree on validity");

    if (!value) {
        require(isKnownReadError(value.error()), "unexpected kind of read error");
        require(reported.error().message == value.error().message,
                "the two readers report different errors");
        return 0;
    }
    require(writtenOrAbort(*reported, JsonStyle::Compact) ==
                writtenOrAbort(*value, JsonStyle::Compact),
            "the two readers read different values");
    checkRoundTrip(*value, JsonStyle::Compact);
    checkRoundTrip(*value, JsonStyle::Pretty);
    (void)valueToText(*value);
    return 0;
}
