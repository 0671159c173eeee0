// The screen reader over the pinned CLI's own output, recorded by the real-CLI tests
// (QUORL_RECORD_AGENT_CLI=1): each stream read whole and in small chunks that split escape
// sequences and characters must give the same states, and a recorded first prompt replayed on
// fake time is typed as the back-end types it.

#include "agent_cli/tui_prompt_submitter.h"
#include "agent_cli/tui_reader.h"

#include "agent_cli_test_support.h"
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

// A recorded session (<name>.raw with its <name>.steps) replayed on fake time: each chunk comes
// as long after the step before it as it did when recorded; one recorded after the paste or the
// Enter comes only once the replay has typed that.
class RecordedSteps {
public:
    enum Step { start, send, paste, enter };

    explicit RecordedSteps(const char* name)
    {
        const QByteArray raw = recorded(name);
        QFile file(QStringLiteral(RECORDED_SCREENS "/2.1.358/") + QLatin1String(name) +
                   QStringLiteral(".steps"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        qsizetype offset = 0;
        Step step = start;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 2)
                continue;
            const std::int64_t at = fields[0].toLongLong();
            if (fields[1] == "chunk") {
                const qsizetype size = fields.value(2).toLongLong();
                m_chunks.push_back({at, step, raw.mid(offset, size)});
                offset += size;
                continue;
            }
            step = fields[1] == "send" ? send : fields[1] == "paste" ? paste : enter;
            m_recordedAt[step] = at;
        }
        EXPECT_EQ(offset, raw.size()) << name;
    }

    // The replay reached `step` at `now` (ms).
    void reached(Step step, std::int64_t now) { m_replayedAt[step] = now; }

    // Feeds the reader every chunk that is due at `now` (ms).
    void feedDue(CliTuiTextStreamer& reader, std::int64_t now)
    {
        for (Chunk& chunk : m_chunks) {
            if (chunk.fed)
                continue;
            if (chunk.after != start) {
                const std::optional<std::int64_t> replayed = m_replayedAt[chunk.after];
                if (!replayed || *replayed + chunk.at - m_recordedAt[chunk.after] > now)
                    continue;
            }
            reader.feed(chunk.bytes);
            chunk.fed = true;
        }
    }

private:
    struct Chunk {
        std::int64_t at;
        Step after;
        QByteArray bytes;
        bool fed = false;
    };
    std::vector<Chunk> m_chunks;
    std::int64_t m_recordedAt[4] = {};
    std::optional<std::int64_t> m_replayedAt[4];
};

// The CLI goes on animating its logo after it drew its input box, repainting only the cells that
// change; the prompt the back-end sends then (resetting the reader first) is typed at the first
// look at the screen, its echo is read in the box, and one Enter sends it.
TEST(RecordedScreensTest, TheFirstPromptIsTypedWhileTheLogoStillMoves)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    RecordedSteps steps("answer");
    CliTuiTextStreamer reader;
    steps.feedDue(reader, 0);
    ASSERT_EQ(extractInputLine(reader.screenLines()), QString());

    const std::int64_t sentAt = clock->monotonicMicros();
    const auto now = [&] { return (clock->monotonicMicros() - sentAt) / 1000; };
    steps.reached(RecordedSteps::send, now());
    reader.resetTurn();
    std::optional<std::int64_t> pastedAt;
    std::optional<QString> boxAtEnter;
    int enters = 0;
    QStringList reports;
    TuiPromptSubmitter::Collaborators with;
    with.typeText = [&](const QString& text) {
        if (text != QLatin1String("\x1b[201~"))
            return;
        pastedAt = now();
        steps.reached(RecordedSteps::paste, now());
    };
    with.pressEnter = [&] {
        if (enters++ == 0)
            boxAtEnter = extractInputLine(reader.screenLines());
        steps.reached(RecordedSteps::enter, now());
    };
    with.readScreen = [&] { return reader.screenLines(); };
    with.wait = [](Duration pause) -> Task<> {
        auto waiting = delay(pause);
        co_await std::move(waiting);
    };
    with.report = [&](const QString& line) { reports << line; };
    TuiPromptSubmitter submitter(with);
    std::optional<TuiSubmitOutcome> outcome;
    auto keeper = testing_support::storeInto(
        submitter.send(QStringLiteral("Say hello\nin two lines")), &outcome);
    while (!outcome && now() < 60000) {
        clock->advanceMillis(10);
        steps.feedDue(reader, now());
    }

    EXPECT_EQ(outcome, TuiSubmitOutcome::submitted);
    EXPECT_EQ(pastedAt, 0);
    EXPECT_EQ(boxAtEnter, QStringLiteral("Say hello"));
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

} // namespace
} // namespace quorl
