/*
 * Checks where the preview journal goes and what ends up in it. The path rules are tested by
 * calling journalPathFor directly; the other tests start this test binary again as separate
 * "--journal-writer" processes, because a writer gets its setting and home folder through its
 * environment. They wait for the writers to exit before reading the file back and checking its
 * text. Home and log both point into a temporary folder, so a run leaves the user's own journal
 * alone.
 */
#include "guest_view_plugin/preview_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(PreviewJournal, TheSettingChoosesThePath)
{
    // The switched-off rows expect an empty path. A setting that is itself a path is used as
    // given, so it needs no home folder.
    const struct {
        QByteArray setting;
        QByteArray home;
        QString path;
    } cases[] = {
        {"", "/home/u", u"/home/u/.quorl/preview.log"_qs},
        {"1", "/home/u", u"/home/u/.quorl/preview.log"_qs},
        {"true", "/home/u", u"/home/u/.quorl/preview.log"_qs},
        {"0", "/home/u", QString()},
        {"false", "/home/u", QString()},
        // Exact comparisons: anything else is a path.
        {"TRUE", "/home/u", u"TRUE"_qs},
        {"/tmp/p.log", "", u"/tmp/p.log"_qs},
        {"", "", QString()},
    };
    for (const auto& row : cases)
        EXPECT_EQ(journalPathFor(row.setting, row.home), row.path) << row.setting.constData();
}

// Runs the test binary as a journal writer of `count` lines.
QProcess* startWriter(const QString& log, const QString& home, const QString& text, int count)
{
    // The caller owns the returned process. It is started but not waited for, which lets a test
    // run two writers at once.
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // insert replaces whatever the test run inherited, so a setting in the developer's shell
    // cannot change the result.
    environment.insert(u"QUORL_PREVIEW_LOG"_qs, log);
    environment.insert(u"HOME"_qs, home);
    process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(),
                   {u"--journal-writer"_qs, text, QString::number(count)});
    return process;
}

// Runs one writer to its end. A failed ASSERT_TRUE leaves only this helper; the calling test still
// goes on to its own checks.
void runWriter(const QString& log, const QString& home, const QString& text, int count)
{
    std::unique_ptr<QProcess> process(startWriter(log, home, text, count));
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitCode(), 0);
}

// A file that cannot be opened reads as empty, so a missing journal shows up as a failed text
// check.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PreviewJournal, OffWritesNothingAndMakesNoFolder)
{
    QTemporaryDir home;
    runWriter(u"0"_qs, home.path(), u"x"_qs, 3);
    runWriter(u"false"_qs, home.path(), u"x"_qs, 3);
    EXPECT_FALSE(QDir(home.filePath(u".quorl"_qs)).exists());
    // This run comes last because it creates the folder whose absence was just checked.
    runWriter(QString(), home.path(), u"on"_qs, 1);
    // Writers number their lines from 0, so a count of 1 gives the single line "on 0".
    EXPECT_TRUE(contents(home.filePath(u".quorl/preview.log"_qs)).contains("] on 0\n"));
}

TEST(PreviewJournal, AFileAboveTwoMegabytesIsEmptiedByTheNextProcessOnly)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(u"preview.log"_qs);
    // Both sides of the limit: a file of exactly kJournalTruncateBytes is kept and appended to,
    // one byte more and it is emptied.
    for (const qint64 size : {kJournalTruncateBytes, kJournalTruncateBytes + 1}) {
        SCOPED_TRACE(size);
        {
            QFile file(log);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(size, 'o'));
        }
        runWriter(log, folder.path(), u"line"_qs, 2);
        const QByteArray text = contents(log);
        if (size == kJournalTruncateBytes) {
            EXPECT_TRUE(text.startsWith("ooo"));
            EXPECT_GT(text.size(), size);
        } else {
            // The old content was all "o", so a start of newline and bracket, in under 4096 bytes,
            // shows that none of it was kept.
            EXPECT_TRUE(text.startsWith("\n[")) << text.left(40).constData();
            EXPECT_LT(text.size(), 4096);
        }
        // The header, then the lines.
        EXPECT_TRUE(text.contains("=== preview journal: "));
        EXPECT_TRUE(text.contains("=== command line: "));
        EXPECT_TRUE(text.contains("=== Linux "));
        EXPECT_TRUE(text.endsWith("] line 1\n"));
    }
}

TEST(PreviewJournal, LinesOfTwoProcessesInterleaveButNeverMix)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(u"preview.log"_qs);
    std::unique_ptr<QProcess> first(startWriter(log, folder.path(), u"alpha"_qs, 300));
    std::unique_ptr<QProcess> second(startWriter(log, folder.path(), u"beta"_qs, 300));
    ASSERT_TRUE(first->waitForFinished(20000));
    ASSERT_TRUE(second->waitForFinished(20000));
    const QList<QByteArray> lines = contents(log).split('\n');
    // Anchored at both ends, so a torn line or two joined ones fail to match. Capture 1 is the
    // pid, capture 2 the text.
    const QRegularExpression shape(
        uR"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\] \[pid (\d+)\] (alpha \d+|beta \d+|=== .*)$)"_qs);
    int alpha = 0;
    int beta = 0;
    int headers = 0;
    for (const QByteArray& line : lines) {
        // Blank pieces come from the newline written ahead of a header and from the split after
        // the last line.
        if (line.isEmpty())
            continue;
        const auto match = shape.match(QString::fromUtf8(line));
        ASSERT_TRUE(match.hasMatch()) << line.constData();
        alpha += match.captured(2).startsWith(u"alpha");
        beta += match.captured(2).startsWith(u"beta");
        headers += match.captured(2).startsWith(u"===");
    }
    EXPECT_EQ(alpha, 300);
    EXPECT_EQ(beta, 300);
    // Two processes with three header lines each.
    EXPECT_EQ(headers, 6);
}

} // namespace
} // namespace quorl
