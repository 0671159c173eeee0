// The screen model against libvterm: the pinned CLI's recorded streams read the same rows; the
// model's known differences (every UTF-16 unit one cell, no scroll regions, no insert or delete,
// no alternate screen) are listed as cases that must differ.

#include "agent_cli/terminal_screen.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vterm.h>

namespace quorl {
namespace {

QByteArray recorded(const char* name)
{
    QFile file(QStringLiteral(RECORDED_SCREENS "/2.1.358/") + QLatin1String(name) +
               QStringLiteral(".raw"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QStringList vtermRows(const QByteArray& raw)
{
    VTerm* term = vterm_new(50, 400);
    vterm_set_utf8(term, 1);
    VTermScreen* screen = vterm_obtain_screen(term);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    vterm_input_write(term, raw.constData(), std::size_t(raw.size()));
    QStringList rows;
    for (int row = 0; row < 50; ++row) {
        char text[400 * 4 + 1];
        const VTermRect rect{row, row + 1, 0, 400};
        const std::size_t length = vterm_screen_get_text(screen, text, sizeof text - 1, rect);
        QString line = QString::fromUtf8(text, qsizetype(length));
        while (!line.isEmpty() && line.back() == u' ')
            line.chop(1);
        rows << line;
    }
    vterm_free(term);
    return rows;
}

QStringList modelRows(const QByteArray& raw)
{
    TerminalScreen screen;
    screen.write(QString::fromUtf8(raw));
    return screen.lines();
}

TEST(VtermDifferenceTest, RecordedStreamsReadTheSameRowsAsLibvterm)
{
    for (const char* name : {"ready", "answer", "permission"}) {
        SCOPED_TRACE(name);
        const QByteArray raw = recorded(name);
        EXPECT_EQ(modelRows(raw), vtermRows(raw));
    }
}

// Where the model knowingly parts from a full terminal: each case must still differ, so that a
// change of the model shows up here and the list is looked at again.
TEST(VtermDifferenceTest, KnownDifferences)
{
    struct Case {
        const char* name;
        QByteArray stream;
    } const cases[] = {
        {"a wide character takes two cells there", "\xE4\xB8\xADx\x1b[1;3Hy"},
        {"a scroll region", "top\r\n\x1b[2;50r\x1b[50;1H\nline"},
        {"inserted characters", "abc\x1b[1;1H\x1b[2@"},
        {"deleted characters", "abcdef\x1b[1;1H\x1b[2P"},
        {"inserted lines", "one\r\ntwo\x1b[1;1H\x1b[L"},
        {"deleted lines", "one\r\ntwo\x1b[1;1H\x1b[M"},
        {"the alternate screen", "main\x1b[?1049hother\x1b[?1049l"},
    };
    for (const Case& c : cases)
        EXPECT_NE(modelRows(c.stream), vtermRows(c.stream)) << c.name;
}

} // namespace
} // namespace quorl
