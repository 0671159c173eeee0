#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(Files, AtomicWriteCreatesFoldersReplacesAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/state.json"));
    ASSERT_TRUE(writeTextFileAtomically(path, QStringLiteral("first")).has_value());
    ASSERT_TRUE(writeTextFileAtomically(path, QStringLiteral("второй")).has_value());
    const Result<QString> text = readTextFile(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QStringLiteral("второй"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
}

TEST(Files, WriteIntoAFileInsteadOfAFolderFailsCleanly)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(writeTextFileAtomically(blocker, QStringLiteral("x")).has_value());
    const Result<void> result = writeTextFileAtomically(blocker + QStringLiteral("/child"), {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, QStringLiteral("fs.write"));
}

TEST(Files, ReadingTextIsStrictUtf8AndDropsAByteOrderMark)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    const QString bom = dir.filePath(QStringLiteral("bom.txt"));
    ASSERT_TRUE(writeFileAtomically(bad, QByteArray("ok \xC3\x28", 5)).has_value());
    ASSERT_TRUE(writeFileAtomically(bom, QByteArray("\xEF\xBB\xBFhi")).has_value());

    const Result<QString> badText = readTextFile(bad);
    ASSERT_FALSE(badText.has_value());
    EXPECT_EQ(badText.error().kind, QStringLiteral("fs.encoding"));
    EXPECT_EQ(readTextFile(bom).value_or(QString()), QStringLiteral("hi"));

    const Result<QString> missing = readTextFile(dir.filePath(QStringLiteral("missing")));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, QStringLiteral("fs.read"));
}

} // namespace
} // namespace quorl
