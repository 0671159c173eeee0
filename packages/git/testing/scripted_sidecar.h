#pragma once

// A scripted git engine for client tests: it records the lines written to it and prints what the
// test tells it to, on the current engine's clock (a kill delivers the exit on the next turn, as
// a real process would). Used on one engine thread.

#include "git/sidecar_io.h"

#include "engine/timer.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace quorl::git_testing {

class ScriptedSidecar final : public SidecarIo {
public:
    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }
    Result<void> writeLine(const QString& line) override;
    void kill() override;

    // What the engine prints.
    void print(const QByteArray& bytes);
    void printLine(const QByteArray& line) { print(line + "\n"); }
    void printError(const QByteArray& bytes);
    void hello(int protocol = 1);
    void exit(int code);

    QStringList written() const { return m_written; }
    bool killed() const { return m_killed; }
    bool exited() const { return m_exited; }

private:
    Handlers m_handlers;
    QStringList m_written;
    bool m_killed = false;
    bool m_exited = false;
    std::vector<Timer> m_timers;
};

// Starts scripted engines and keeps each one for the test.
struct ScriptedSidecars {
    std::vector<std::shared_ptr<ScriptedSidecar>> started;
    bool failStart = false;
    StartSidecar starter();
    ScriptedSidecar& last() { return *started.back(); }
};

} // namespace quorl::git_testing
