/*
 * Turns the raw bytes of a terminal stream into text and takes one kind of escape sequence out on
 * the way. Each chunk passes the byte filter first and is decoded as UTF-8 after that. What the
 * chunk's end cuts stays in the decoder until later bytes complete it, so one decoder must see the
 * chunks in order, with finish called last.
 */
#include "terminal/terminal_text.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace quorl {

namespace {

constexpr char kEscape = '\x1b';

bool opensPrivateSequence(char byte)
{
    return byte == '<' || byte == '=' || byte == '>' || byte == '?';
}

// Parameter and intermediate bytes of a control sequence.
bool continuesSequence(char byte)
{
    return byte >= 0x20 && byte <= 0x3F;
}

// Where an unfinished UTF-8 sequence at the end of the bytes begins (their size when none is).
qsizetype unfinishedUtf8Start(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    // A cut sequence has its lead byte among the last three bytes. For 61 E2 82 the second step
    // back finds E2, which needs 3 bytes and has 2, so the result is n - 2.
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, n); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[n - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        if (byte < 0xC0)
            return n;
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return length > back ? n - back : n;
    }
    return n;
}

} // namespace

QString TerminalTextDecoder::decode(const QByteArray& chunk)
{
    // The cut bytes go in front of the new ones: E2 82 from one chunk and AC from the next decode
    // as one character.
    QByteArray kept = std::exchange(m_tail, {});
    kept.reserve(kept.size() + chunk.size() + m_held.size());
    filter(chunk.constData(), chunk.size(), kept);
    const qsizetype complete = unfinishedUtf8Start(kept);
    m_tail = kept.sliced(complete);
    kept.truncate(complete);
    return QString::fromUtf8(kept);
}

QString TerminalTextDecoder::finish()
{
    // What is still unfinished is shown as it stands: a cut UTF-8 sequence as one U+FFFD.
    QString text;
    if (!std::exchange(m_tail, {}).isEmpty())
        text += QChar::ReplacementCharacter;
    return text + QString::fromUtf8(std::exchange(m_held, {}));
}

void TerminalTextDecoder::filter(const char* bytes, qsizetype size, QByteArray& kept)
{
    qsizetype i = 0;
    while (i < size) {
        if (m_held.isEmpty()) {
            // Most output is text: copy up to the next escape in one go.
            const void* found = std::memchr(bytes + i, kEscape, std::size_t(size - i));
            const qsizetype end = found ? static_cast<const char*>(found) - bytes : size;
            kept.append(bytes + i, end - i);
            if (end == size)
                return;
            m_held.append(kEscape);
            i = end + 1;
            continue;
        }
        feedHeld(bytes[i], kept);
        ++i;
    }
}

// The length of m_held is the state: 1 is ESC, 2 is ESC [, more is a private sequence. ESC [ > 4 ;
// 2 m is dropped at its m, while ESC [ ? 25 h passes whole at its h.
void TerminalTextDecoder::feedHeld(char byte, QByteArray& kept)
{
    const auto passHeld = [&] { kept.append(std::exchange(m_held, {})); };
    const auto startOver = [&] {
        passHeld();
        if (byte == kEscape)
            m_held.append(kEscape);
        else
            kept.append(byte);
    };
    if (m_held.size() == 1) {
        if (byte == '[')
            m_held.append(byte);
        else
            startOver();
        return;
    }
    if (m_held.size() == 2) {
        if (opensPrivateSequence(byte))
            m_held.append(byte);
        else
            startOver();
        return;
    }
    if (continuesSequence(byte)) {
        m_held.append(byte);
        // The 65th byte releases them all; what follows, even an m, then passes as text.
        if (m_held.size() > kMaxHeldEscape)
            passHeld();
        return;
    }
    if (byte == 'm') {
        m_held.clear();
        return;
    }
    startOver();
}

Subscription terminalText(const Stream<QByteArray>& chunks,
                          std::function<void(const QString& text)> onText)
{
    auto decoder = std::make_shared<TerminalTextDecoder>();
    auto deliver = std::make_shared<std::function<void(const QString&)>>(std::move(onText));
    const auto hand = [deliver](const QString& text) {
        if (!text.isEmpty() && *deliver)
            (*deliver)(text);
    };
    // Both handlers share one decoder, so the end can flush what the chunks left.
    return chunks.listen([decoder, hand](const QByteArray& chunk) { hand(decoder->decode(chunk)); },
                         {}, [decoder, hand] { hand(decoder->finish()); });
}

} // namespace quorl
