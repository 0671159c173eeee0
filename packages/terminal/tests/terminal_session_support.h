#pragma once

// A program in a pseudo-terminal wired to a TerminalModel as the agents' terminal back-ends wire
// theirs: output through terminalText into the model, what the model sends into the program,
// the model's size onto the terminal. Tests spin the event loop until the screen shows what
// they wait for.

#include "async/event_waits.h"
#include "terminal/terminal_model.h"
#include "terminal/terminal_text.h"

#include "pty/pty_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorl::terminal_test {

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        processEventsOrWait(20);
    }
    return true;
}

struct TerminalSession {
    std::unique_ptr<PtyProcess> process;
    TerminalTextDecoder decoder;
    std::unique_ptr<TerminalModel> model;

    // Starts `program arguments` at the model's size (80x24 until resized).
    bool start(const QString& program, const QStringList& arguments)
    {
        model = std::make_unique<TerminalModel>(
            [this](const QByteArray& bytes) {
                if (process && !process->hasExited())
                    (void)process->write(bytes);
            },
            [this](int columns, int rows, int, int) {
                if (process && !process->hasExited())
                    (void)process->resize(rows, columns);
            });
        PtyStartOptions options;
        options.program = program;
        options.arguments = arguments;
        options.environment = {QStringLiteral("PATH=/usr/bin:/bin"),
                               QStringLiteral("TERM=xterm-256color"),
                               QStringLiteral("HOME=/tmp"), QStringLiteral("LANG=C.UTF-8")};
        options.rows = model->rows();
        options.columns = model->columns();
        Result<std::unique_ptr<PtyProcess>> started = PtyProcess::start(options);
        if (!started.has_value()) {
            ADD_FAILURE() << started.error().message.toStdString();
            return false;
        }
        process = std::move(*started);
        process->setOutputHandler(
            [this](const QByteArray& chunk) { model->write(decoder.decode(chunk)); });
        return true;
    }
    bool startShell(const QString& script)
    {
        return start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    }
    bool waitForScreen(const QString& text)
    {
        return spinUntil([&] { return model->screenLines().join(u'\n').contains(text); });
    }
};

} // namespace quorl::terminal_test
