/*
 * Puts raw bytes on the disk for a test, with assertions that also catch a short write.
 */
#include "testing/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quorl::testing {

void writeTestFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file creates no folders, so they must come first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

} // namespace quorl::testing
