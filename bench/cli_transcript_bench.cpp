// The agent CLI's transcript: one poll that reads 2 MB appended (4,000 lines) and parses them;
// the replay of a 50 MB transcript (the pinned CLI's captured lines, repeated) as the worker runs
// it; and one text delta applied to a conversation of 1,000 messages and published.

#include "agent_cli/appended_file_reader.h"
#include "agent_cli/cli_conversation.h"
#include "agent_cli/cli_transcript_parser.h"
#include "agent_cli/cli_transcript_replay.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Measures three stages of the agent CLI's transcript handling: reading and parsing appended
// bytes, replaying a whole transcript into messages, and applying one text delta to a long
// conversation. The poll case passes bytes from the file reader to a cutter, which hands single
// lines to the parser, and the parser adds events to a vector. The replay case starts from decoded
// text and reduces the parsed result to a message list. This helper builds one JSON line of about
// 520 bytes, newline included, for the poll case.
QByteArray assistantLine(int n)
{
    QByteArray line =
        R"({"type":"assistant","message":{"model":"m","content":[{"type":"text","text":")";
    line += "Line " + QByteArray::number(n) + " of the answer, " + QByteArray(350, 'x');
    line += R"("}],"stop_reason":null},"uuid":"0f0e0d0c-0b0a-4999-8888-777766665555"})";
    return line + '\n';
}

void BM_TranscriptPollOf2MB(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("t.jsonl"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    qint64 lines = 0;
    // At about 520 bytes a line, 2,097,152 bytes take roughly 4,000 lines; the exact count is
    // reported as a counter.
    while (file.size() < 2 * 1024 * 1024) {
        file.write(assistantLine(int(lines)));
        ++lines;
    }
    file.close();
    for (auto _ : state) {
        // Reader, cutter and parser are new in each iteration, because a reader kept from the last
        // one would already stand at the end of the file.
        AppendedFileReader reader(path, 0);
        JsonLinesCutter cutter;
        CliTranscriptParser parser;
        std::vector<CliTranscriptEvent> events;
        // The limit of 8 MiB lies well above the file's 2 MiB, so one read can take it whole.
        const QByteArray bytes = reader.readAppended(qint64(8) << 20).value();
        cutter.appendBytes(bytes, [&](QByteArrayView line) { parser.parseLineUtf8(line, events); });
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_TranscriptPollOf2MB)->Unit(benchmark::kMillisecond);

void BM_ReplayOf50MB(benchmark::State& state)
{
    QFile fixture(QStringLiteral(RECORDED_SCREENS "/2.1.358/transcript.jsonl"));
    fixture.open(QIODevice::ReadOnly);
    const QByteArray once = fixture.readAll();
    QByteArray text;
    // Whole copies are appended so that no line is cut; the text therefore ends past 50 MiB by
    // less than one copy.
    while (text.size() < 50 * 1024 * 1024)
        text += once;
    // The UTF-8 decoding is done once, outside the timed loop.
    const QString decoded = QString::fromUtf8(text);
    for (auto _ : state) {
        const AgentMessageList messages = reduceReplay(parseSidechannelJsonlForReplay(decoded));
        benchmark::DoNotOptimize(messages.size());
    }
}
BENCHMARK(BM_ReplayOf50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeltaPublishedInAThousandMessages(benchmark::State& state)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    ProjectAgentState agentState;
    CliConversationHooks hooks;
    std::size_t published = 0;
    // The hook is set before the conversation is built from it. Summing the list sizes gives the
    // published lists a visible use.
    hooks.messagesChanged = [&](const AgentMessageList& list) { published += list.size(); };
    CliConversation conversation(agentState, hooks);
    for (int i = 0; i < 999; ++i)
        conversation.addSystemMessage(QStringLiteral("message %1").arg(i));
    conversation.openSentTurn();
    const CliTranscriptEvent delta = CliTextDeltaEvent{QStringLiteral("A few more words.")};
    for (auto _ : state)
        conversation.handleTranscriptEvent(delta);
    benchmark::DoNotOptimize(published);
}
// The iteration count is fixed because the conversation is kept between deltas: 2,000 deltas of 17
// characters feed in 34,000 characters on every run, so timings stay comparable.
BENCHMARK(BM_DeltaPublishedInAThousandMessages)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
