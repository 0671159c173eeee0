// The text of terminal output: UTF-8 across chunk boundaries, malformed bytes as U+FFFD, private
// graphics renditions dropped (also when split), everything else kept.

#include "terminal/terminal_text.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// One decoder serves all chunks, so bytes it holds back from one chunk can join the next. finish()
// then hands out what is still pending, such as a cut character or an unfinished escape.
QString decodeAll(const QList<QByteArray>& chunks)
{
    TerminalTextDecoder decoder;
    QString text;
    for (const QByteArray& chunk : chunks)
        text += decoder.decode(chunk);
    return text + decoder.finish();
}

TEST(TerminalTextTest, DecodesAndFiltersChunkByChunk)
{
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
        QString text;
    };
    // The literal "a\xff" "b" is in two parts because a hex escape takes in every hex digit after
    // it, so "\xffb" would be one escape. The NUL case gives its length of 3, since a QByteArray
    // made from a plain C string stops at the first NUL.
    const std::vector<Case> cases = {
        {"e acute split across chunks", {"caf\xc3", "\xa9!"}, u"café!"_qs},
        {"four-byte character split three ways", {"\xf0\x9f", "\x98", "\x80"}, u"😀"_qs},
        {"0xFF is a replacement character", {"a\xff" "b"}, u"a\uFFFDb"_qs},
        {"a cut sequence at the end is one replacement", {"ok\xe2\x82"}, u"ok\uFFFD"_qs},
        {"NUL passes", {QByteArray("a\0b", 3)}, u"a"_qs + QChar(0) + u"b"_qs},
        {"key-modifier request dropped", {"x\x1b[>4;2my"}, u"xy"_qs},
        {"private rendition with ? dropped", {"\x1b[?1mz"}, u"z"_qs},
        {"< and = sequences dropped", {"\x1b[<1m\x1b[=5mq"}, u"q"_qs},
        {"colour kept", {"\x1b[31mred"}, u"\x1b[31mred"_qs},
        {"private mode set kept", {"\x1b[?25h"}, u"\x1b[?25h"_qs},
        {"private sequence split across chunks dropped", {"a\x1b", "[", ">4;", "2", "mb"},
         u"ab"_qs},
        {"escape split before a plain sequence kept", {"\x1b", "[1mB"}, u"\x1b[1mB"_qs},
        {"double escape keeps both", {"\x1b\x1b[31m"}, u"\x1b\x1b[31m"_qs},
        {"unfinished escape at the end passes", {"t\x1b[>4"}, u"t\x1b[>4"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeAll(c.chunks), c.text) << c.name;
}

TEST(TerminalTextTest, AnEscapeLongerThanTheBudgetPassesAsText)
{
    // Introducer, digits and final "m" make 3 + 100 + 1 = 104 bytes, well past the 64 at which
    // holding ends.
    QByteArray longSequence = "\x1b[>";
    longSequence += QByteArray(100, '1');
    longSequence += "m!";
    const QString text = decodeAll({longSequence});
    // Nothing is dropped: the held bytes gave up at 64 and went on as text.
    EXPECT_EQ(text, QString::fromLatin1(longSequence));
}

TEST(TerminalTextTest, TheStreamHandsOnTextAndFlushesAtItsEnd)
{
    StreamController<QByteArray> chunks(Delivery::Sync);
    QString text;
    {
        Subscription subscription =
            terminalText(chunks.stream(), [&](const QString& piece) { text += piece; });
        chunks.add("w\xc3");
        chunks.add("\xb6rld\x1b[>1");
        // The held \xc3 has joined \xb6 to give "ö", while "\x1b[>1" is still held because a
        // following "m" would make it a sequence to drop. Closing the stream settles it as text.
        EXPECT_EQ(text, u"wörld"_qs);
        chunks.close();
        EXPECT_EQ(text, u"wörld\x1b[>1"_qs);
    }
}

} // namespace
} // namespace quorl
