// The engine host's message paths between threads:
//   - a method channel round trip engine -> platform -> engine (target: median under 50 us);
//   - 100,000 messages from one engine to another engine's port, in order (throughput).
// The platform thread runs its own event loop here, so that the benchmark thread can wait.

#include "engine_host/engine_host.h"
#include "engine_host/message_port.h"
#include "engine_host/method_channel.h"
#include "engine_host/platform_messenger.h"

#include "engine/engine_context.h"
#include "engine/engine_mailbox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

namespace quorl {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The receiving side of the port benchmark, on engine B's thread.
struct Inbox {
    std::unique_ptr<MessagePort> port;
    std::int64_t expected = 0;
    // The number the next message should carry. It is also the count received so far, since it
    // grows by one per message whether or not the number matched.
    std::int64_t next = 0;
    bool inOrder = true;
    // Points at a promise on the benchmark thread's stack. It is valid for one iteration, and the
    // next iteration's reset replaces it.
    std::promise<bool>* done = nullptr;
};

// Engines, their mailboxes and B's inbox, shared with the benchmark thread.
struct Harness {
    // Guards the mailboxes, inbox and inboxState while the engine threads fill them in. Once
    // start() has returned, nothing writes them again, so the benchmarks read them without
    // locking.
    std::mutex mutex;
    std::shared_ptr<EngineMailbox> a;
    std::shared_ptr<EngineMailbox> b;
    PortAddress inbox;
    Inbox* inboxState = nullptr;
    QThread* platform = nullptr;

    static Harness& instance()
    {
        static Harness harness;
        return harness;
    }

    void start()
    {
        std::promise<void> ready;
        platform = QThread::create([this, &ready] {
            EngineHost::Options options;
            options.exit.watchSignals = false;
            options.log = [](LogLevel, QStringView, const QString&) {};
            options.entryPoints = {{QStringLiteral("a"),
                                    [this](EngineStart) -> Task<> {
                                        std::lock_guard lock(mutex);
                                        a = EngineContext::require().mailbox();
                                        co_return;
                                    }},
                                   {QStringLiteral("b"), [this](EngineStart) -> Task<> {
                                        auto& state = EngineContext::require().slot<Inbox>();
                                        state.port = std::make_unique<MessagePort>();
                                        // Message i arrives as the list ["event", i], so index 1
                                        // holds its number. One mismatch keeps inOrder false until
                                        // the next reset, even if later numbers match again.
                                        state.port->setHandler([&state](const Value& message) {
                                            const std::int64_t i = message.toList()->at(1).toInt();
                                            state.inOrder = state.inOrder && i == state.next;
                                            ++state.next;
                                            // The equality test fires once per run, when the count
                                            // reaches expected. A second set_value on the same
                                            // promise would throw.
                                            if (state.next == state.expected && state.done)
                                                state.done->set_value(state.inOrder);
                                        });
                                        std::lock_guard lock(mutex);
                                        b = EngineContext::require().mailbox();
                                        inbox = state.port->address();
                                        inboxState = &state;
                                        co_return;
                                    }}};
            options.platformPlugins = {{QStringLiteral("echo"), [](PlatformPluginRegistrar& r) {
                                            r.messenger().setMethodCallHandler(
                                                QStringLiteral("bench/echo"),
                                                [](const MethodCall& call, MethodReply reply) {
                                                    reply.success(call.arguments);
                                                });
                                        }}};
            // A local of the thread function, so the host is built on the platform thread and
            // destroyed there too, after loop.exec() returns.
            EngineHost host(std::move(options));
            (void)host.startEngine({QStringLiteral("a"), {}, std::nullopt, {}, nullptr});
            (void)host.startEngine({QStringLiteral("b"), {}, std::nullopt, {}, nullptr});
            ready.set_value();
            QEventLoop loop;
            loop.exec();
        });
        platform->start();
        ready.get_future().wait();
        while (true) {
            // ready only says that the startEngine calls have returned, so this polls until both
            // entry points have stored their mailboxes. Engine b sets inbox and inboxState under
            // the same lock as its mailbox, so seeing b means they are set too.
            std::lock_guard lock(mutex);
            if (a && b)
                break;
        }
    }

    void stop()
    {
        // quit() ends the local QEventLoop in the thread function. The wait must come before the
        // delete, because a QThread must not be destroyed while it is running.
        platform->quit();
        platform->wait();
        delete platform;
    }
};

Task<> roundTrip(std::promise<double>* done)
{
    // The name must match the one the echo plugin registers. The channel is made before the clock
    // starts, so its construction is not timed.
    MethodChannel channel(QStringLiteral("bench/echo"));
    const auto start = SteadyClock::now();
    auto call = channel.invokeMethod(QStringLiteral("echo"), Value(1));
    MethodResponse response = co_await std::move(call);
    const double micros =
        std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
    // A steady clock never runs backwards, so -1 cannot be mistaken for a measured time and marks
    // a failed reply.
    done->set_value(response.isSuccess() ? micros : -1);
}

void BM_ChannelRoundTripEnginePlatformEngine(benchmark::State& state)
{
    Harness& harness = Harness::instance();
    std::vector<double> samples;
    for (auto _ : state) {
        std::promise<double> done;
        harness.a->post([&done] { (void)roundTrip(&done); });
        const double micros = done.get_future().get();
        if (micros < 0)
            state.SkipWithError("the echo failed");
        // SetIterationTime takes seconds, so 40 us is passed as 0.00004. The time was taken inside
        // the coroutine, which leaves out the post and the wake-up of this thread.
        state.SetIterationTime(micros / 1e6);
        samples.push_back(micros);
    }
    std::sort(samples.begin(), samples.end());
    // With 20,000 sorted samples the median is at index 10,000 and the 90th percentile at 18,000.
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p90_us"] = samples[samples.size() * 9 / 10];
}
BENCHMARK(BM_ChannelRoundTripEnginePlatformEngine)->UseManualTime()->Iterations(20000);

void BM_PortMessagesInOrder(benchmark::State& state)
{
    constexpr std::int64_t kMessages = 100000;
    Harness& harness = Harness::instance();
    for (auto _ : state) {
        std::promise<bool> done;
        Inbox* inbox = harness.inboxState;
        // The counters are reset on B's thread, where the handler uses them, so they need no lock.
        // This has to run before the first message of the iteration is handled: a message counted
        // earlier would be wiped by next = 0, and the count would then never reach expected.
        harness.b->post([inbox, &done] {
            inbox->expected = kMessages;
            inbox->next = 0;
            inbox->inOrder = true;
            inbox->done = &done;
        });
        harness.a->post([port = harness.inbox] {
            for (std::int64_t i = 0; i < kMessages; ++i)
                (void)port.send(Value::list({Value(QStringLiteral("event")), Value(i)}));
        });
        if (!done.get_future().get())
            state.SkipWithError("messages arrived out of order");
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
// The sending and receiving happen on the engine threads while this one waits, so wall-clock time
// is measured instead of this thread's CPU time.
BENCHMARK(BM_PortMessagesInOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Started after the argument check, so that a bad argument returns before any thread exists.
    quorl::Harness::instance().start();
    benchmark::RunSpecifiedBenchmarks();
    quorl::Harness::instance().stop();
    benchmark::Shutdown();
    return 0;
}
