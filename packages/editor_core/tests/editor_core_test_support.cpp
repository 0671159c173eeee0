/*
 * Steps engine tasks on fake time by alternating the clock with Qt events, and prepares captured
 * logs and golden files for comparison.
 */
#include "editor_core_test_support.h"

#include "testing/support/golden_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace quorl::editor_core_test {

EngineTest::EngineTest()
{
    initializeAppLogger({true, [this](LogLevel, const QString& line) { logLines << line; }});
}

QStringList EngineTest::loggedMessages() const
{
    QStringList messages;
    // Without a space indexOf gives -1, so sliced(0) keeps the whole line.
    for (const QString& line : logLines)
        messages << line.sliced(line.indexOf(u' ') + 1);
    return messages;
}

void runUntil(FakeClock& clock, const std::function<bool()>& done)
{
    clock.flush();
    // This deadline is real time. A task waiting for fake time leaves `done` false, so callers
    // must check the outcome.
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
        clock.flush();
    }
}

void expectGolden(const QString& name, const QString& actual)
{
    quorl::testing::expectGoldenText(QStringLiteral(EDITOR_CORE_GOLDEN_DIR "/") + name, actual);
}

} // namespace quorl::editor_core_test
