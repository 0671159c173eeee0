/*
 * Runs the attachment controller and the mentionable-file listing against real files in temporary
 * folders. Paths go in through addPaths, takeAll stages them under the project's
 * .quorl/attachments, and purgeStaging clears that area apart from the files it is told to keep.
 * Both of the latter return tasks that finish drives with the fixture's clock, so a test looks at
 * the disk only after finish returns. The staging folders' names come from that same clock, which
 * is how the tests can predict them.
 */
#include "agent_chat/attachment_controller.h"
#include "agent_chat/mentionable_files.h"

#include "chat_test_support.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace quorl {
namespace {

using chat_test::ChatTest;
using chat_test::finish;

class AttachmentControllerTest : public ChatTest {
protected:
    QString write(const QString& relative, const QByteArray& bytes = "x") const
    {
        const QString path = dir.filePath(relative);
        EXPECT_TRUE(writeFileAtomically(path, bytes));
        return path;
    }
    QString project() const { return dir.filePath(u"project"_qs); }
    // QDir::System is in the filter so that dangling links and special files are listed too; a
    // stray one would otherwise go unnoticed. Sorting by name lets the result be compared with a
    // fixed list.
    QStringList stagingEntries() const
    {
        return QDir(project() + u"/.quorl/attachments"_qs)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }

