#include "code_editor_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace quorl::code_editor_test {

CodeEditorEngineTest::CodeEditorEngineTest()
{
    initializeAppLogger({true, [this](LogLevel, const QString& line) { logLines << line; }});
}

void runCodeEditorUntil(FakeClock& clock, const std::function<bool()>& done)
{
    clock.flush();
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
        clock.flush();
    }
}

} // namespace quorl::code_editor_test
