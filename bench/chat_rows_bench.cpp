// The chat message screen's data: rows of a 1,000-message transcript with 20 tool calls per
// message (budget 20 ms), re-rowing only the message a streaming delta touched (0.5 ms), an image
// lookup among 1,000 messages (50 us), and the message screen rebuilt for one streaming delta
// (4 ms).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/chat_rows_bench

#include "agent_chat/chat_image_store.h"
#include "agent_chat/chat_message_list.h"
#include "agent_chat/chat_message_rows.h"
#include "base/value_map.h"

#include "toolkit/material/material.h"
#include "toolkit/testing/view_tester.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// Builds message m in a fixed shape of 22 blocks: an opening text, 20 finished tool calls, and a
// closing text. The closing text must stay last, because the streaming benchmarks below take
// blocks.back() as an AgentTextBlock and std::get throws on any other kind.
AgentChatMessage messageNumber(int m)
{
    AgentChatMessage message(u"m"_qs + QString::number(m), AgentMessageRole::agent, QString());
    message.blocks.push_back(AgentTextBlock{
        .id = message.id + u"-t"_qs, .text = u"Looking at the pages."_qs, .streaming = false});
    for (int c = 0; c < 20; ++c) {
        auto input = std::make_shared<ValueMap>();
        input->insert(Value(u"path"_qs), Value(u"pages/p"_qs + QString::number(c) + u".quorl"));
        // Block ids carry the message id, so call 3 of message 7 is "m7-c3" with result "m7-r3",
        // while toolUseId is just "3" and repeats from message to message. Only the last call, c
        // == 19, has image data in its result, which gives one image per message.
        AgentToolUseBlock call{
            .id = message.id + u"-c"_qs + QString::number(c),
            .toolUseId = QString::number(c),
            .name = u"Read"_qs,
            .input = Value(input),
            .status = AgentToolStatus::success,
            .result = AgentToolResultBlock{.id = message.id + u"-r"_qs + QString::number(c),
                                           .content = u"ok"_qs,
                                           .isError = false,
                                           .imageBase64 =
                                               c == 19 ? std::optional(u"UE5H"_qs) : std::nullopt}};
        message.blocks.push_back(std::move(call));
    }
    message.blocks.push_back(
        AgentTextBlock{.id = message.id + u"-e"_qs, .text = u"Done."_qs, .streaming = false});
    return message;
}

// Ids run from "m0" to "m999", and the messages hold 20,000 tool calls between them.
AgentMessageList transcript()
{
    std::vector<AgentChatMessage> messages;
    for (int m = 0; m < 1000; ++m)
        messages.push_back(messageNumber(m));
    return AgentMessageList(messages);
}

void rowsOfTheWholeTranscript(benchmark::State& state)
{
    const AgentMessageList messages = transcript();
    // One iteration walks the whole list, so the reported time is for 1,000 messages and not for
    // one.
    for (auto _ : state)
        for (const AgentChatMessage& message : messages)
            benchmark::DoNotOptimize(chatMessageRow(message, {}, {}));
}
BENCHMARK(rowsOfTheWholeTranscript)->Unit(benchmark::kMillisecond);

void rowsOfOneStreamingMessage(benchmark::State& state)
{
    AgentChatMessage message = messageNumber(7);
    int delta = 0;
    for (auto _ : state) {
        auto& text = std::get<AgentTextBlock>(message.blocks.back());
        // The text is never reset: "Done." becomes "Done.x1", then "Done.x1x2", so later
        // iterations row a slightly longer message.
        text.text += u"x"_qs + QString::number(++delta);
        text.streaming = true;
        benchmark::DoNotOptimize(chatMessageRow(message, {}, {}));
    }
}
BENCHMARK(rowsOfOneStreamingMessage)->Unit(benchmark::kMicrosecond);

void imageLookupAmongAThousandMessages(benchmark::State& state)
{
    ChatImageStore store;
    const AgentMessageList messages = transcript();
    // The callback holds its own copy of the list, so it does not depend on the local variable.
    store.registerMessages([messages] { return messages; });
    int i = 0;
    for (auto _ : state) {
        // A new id each time: no cache hit, only the index.
        benchmark::DoNotOptimize(
            store.nameFor(u"chat-image/att-m"_qs + QString::number(i++ % 1000) + u"-0"_qs));
    }
}
BENCHMARK(imageLookupAmongAThousandMessages)->Unit(benchmark::kMicrosecond);

void screenRebuiltForOneDelta(benchmark::State& state)
{
    QFile file(QStringLiteral(CHAT_MESSAGE_SCREEN));
    file.open(QIODevice::ReadOnly);
    const QString screen = QString::fromUtf8(file.readAll());
    tk::ViewTester t;
    AgentChatMessage message = messageNumber(3);
    int delta = 0;
    // Captures by reference, so each call sees the text as last edited. Building the one-message
    // list and the widgets is part of the measured time.
    auto show = [&] {
        t.pumpView(tk::make<tk::Material>(
            {.child = tk::make<ChatMessageList>(
                 {.messages = AgentMessageList{message}, .markup = screen})}));
    };
    // The first build happens before the loop, so the timed pumps go to a tester that already
    // shows the message.
    show();
    for (auto _ : state) {
        auto& text = std::get<AgentTextBlock>(message.blocks.back());
        text.text += u" more"_qs + QString::number(++delta);
        text.streaming = true;
        show();
    }
}
BENCHMARK(screenRebuiltForOneDelta)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
