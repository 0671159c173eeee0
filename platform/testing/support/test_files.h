#pragma once

// Files a test lays out on the disk for the code under test to find.

#include <QByteArray>
#include <QString>

namespace quorl::testing {

// Writes `bytes` to `path`, replacing what was there and making its folders; a file that cannot
// be written fails the test.
void writeTestFile(const QString& path, const QByteArray& bytes);

} // namespace quorl::testing
