// A 2,000-message chat receiving streamed text through the agent back-end router: the back-end
// replaces the last message with one more token, publishes the snapshot, the router re-publishes
// it, a listener reads it. CPU per event; beside it, what one copy of the whole conversation
// costs (what each event would cost if a snapshot were a copy).

#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/testing/fake_backend.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// A back-end that streams text into its last message.
class StreamingBackend final : public testing::FakeBackend {
public:
    using FakeBackend::FakeBackend;

    void seed(int count)
    {
        for (int i = 0; i < count; ++i) {
            AgentChatMessage message(QString::number(i), AgentMessageRole::agent,
                                     QStringLiteral("An earlier answer of some length."));
            message.blocks.push_back(
                AgentTextBlock{u"b" + QString::number(i), message.text, false});
            messageList = messageList.pushBack(std::move(message));
        }
    }

    // One streamed token: a new last message with the token appended to its text block. Every
    // 256 tokens the answer starts over, so that the text stays the length of a real answer.
    void streamToken(const QString& token)
    {
        const AgentChatMessage& last = messageList.back();
        const auto& block = std::get<AgentTextBlock>(last.blocks.back());
        const bool restart = ++m_tokens % 256 == 0;
        const QString text = restart ? token : last.text + token;
        std::vector<AgentMessageBlock> blocks = last.blocks;
        blocks.back() = block.copyWith(text, true);
        publish(messageList.set(messageList.size() - 1,
                                last.copyWith({.text = text, .blocks = blocks})));
    }

private:
    int m_tokens = 0;
};

void BM_StreamedEventThroughTheRouter(benchmark::State& state)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine({clock, {}});
    EngineContext::Scope scope(engine);
    auto active = std::make_shared<StreamingBackend>(QStringLiteral("claude"));
    auto other = std::make_shared<StreamingBackend>(QStringLiteral("deepseek"));
    active->seed(int(state.range(0)));
    auto router = *AgentBackendRouter::create(
        {{QStringLiteral("claude"), active}, {QStringLiteral("deepseek"), other}},
        QStringLiteral("claude"));
    std::size_t seen = 0;
    qsizetype lastLength = 0;
    Subscription listener = router->messagesStream().listen([&](const AgentMessageList& list) {
        seen = list.size();
        lastLength = list.back().text.size();
    });
    const QString token = QStringLiteral(" tok");
    for (auto _ : state) {
        active->streamToken(token);
        clock->flush(); // delivers the back-end's event, then the router's
        benchmark::DoNotOptimize(lastLength);
    }
    if (seen != std::size_t(state.range(0)))
        state.SkipWithError("the listener did not see the conversation");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StreamedEventThroughTheRouter)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// For comparison: copying the whole conversation once, as a per-event copy would.
void BM_CopyOfTheWholeConversation(benchmark::State& state)
{
    std::vector<AgentChatMessage> messages;
    for (int i = 0; i < state.range(0); ++i) {
        AgentChatMessage message(QString::number(i), AgentMessageRole::agent,
                                 QStringLiteral("An earlier answer of some length."));
        message.blocks.push_back(AgentTextBlock{u"b" + QString::number(i), message.text, false});
        messages.push_back(std::move(message));
    }
    for (auto _ : state) {
        std::vector<AgentChatMessage> copy = messages;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyOfTheWholeConversation)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorl

BENCHMARK_MAIN();
