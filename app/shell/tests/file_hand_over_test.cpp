/*
 * Checks what happens to a file or address that the app hands to the desktop. The tests call
 * handOverFile with a recording opener and a temporary folder, so nothing is really opened and
 * both the calls and the files on disk can be examined. One test also ends an engine to see that
 * its file goes with it.
 */
#include "shell/file_hand_over.h"

#include "engine/engine_context.h"
#include "engine_host/hosted_engine.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct RecordingOpener final : DesktopOpener {
    void openUrl(const QUrl& url) override { urls << url.toString(); }
    void openFile(const QString& path, const QString& mimeType) override
    {
        files << path + u' ' + mimeType;
    }
    QStringList urls;
    QStringList files;
};

TEST(FileHandOverTest, AddressesOpenAndBytesBecomeAPrivateFile)
{
    QTemporaryDir folder;
    RecordingOpener opener;
    handOverFile(
        {QByteArray("x"), QStringLiteral("https://example.test/a"), QStringLiteral("a.txt"), {}},
        opener, folder.path());
    EXPECT_EQ(opener.urls, QStringList{QStringLiteral("https://example.test/a")});
    EXPECT_TRUE(opener.files.isEmpty()); // an address wins; no file is written
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("a.txt"))));

    // Two kinds of address other than web ones and a text that is none at all are tried, then a
    // mailto one. The count of 2 further down is the first web address plus mailto, so none of
    // these three got through.
    for (const char16_t* refused :
         {u"javascript:alert(1)", u"file:///etc/passwd", u"not an address at all"})
        handOverFile({{}, QString::fromUtf16(refused), QStringLiteral("file"), {}}, opener,
                     folder.path());
    handOverFile({{}, QStringLiteral("mailto:someone@example.test"), QStringLiteral("file"), {}},
                 opener, folder.path());
    EXPECT_EQ(opener.urls.size(), 2);

    // With neither bytes nor an address there is nothing to open, and no empty file is handed
    // over.
    handOverFile({QByteArray(), std::nullopt, QStringLiteral("empty.txt"), {}}, opener,
                 folder.path());
    EXPECT_TRUE(opener.files.isEmpty());

    // Just the last part of the suggested name is used, so "../../etc/report.pdf" lands as
    // report.pdf directly in the folder.
    handOverFile({QByteArray("report"), std::nullopt, QStringLiteral("../../etc/report.pdf"),
                  QStringLiteral("application/pdf")},
                 opener, folder.path());
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(opener.files[0],
              folder.filePath(QStringLiteral("report.pdf")) + QStringLiteral(" application/pdf"));
    EXPECT_EQ(*readFileBytes(folder.filePath(QStringLiteral("report.pdf"))), QByteArray("report"));
    // The name ".." leaves no usable file name, so "file" takes its place. The check looks at the
    // start alone, because the recorded text goes on after the path.
    handOverFile({QByteArray("z"), std::nullopt, QStringLiteral(".."), {}}, opener, folder.path());
    EXPECT_TRUE(opener.files.last().startsWith(folder.filePath(QStringLiteral("file"))));
}

TEST(FileHandOverTest, AWindowsHandedOverFilesGoWhenItCloses)
{
    QTemporaryDir folder;
    RecordingOpener opener;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    {
        // The engine is current while the file is handed over, which ties the file to that
        // engine's shutdown.
        EngineContext engine({{}, QStringLiteral("window")});
        EngineContext::Scope scope(engine);
        handOverFile({QByteArray("report"), std::nullopt, QStringLiteral("report.pdf"), {}}, opener,
                     folder.path());
        ASSERT_TRUE(QFileInfo::exists(path));
        // The window's engine ends: its shutdown steps run.
        bool ended = false;
        auto ending = [&]() -> Task<> {
            // The limit is a point in time, not a duration: the engine's present monotonic time
            // plus the shutdown budget, both in microseconds.
            auto running = EngineShutdown::current().run(engine.clock().monotonicMicros() +
                                                         kShutdownBudget.microseconds);
            co_await std::move(running);
            ended = true;
        }();
        // The number of rounds is limited, so a shutdown step that never finishes fails the
        // assertion below instead of hanging the test.
        for (int i = 0; i < 200 && !ended; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(ended);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(FileHandOverTest, ThePrivateFolderIsTheUsersAlone)
{
    const QFileInfo info(privateHandOverFolder());
    ASSERT_TRUE(info.isDir());
    // The mask picks out reading by group or others and writing by others. Mode 0700 leaves 0 and
    // passes, while 0740 keeps the group's read bit and fails.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

} // namespace
} // namespace quorl
