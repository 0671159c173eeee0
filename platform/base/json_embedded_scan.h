#pragma once

// Takes apart an object that carries a JSON document as text in one of its members, such as a
// stored envelope, in one pass over its UTF-16 text: the member's text is unescaped straight into
// UTF-8, with no conversion of the whole object to UTF-8 and no parse of it first. Part of the
// JSON reader; json.h is the interface to use.
//
// The scan takes only what it can vouch for: an object whose keys have no escapes, whose other
// members it can delimit, and whose carried member is valid JSON text (escapes, surrogate pairs,
// no raw control characters). For anything else it answers nothing, and the caller reads the
// text the general way, which also says what is wrong.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace quorl {

struct EmbeddedJsonScan {
    // The other members, in their order and written as in the text, as a JSON object of their
    // own: decoding it checks them and builds them as the whole object's reading would.
    QString others;
    // The last value under the key, unescaped to UTF-8 in the caller's buffer; nothing when the
    // key is missing.
    std::optional<std::string_view> embedded;
};

// Scans `text` for the member under `embeddedKey`, writing its unescaped text into `utf8Room`
// (grown as needed; the view points into it, and at least `paddingBytes` bytes of room follow
// the text). A member under the key that is not text is left to the general reader.
[[nodiscard]] std::optional<EmbeddedJsonScan> scanEmbeddedJson(QStringView text,
                                                               QStringView embeddedKey,
                                                               QByteArray& utf8Room,
                                                               qsizetype paddingBytes);

// The ways the unescaper steps through plain text: the widest the processor runs, or one of them,
// for tests that try each way the processor runs.
enum class JsonUnescapeSteps { Widest, ThirtyTwoUnits, SixteenUnits, SixteenUnitsPlain };

[[nodiscard]] bool processorRuns(JsonUnescapeSteps steps);

// Unescapes the JSON string that starts at `text[0]`, just after its opening quote, into UTF-8,
// replacing what `out` held (it is resized to the bytes written) and returns the number
// of units read including the closing quote; nothing when the string is not valid JSON text or
// has no closing quote, or when the processor does not run `steps`. For tests and the scan above.
[[nodiscard]] std::optional<qsizetype>
unescapeJsonStringToUtf8(QStringView text, QByteArray& out,
                         JsonUnescapeSteps steps = JsonUnescapeSteps::Widest);

} // namespace quorl
