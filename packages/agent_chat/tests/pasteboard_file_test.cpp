/*
 * Hands pasteboardFileFrom made-up clipboard contents and checks which file path comes back. The
 * one test goes down the order of preference: a regular file from the URL list, then a picture
 * written to disk, then nothing. QMimeData objects stand for the clipboard, so the system's own is
 * not touched.
 */
#include "agent_chat/pasteboard_file.h"

#include "fs/files.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorl {
namespace {

TEST(PasteboardFileTest, TheFirstRegularFileOfAUriListElseAnImageElseNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"notes.txt"_qs);
    ASSERT_TRUE(writeFileAtomically(file, "x"));
    const QString fifo = dir.filePath(u"pipe"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QMimeData list;
    // The four entries before the text file are a folder, a pipe, a missing path and a web
    // address, so the answer is right only if each of them is passed over.
    list.setUrls({QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(fifo),
                  QUrl::fromLocalFile(dir.filePath(u"gone"_qs)),
                  QUrl(u"https://example.com/a.png"_qs), QUrl::fromLocalFile(file)});
    EXPECT_EQ(pasteboardFileFrom(&list), file);

    QMimeData onlyFolders;
    onlyFolders.setUrls({QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(fifo)});
    EXPECT_EQ(pasteboardFileFrom(&onlyFolders), std::nullopt);

    QMimeData picture;
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    picture.setImageData(image);
    const std::optional<QString> saved = pasteboardFileFrom(&picture);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->endsWith(u"/pasted.png"_qs));
    EXPECT_EQ(QImage(*saved).size(), QSize(4, 3));
    const QFile::Permissions folder = QFileInfo(QFileInfo(*saved).path()).permissions();
    EXPECT_FALSE(folder & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
    // The call leaves the picture and its folder on disk, so the test removes them itself.
    QDir(QFileInfo(*saved).path()).removeRecursively();

    QMimeData text;
    text.setText(u"plain words"_qs);
    EXPECT_EQ(pasteboardFileFrom(&text), std::nullopt);
    EXPECT_EQ(pasteboardFileFrom(nullptr), std::nullopt);
}

} // namespace
} // namespace quorl
