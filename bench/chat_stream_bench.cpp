// The chat while an answer streams: a 1,000-message conversation takes one delta after another
// through the agent router into the chat controller (what each delta costs outside layout), and
// the panel lays out and paints a frame after each (what a frame costs); a single message of
// 20,000 characters re-laid out per delta; and the mention list of a 50,000-file project.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/chat_stream_bench

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_blocks.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/chat_panel_widget.h"
#include "agent_chat/mentionable_files.h"
#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/testing/fake_backend.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/scroll_views.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// A back-end that streams text into its last message, restarting every 256 deltas so the answer
// keeps a real length.
class StreamingBackend final : public testing::FakeBackend {
public:
    using FakeBackend::FakeBackend;

    void seed(int count, const QString& text)
    {
        for (int i = 0; i < count; ++i) {
            AgentChatMessage message(
                QString::number(i), i % 2 ? AgentMessageRole::agent : AgentMessageRole::user, text);
            message.blocks.push_back(AgentTextBlock{u"b" + QString::number(i), text, false});
            messageList = messageList.pushBack(std::move(message));
        }
    }

    void streamDelta(const QString& delta)
    {
        const AgentChatMessage& last = messageList.back();
        const auto& block = std::get<AgentTextBlock>(last.blocks.back());
        const QString text = ++m_deltas % 256 == 0 ? delta : last.text + delta;
        std::vector<AgentMessageBlock> blocks = last.blocks;
        blocks.back() = block.copyWith(text, true);
        publish(messageList.set(messageList.size() - 1,
                                last.copyWith({.text = text, .blocks = blocks})));
    }

private:
    int m_deltas = 0;
};

std::shared_ptr<AgentBackendRouter> routerOver(std::shared_ptr<StreamingBackend> backend)
{
    return *AgentBackendRouter::create({{QStringLiteral("claude"), backend}},
                                       QStringLiteral("claude"));
}

void BM_DeltaThroughRouterAndController(benchmark::State& state)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine({clock, {}});
    EngineContext::Scope scope(engine);
    auto backend = std::make_shared<StreamingBackend>(QStringLiteral("claude"));
    backend->seed(int(state.range(0)), QStringLiteral("An earlier answer of some length."));
    auto router = routerOver(backend);
    AgentChatPanelController controller(router, {}, [] { return true; });
    int notified = 0;
    Subscription listening = controller.addListener([&] { ++notified; });
    for (auto _ : state) {
        backend->streamDelta(QStringLiteral(" word"));
        clock->flush();
    }
    if (controller.messages().size() != std::size_t(state.range(0)))
        state.SkipWithError("the controller did not see the conversation");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeltaThroughRouterAndController)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One delta and the frame after it, the panel showing the newest messages of the conversation.
void BM_DeltaAndFrameOfThePanel(benchmark::State& state)
{
    tk::ViewTester tester({.size = {480, 900}});
    auto backend = std::make_shared<StreamingBackend>(QStringLiteral("claude"));
    backend->seed(int(state.range(0)), QStringLiteral("An earlier answer with **bold** words."));
    auto router = routerOver(backend);
    ChatPanelServices services;
    services.agent = router;
    services.attachments = std::make_shared<AttachmentController>([] { return QString(); });
    tester.pumpView(makeChatPanelWidget(std::move(services)));
    tester.pump(Duration::fromMilliseconds(20));
    for (auto _ : state) {
        backend->streamDelta(QStringLiteral(" word"));
        tester.pump(Duration::fromMilliseconds(20));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeltaAndFrameOfThePanel)->Arg(1000)->Unit(benchmark::kMillisecond);

// A streaming answer of 20,000 characters, laid out again after each delta.
void BM_LongStreamingTextRelayout(benchmark::State& state)
{
    tk::ViewTester tester({.size = {480, 900}});
    QString text;
    while (text.size() < 20000)
        text += QStringLiteral("A sentence of the answer with `code` and **weight**. ");
    int delta = 0;
    for (auto _ : state) {
        const QString shown = text + QString::number(++delta);
        tester.pumpView(tk::make<tk::SingleChildScrollView>(
            {.child = tk::make<TextBlockWidget>({.text = shown, .streaming = true})}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LongStreamingTextRelayout)->Unit(benchmark::kMillisecond);

void BM_MentionableFilesOf50000(benchmark::State& state)
{
    QTemporaryDir project;
    for (int folder = 0; folder < 100; ++folder) {
        const QString dir = project.filePath(u"quorl/f%1"_qs.arg(folder));
        QDir().mkpath(dir);
        for (int i = 0; i < 500; ++i)
            QFile(dir + u"/page%1.quorl"_qs.arg(i)).open(QIODevice::WriteOnly);
    }
    for (auto _ : state) {
        const QStringList offered = mentionableFiles(project.path());
        benchmark::DoNotOptimize(offered.size());
    }
}
BENCHMARK(BM_MentionableFilesOf50000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace quorl
