#pragma once

// Runs the built quorl program, as a user runs it from a terminal, for the tests of its commands.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorl::test {

struct ProgramOutput {
    int exitCode = -1;
    QString out;
    QString errors;
};

// Waits up to two minutes: a render loads fonts and a loaded CI machine is slow.
inline ProgramOutput runQuorlProgram(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QUORL_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForFinished(120'000)) << arguments.join(u' ').toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace quorl::test
