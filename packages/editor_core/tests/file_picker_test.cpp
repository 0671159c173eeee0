#include "editor_core/file_picker.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(FilePicker, AcceptTextsBecomeOneGroupOfExtensionsOrNoFilter)
{
    struct Case {
        const char* accept;
        std::optional<QStringList> extensions;
    };
    const Case cases[] = {
        {".PNG, image/*, text/csv",
         QStringList{u"png"_qs, u"jpg"_qs, u"jpeg"_qs, u"gif"_qs, u"webp"_qs, u"heic"_qs, u"bmp"_qs,
                     u"svg"_qs, u"csv"_qs}},
        {"text/plain", QStringList{u"txt"_qs, u"log"_qs, u"quorl"_qs, u"md"_qs}},
        {" , .Quorl ,", QStringList{u"quorl"_qs}},
        {"", std::nullopt},
        {"application/x-unknown", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typeGroupsForAccept(QString::fromUtf8(c.accept)), c.extensions) << c.accept;
}

TEST(FilePicker, MimeTypesComeFromTheTableByTheLastExtension)
{
    EXPECT_EQ(mimeTypeOfFileName(u"photo.final.JPG"_qs), u"image/jpeg");
    EXPECT_EQ(mimeTypeOfFileName(u"README"_qs), u"application/octet-stream");
    EXPECT_EQ(mimeTypeOfFileName(u"archive.tar.gz"_qs), u"application/octet-stream");
    EXPECT_EQ(mimeTypeOfFileName(u"notes.md"_qs), u"text/plain");
}

TEST(FilePicker, APickedFileReadsItsBytesAfreshOnEveryOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Makefile"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("all:");
    file.close();
    const QuorlPickedFile picked = pickedFileAt(path);
    EXPECT_EQ(picked.name, u"Makefile");
    EXPECT_EQ(picked.mimeType, u"application/octet-stream");
    EXPECT_EQ(picked.size, 4);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(" build");
    file.close();
    const std::unique_ptr<QIODevice> reader = picked.openRead();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->readAll(), "all: build");
    EXPECT_EQ(pickedFileAt(path, u"text/x-makefile"_qs).mimeType, u"text/x-makefile");
}

} // namespace
} // namespace quorl
