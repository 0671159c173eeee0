// The screen reader over the pinned CLI's own output, recorded by the real-CLI tests
// (QUORL_RECORD_AGENT_CLI=1): each stream read whole and in small chunks that split escape
// sequences and characters must give the same states.

#include "agent_cli/tui_reader.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorl {
namespace {

QByteArray recorded(const char* name)
{
    QFile file(QStringLiteral(RECORDED_SCREENS "/2.1.358/") + QLatin1String(name) +
               QStringLiteral(".raw"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QStringList screenAfter(const QByteArray& raw, qsizetype chunk)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    CliTuiTextStreamer reader;
    for (qsizetype at = 0; at < raw.size(); at += chunk)
        reader.feed(raw.mid(at, chunk));
    clock->advanceMillis(500);
    return reader.screenLines();
}

TEST(RecordedScreensTest, StatesOfThePinnedCli)
{
    for (const qsizetype chunk : {qsizetype(1) << 20, qsizetype(7), qsizetype(2)}) {
        SCOPED_TRACE(chunk);
        const QStringList ready = screenAfter(recorded("ready"), chunk);
        EXPECT_EQ(extractInputLine(ready), QString());
        EXPECT_EQ(extractPermissionMode(ready), QStringLiteral("auto"));
        EXPECT_FALSE(screenIsWorking(ready));
        EXPECT_FALSE(extractPickerQuestion(ready).has_value());

        const QStringList answer = screenAfter(recorded("answer"), chunk);
        EXPECT_TRUE(extractAssistantText(answer).value_or(QString()).contains(
            QStringLiteral("Hello from the fake model")))
            << answer.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(screenIsWorking(answer));

        const QStringList permission = screenAfter(recorded("permission"), chunk);
        const std::optional<TuiPicker> picker = extractPickerQuestion(permission);
        ASSERT_TRUE(picker.has_value()) << permission.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(picker->question.contains(QStringLiteral("touch made-by-tool")));
        EXPECT_EQ(picker->options.value(0), QStringLiteral("Yes"));
        EXPECT_EQ(picker->cursor, 0);
    }
}

} // namespace
} // namespace quorl
