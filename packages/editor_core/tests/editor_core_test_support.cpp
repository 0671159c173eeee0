#include "editor_core_test_support.h"

#include "base/env_switch.h"
#include "fs/files.h"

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
    const QString path = QStringLiteral(EDITOR_CORE_GOLDEN_DIR "/") + name;
    if (envSwitch("QUORL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(writeTextFileAtomically(path, actual).has_value());
        return;
    }
    const Result<QString> expected = readTextFile(path);
    ASSERT_TRUE(expected.has_value()) << "missing golden file " << name.toStdString()
                                      << "; run with QUORL_UPDATE_GOLDEN=1 to create it";
    EXPECT_EQ(actual.toStdString(), expected->toStdString())
        << "golden file " << name.toStdString();
}

} // namespace quorl::editor_core_test
