#pragma once

// Runs the built quorl program, as a user runs it from a terminal, for the tests of its commands.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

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

// Runs the program once for each argument list, as many at a time as the machine has cores, and
// answers their outputs in the order of `runs`. For tests that start the program hundreds of
// times: one run at a time leaves all but one core idle while each start loads the program.
inline std::vector<ProgramOutput> runQuorlPrograms(const std::vector<QStringList>& runs)
{
    const std::size_t atOnce = std::size_t(std::max(1, QThread::idealThreadCount()));
    std::vector<ProgramOutput> outputs(runs.size());
    std::deque<std::pair<std::size_t, std::unique_ptr<QProcess>>> running;
    std::size_t next = 0;
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && running.size() < atOnce) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral(QUORL_PROGRAM), runs[next]);
            running.emplace_back(next++, std::move(process));
        }
        // The oldest is waited for first; a later one that finishes meanwhile waits in its exit.
        auto [index, process] = std::move(running.front());
        running.pop_front();
        EXPECT_TRUE(process->waitForFinished(120'000)) << runs[index].join(u' ').toStdString();
        outputs[index] = {process->exitCode(), QString::fromUtf8(process->readAllStandardOutput()),
                          QString::fromUtf8(process->readAllStandardError())};
    }
    return outputs;
}

} // namespace quorl::test