    // Declared before the controller, so it is destroyed after it. The controller gets the project
    // root from a callback, and that folder does not exist until a test creates it.
    QTemporaryDir dir;
    AttachmentController attachments{[this] { return project(); }};
};

TEST_F(AttachmentControllerTest, AddPathsTakesRegularFilesOnly)
{
    const QString file = write(u"outside/a.png"_qs);
    const QString fifo = dir.filePath(u"pipe"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(file, dir.filePath(u"link.png"_qs)));
    int changes = 0;
    auto sub = attachments.addListener([&] { ++changes; });

    // Of six paths only the regular file and the link to it count. The folder, the pipe, the
    // device and the missing path are passed over without failing the batch.
    EXPECT_EQ(
        attachments.addPaths({dir.filePath(u"outside"_qs), fifo, u"/dev/null"_qs,
                              dir.filePath(u"missing"_qs), file, dir.filePath(u"link.png"_qs)}),
        2);
    // The batch of two notifies listeners once, not once for each file, and the later call that
    // takes nothing does not notify.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(attachments.attachments().size(), 2u);
    EXPECT_EQ(attachments.attachments()[0].mime, u"image/png"_qs);
    EXPECT_EQ(attachments.addPaths({fifo}), 0);
    EXPECT_EQ(changes, 1);

    // With two entries the valid indexes are 0 and 1, so 2 and -1 lie just outside either end and
    // must be ignored silently.
    attachments.removeAt(2);
    attachments.removeAt(-1);
    EXPECT_EQ(changes, 1);
    attachments.removeAt(1);
    EXPECT_EQ(attachments.attachments().size(), 1u);
    EXPECT_EQ(droppedFilePaths({dir.filePath(u"outside"_qs), file, QString(), fifo}),
              QStringList{file});
}

TEST_F(AttachmentControllerTest, TwoFilesInOneMillisecondGetTheirOwnFolders)
{
    QDir().mkpath(project());
    // Both sources are called same.txt, so a shared folder would make one copy collide with the
    // other.
    attachments.addPaths({write(u"one/same.txt"_qs, "first"), write(u"two/same.txt"_qs, "second")});
    const std::vector<AttachmentRef> staged = finish(*clock, attachments.takeAll());
    ASSERT_EQ(staged.size(), 2u);
    const QString ms = QString::number(clock->wallClockMillis());
    EXPECT_EQ(stagingEntries(), (QStringList{ms + u"_0"_qs, ms + u"_1"_qs}));
    EXPECT_TRUE(staged[1].path.endsWith(u".quorl/attachments/"_qs + ms + u"_1/same.txt"_qs))
        << staged[1].path.toStdString();
    EXPECT_EQ(*readFileBytes(staged[1].path), "second");
    EXPECT_TRUE(attachments.attachments().empty());
}

TEST_F(AttachmentControllerTest, FileAddedWhileStagingStaysForTheNextMessage)
{
    QDir().mkpath(project());
    attachments.addPaths({write(u"a.txt"_qs)});
    // The task is held unfinished so that the next addPaths falls between the call and its
    // completion.
    auto taking = attachments.takeAll();
    attachments.addPaths({write(u"late.txt"_qs)});
    const std::vector<AttachmentRef> staged = finish(*clock, std::move(taking));
    EXPECT_EQ(staged.size(), 1u);
    ASSERT_EQ(attachments.attachments().size(), 1u);
    EXPECT_TRUE(attachments.attachments()[0].path.endsWith(u"late.txt"_qs));
}

TEST_F(AttachmentControllerTest, StagingThroughAPlantedLinkIsRefused)
{
    const QString elsewhere = dir.filePath(u"elsewhere"_qs);
    QDir().mkpath(elsewhere);
    QDir().mkpath(project() + u"/.quorl"_qs);
    // The staging folder itself is a link out of the project. Following it would put copies in the
    // outside folder, so the result and that folder must both stay empty.
    ASSERT_TRUE(QFile::link(elsewhere, project() + u"/.quorl/attachments"_qs));
    attachments.addPaths({write(u"a.txt"_qs)});
    EXPECT_TRUE(finish(*clock, attachments.takeAll()).empty());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(AttachmentControllerTest, PurgeKeepsQueuedFoldersAndNeverFollowsLinks)
{
    QDir().mkpath(project());
    attachments.addPaths({write(u"a"_qs), write(u"b"_qs), write(u"c"_qs)});
    const std::vector<AttachmentRef> staged = finish(*clock, attachments.takeAll());
    ASSERT_EQ(staged.size(), 3u);
    // A link inside the staging area to a canary outside the project.
    const QString canary = write(u"canary/keep.txt"_qs, "alive");
    ASSERT_TRUE(
        QFile::link(dir.filePath(u"canary"_qs), project() + u"/.quorl/attachments/planted"_qs));

    // Files are named, yet whole folders are kept: the paths in _0 and _2 save those two, while _1
    // and the planted link go.
    finish(*clock, attachments.purgeStaging({staged[0].path, staged[2].path}));
    const QString ms = QString::number(clock->wallClockMillis());
    EXPECT_EQ(stagingEntries(), (QStringList{ms + u"_0"_qs, ms + u"_2"_qs}));
    EXPECT_EQ(*readFileBytes(canary), "alive");

    finish(*clock, attachments.purgeStaging({}));
    EXPECT_FALSE(QFileInfo::exists(project() + u"/.quorl/attachments"_qs));
}

TEST_F(AttachmentControllerTest, PurgeOfALinkedStagingFolderRemovesOnlyTheLink)
{
    const QString canary = write(u"outside/keep.txt"_qs, "alive");
    QDir().mkpath(project() + u"/.quorl"_qs);
    ASSERT_TRUE(QFile::link(dir.filePath(u"outside"_qs), project() + u"/.quorl/attachments"_qs));
    finish(*clock, attachments.purgeStaging({}));
    EXPECT_EQ(*readFileBytes(canary), "alive");
    EXPECT_FALSE(QFileInfo(project() + u"/.quorl/attachments"_qs).isSymLink());
}

TEST(MentionableFilesTest, ExtensionAndFolderRules)
{
    struct Case {
        const char* path;
        bool offered;
    };
    // The rows pin uneven rules: Photo.PNG passes in upper case but DATA.JSON does not, an image
    // counts under data but not at the root, and a dot-name at any depth rules a path out.
    const Case cases[] = {
        {"quorl/main.quorl", true},   {"data/items.json", true}, {"l10n/app_ru.arb", true},
        {"data/Photo.PNG", true},     {"data/manual.pdf", true}, {"data/song.mp3", false},
        {"notes.txt", false},         {"data/DATA.JSON", false}, {"logo.png", false},
        {".quorl/state.json", false}, {"a/.git/x.json", false},  {".hidden.json", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isMentionable(QString::fromUtf8(c.path)), c.offered) << c.path;
}

TEST(MentionableFilesTest, EightHundredFilesOfferTheFirstFiveHundredSorted)
{
    QTemporaryDir dir;
    for (int i = 0; i < 800; ++i)
        ASSERT_TRUE(writeFileAtomically(
            dir.filePath(u"quorl/p%1.quorl"_qs.arg(i, 3, 10, QChar(u'0'))), "x"));
    ASSERT_TRUE(writeFileAtomically(dir.filePath(u".quorl/hidden.json"_qs), "{}"));
    // By name both ".quorl" and "linked" sort before "quorl", so finding p000 at the front also
    // shows that neither was walked.
    ASSERT_TRUE(QFile::link(dir.filePath(u"quorl"_qs), dir.filePath(u"linked"_qs)));
    const QStringList offered = mentionableFiles(dir.path());
    ASSERT_EQ(offered.size(), 500);
    EXPECT_EQ(offered.front(), u"quorl/p000.quorl"_qs);
    EXPECT_EQ(offered.back(), u"quorl/p499.quorl"_qs);
    EXPECT_TRUE(mentionableFiles(std::nullopt).isEmpty());
    EXPECT_TRUE(mentionableFiles(dir.filePath(u"missing"_qs)).isEmpty());
}

} // namespace
} // namespace quorl
