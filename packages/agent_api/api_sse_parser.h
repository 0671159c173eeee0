#pragma once

// Server-sent events of a streamed answer, fed piece by piece: bytes go through one stateful
// UTF-8 decoder (a character split across pieces is joined; malformed UTF-8 is an error), lines
// end at "\n" (one "\r" before it is dropped), "data:" lines collect into the event's payload
// (one space after the colon dropped; several lines joined with "\n"), an empty line completes
// the event, comments and other fields are ignored. Only the unfinished last line and the current
// event's data are kept. Data left without an empty line when the body ends is discarded.
//
// One per response; not thread-safe.

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace quorl {

class ApiSseParser {
public:
    // A line longer than this ends the stream: a peer sending endless bytes without a line break
    // would otherwise grow the pending text without bound.
    static constexpr qsizetype kDefaultMaxLineBytes = qsizetype(8) << 20;

    explicit ApiSseParser(qsizetype maxLineBytes = kDefaultMaxLineBytes);

    // The payloads completed by this piece, in order, as UTF-8; "api.sse" for malformed UTF-8 or
    // a line over the limit.
    [[nodiscard]] Result<QList<QByteArray>> addBytesUtf8(QByteArrayView piece);
    // The same as text.
    [[nodiscard]] Result<QStringList> addBytes(QByteArrayView piece);
    [[nodiscard]] Result<QStringList> addChunk(QStringView piece);

private:
    void handleLine(QByteArrayView line, QList<QByteArray>& completed);

    // Only checks the bytes (a character may be split across pieces); the text is not kept.
    QStringDecoder m_validator{QStringDecoder::Utf8};
    qsizetype m_maxLineBytes;
    QByteArray m_pending;
    QList<QByteArray> m_data;
    bool m_collecting = false;
};

} // namespace quorl
