#pragma once

// The text of a program's terminal output, chunk by chunk: UTF-8 decoded with malformed
// sequences shown as U+FFFD, and the private graphics-rendition sequences some programs send
// (CSI followed by "<", "=", ">" or "?", parameters, and "m": key-modifier and similar requests
// of other terminals) dropped, so that the screen does not take them for colours. Every other
// byte, escape sequences included, passes unchanged. A UTF-8 sequence or a private sequence split
// across chunks is joined first; at most kMaxHeldEscape bytes of an unfinished escape sequence are
// held back, beyond that they pass as text.
//
// One decoder per output stream; used on one thread.

#include "async/stream.h"
#include "async/subscription.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorl {

class TerminalTextDecoder {
public:
    static constexpr int kMaxHeldEscape = 64;

    // The text of one more chunk; what is still unfinished at its end waits for the next.
    [[nodiscard]] QString decode(const QByteArray& chunk);
    // The end of the output: what was held back, an unfinished UTF-8 sequence as U+FFFD.
    [[nodiscard]] QString finish();

private:
    // Appends the bytes that stay to `kept`; keeps the start of an unfinished escape.
    void filter(const char* bytes, qsizetype size, QByteArray& kept);
    void feedHeld(char byte, QByteArray& kept);

    // The start of a UTF-8 sequence the chunk cut, and the start of an escape sequence.
    QByteArray m_tail;
    QByteArray m_held;
};

// Subscribes to the chunks and hands their text, piece by piece, to `onText`; the stream's end
// flushes what was held back. Cancelling the subscription stops both.
[[nodiscard]] Subscription terminalText(const Stream<QByteArray>& chunks,
                                        std::function<void(const QString& text)> onText);

} // namespace quorl
