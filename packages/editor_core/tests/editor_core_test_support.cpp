#include "editor_core_test_support.h"

#include "testing/support/golden_file.h"

namespace quorl::editor_core_test {

EngineTest::EngineTest()
{
    initializeAppLogger({true, [this](LogLevel, const QString& line) { logLines << line; }});
}

QStringList EngineTest::loggedMessages() const
{
    QStringList messages;
    for (const QString& line : logLines)
        messages << line.sliced(line.indexOf(u' ') + 1);
    return messages;
}

void expectGolden(const QString& name, const QString& actual)
{
    quorl::testing::expectGoldenText(QStringLiteral(EDITOR_CORE_GOLDEN_DIR "/") + name, actual);
}

} // namespace quorl::editor_core_test
