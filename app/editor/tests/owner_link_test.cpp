// The owner link against a fake owner: a headless engine of a real engine host that registers the
// owner's port by name and speaks the attach, status and detach messages. The window's link runs
// in an engine of its own; the test watches its states from the main thread.

#include "async/event_waits.h"
#include "editor/machine_owner_link.h"

#include "engine_host/engine_host.h"
#include "engine_host/engine_ports.h"
#include "engine_host/message_port.h"
#include "engine_host/port_registry.h"

#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/engine_mailbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <unistd.h>

namespace quorl {
namespace {

// What the engines report, from their threads, to the test on the main thread.
class OwnerJournal {
public:
    void add(const QString& line)
    {
        std::lock_guard lock(m_mutex);
        m_lines << line;
    }
    // Returns a copy, so callers search it without holding the lock. Two calls in a row may
    // therefore see different journals; a test that compares positions takes one copy first.
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    bool has(const QString& line) const { return lines().contains(line); }
    int count(const QString& line) const { return int(lines().count(line)); }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// Gives each state the journal line the tests match. An unavailable link adds the problem's kind
// and detail, as in "unavailable refused: another owner holds the lock"; a missing kind becomes
// "-".
QString stateName(const OwnerLinkState& state)
{
    switch (state.kind) {
    case OwnerLinkState::Kind::connecting:
        return u"connecting"_qs;
    case OwnerLinkState::Kind::connected:
        return u"connected"_qs;
    case OwnerLinkState::Kind::unavailable:
        break;
    }
    const std::optional<ModelsProblem> problem = modelsProblemOf(state);
    return u"unavailable "_qs + (problem && problem->kind ? *problem->kind : u"-"_qs) + u": "_qs +
           (problem ? problem->detail : QString());
}

// The fake owner: registers the owner's port, greets whoever attaches and counts them.
struct FakeOwnerSlot {
    // The port lives in the engine's slot because fakeOwnerMain returns at once, and a local port
    // would end with it.
    std::unique_ptr<MessagePort> port;
    int clients = 0;
};

Task<> fakeOwnerMain(EngineStart, OwnerJournal* journal)
{
    FakeOwnerSlot& owner = EngineContext::require().slot<FakeOwnerSlot>();
    owner.port = std::make_unique<MessagePort>();
    owner.port->setHandler([journal, &owner](const Value& message) {
        // A message must be a list with at least two items, the tag and the address to answer to;
        // neither is checked before use.
        const ValueList& items = *message.toList();
        const QString tag = items.at(0).toString();
        const std::optional<PortAddress> reply = PortAddress::fromValue(items.at(1));
        // Noted before the reply address is looked at, so a message that cannot be answered still
        // appears in the journal.
        journal->add(u"owner got "_qs + tag);
        if (!reply)
            return;
        if (tag == u"attach") {
            // Attach and detach keep this count, and status reports it: after a single attach,
            // `clients` is 1.
            ++owner.clients;
            auto greeting = std::make_shared<ValueMap>();
            greeting->insert(u"pid"_qs, std::int64_t(::getpid()));
            (void)reply->send(
                Value::list({u"welcome"_qs, Value(greeting), controlPort().toValue()}));
        } else if (tag == u"status") {
            auto status = std::make_shared<ValueMap>();
            status->insert(u"pid"_qs, std::int64_t(::getpid()));
            status->insert(u"build"_qs, u"dev"_qs);
            status->insert(u"epoch"_qs, std::int64_t(1));
            status->insert(u"clients"_qs, std::int64_t(owner.clients));
            (void)reply->send(Value::list({u"status"_qs, Value(status)}));
        } else if (tag == u"detach") {
            --owner.clients;
            (void)reply->send(Value::list({u"detached"_qs}));
        }
    });
    // The name is registered once the handler is set, so whoever finds the port by name gets an
    // answer. A name still held by an earlier owner leaves a line in the journal.
    if (!PortRegistry::registerPort(owner.port->address(), kOwnerPortName.toString()))
        journal->add(u"owner name taken"_qs);
    co_return;
}

// The window: a link whose start callback asks the host for an owner engine, or refuses.
struct WindowSlot {
    // Kept in the slot so that the link goes on watching its owner after windowMain has returned.
    // `states` is declared second and so destroyed first, which ends the listening before the link
    // it reads is gone.
    std::unique_ptr<MachineOwnerLink> link;
    Subscription states;
};

class OwnerLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineHost::Options options;
        options.entryPoints[u"owner"_qs] = [this](EngineStart start) {
            return fakeOwnerMain(std::move(start), &m_journal);
        };
        options.entryPoints[u"window"_qs] = [this](EngineStart start) {
            return windowMain(std::move(start));
        };
        // With signals unwatched and an empty exitProcess, the host's exit in TearDown ends the
        // engines but not the test process.
        options.exit.watchSignals = false;
        options.exit.exitProcess = [](int) {};
        options.log = [](LogLevel, QStringView, const QString&) {};
        m_host = std::make_unique<EngineHost>(std::move(options));
    }

    void TearDown() override
    {
        // The windows go first: an owner ending before them would make them start connecting
        // again just as their engines stop, leaving that attempt suspended for good.
        for (const EngineId engine : m_host->engines()) {
            // `m_owner` holds the latest owner started, or 0 when there was none, in which case
            // every engine is ended here.
            if (engine != m_owner.load())
                m_host->endEngine(engine);
        }
        // At most the owner is left at this point; the exit request below ends it.
        waitFor([&] { return m_host->engines().size() <= 1; });
        m_host->requestExit(u"the test is over"_qs);
        waitFor([&] { return m_host->engines().empty(); });
        // The entry points captured `this` and the journal, so the host goes only after the
        // engines were given time to end.
        m_host.reset();
    }

    // Runs in the window's engine. "--refuse" makes the start callback fail, and "--leave" closes
    // the link right after the first connect returns.
    Task<> windowMain(EngineStart start)
    {
        // Read into a bool that the callback copies, because a reconnect calls it after this
        // coroutine and its `start` are gone.
        const bool refuse = start.arguments.contains(u"--refuse"_qs);
        OwnerClient::Options options;
        options.log = [this](const QString& line) { m_journal.add(u"log "_qs + line); };
        options.startTimeout = Duration::fromSeconds(5);
        std::shared_ptr<EngineMailbox> platform = m_host->platformMailbox();
        options.startOwner = [this, refuse, platform]() -> Task<Result<void>> {
            m_journal.add(u"start owner"_qs);
            if (refuse)
                co_return fail(u"owner.lockUnavailable"_qs, u"another owner holds the lock"_qs);
            // The start is posted to the platform mailbox and not awaited. The success returned
            // below therefore means only that an owner was asked for; the link still has to wait
            // for it to appear.
            platform->post([this] {
                const Result<EngineId> owner =
                    m_host->startEngine({u"owner"_qs, {}, std::nullopt, QString(), nullptr});
                if (owner)
                    m_owner = *owner;
            });
            co_return Result<void>();
        };
        WindowSlot& window = EngineContext::require().slot<WindowSlot>();
        window.link = std::make_unique<MachineOwnerLink>(std::move(options));
        // The listener holds the bare link pointer, which is fine as long as the subscription ends
        // before the link, as the order in WindowSlot ensures.
        window.states = window.link->state().addListener(
            [this, link = window.link.get()] { m_journal.add(stateName(link->state().value())); });
        auto connecting = window.link->connect();
        co_await std::move(connecting);
        m_journal.add(u"connect returned"_qs);
        if (start.arguments.contains(u"--leave"_qs)) {
            auto closing = window.link->close();
            co_await std::move(closing);
            m_journal.add(u"left"_qs);
        }
    }

    // Keeps the main thread's events running while it waits, in steps of 10 ms. The condition is
    // evaluated once more at the end, so one that comes true just at the deadline still counts.
    bool waitFor(const std::function<bool()>& done, int millis = 10000)
    {
        QDeadlineTimer deadline(millis);
        while (!done() && !deadline.hasExpired())
            processEventsOrWait(10);
        return done();
    }

    OwnerJournal m_journal;
    std::unique_ptr<EngineHost> m_host;
    std::atomic<EngineId> m_owner{0};
};

TEST_F(OwnerLinkTest, StartsAnOwnerWhenNoneRunsThenConnectsAndReconnectsWhenItEnds)
{
    ASSERT_TRUE(m_host->startEngine({u"window"_qs, {}, std::nullopt, QString(), nullptr}));
    ASSERT_TRUE(waitFor([&] { return m_journal.has(u"connected"_qs); }))
        << m_journal.lines().join(u'\n').toStdString();
    EXPECT_EQ(m_journal.count(u"start owner"_qs), 1);
    EXPECT_TRUE(m_journal.has(u"owner got attach"_qs));
    // A state built by default reads as starting, with no detail.
    EXPECT_EQ(modelsProblemOf(OwnerLinkState{}), (ModelsProblem{u"starting"_qs, QString()}));

    // The owner ends: the window connects again, starting a new owner itself.
    const EngineId first = m_owner;
    m_host->endEngine(first);
    // Waits for the count and not with has(), which the first connection's line would satisfy at
    // once.
    ASSERT_TRUE(waitFor([&] { return m_journal.count(u"connected"_qs) == 2; }))
        << m_journal.lines().join(u'\n').toStdString();
    const QStringList lines = m_journal.lines();
    EXPECT_EQ(m_journal.count(u"start owner"_qs), 2);
    // indexOf finds the first match. The first attempt brings no "connecting" line ahead of
    // "connected", so the first one found belongs to the reconnect; if there were none, -1 would
    // fail the check too.
    EXPECT_TRUE(lines.indexOf(u"connecting"_qs) > lines.indexOf(u"connected"_qs))
        << lines.join(u'\n').toStdString();
    EXPECT_NE(m_owner.load(), first);
}

TEST_F(OwnerLinkTest, AnOwnerThatRefusesToStartLeavesTheLinkUnavailableWithoutRetrying)
{
    ASSERT_TRUE(
        m_host->startEngine({u"window"_qs, {u"--refuse"_qs}, std::nullopt, QString(), nullptr}));
    ASSERT_TRUE(waitFor([&] { return m_journal.has(u"connect returned"_qs); }));
    // Needs no wait of its own: the window's engine journals the state change before "connect
    // returned".
    EXPECT_TRUE(m_journal.has(u"unavailable refused: another owner holds the lock"_qs))
        << m_journal.lines().join(u'\n').toStdString();
    // That something does not happen cannot be waited for, so events run for 300 ms to give a
    // retry the chance to show itself.
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        processEventsOrWait(10);
    EXPECT_EQ(m_journal.count(u"start owner"_qs), 1) << "no retry once unavailable";
}

TEST_F(OwnerLinkTest, LeavingDetachesFromTheOwnerAndNothingChangesTheLinkAfterwards)
{
    ASSERT_TRUE(
        m_host->startEngine({u"window"_qs, {u"--leave"_qs}, std::nullopt, QString(), nullptr}));
    ASSERT_TRUE(waitFor([&] { return m_journal.has(u"left"_qs); }))
        << m_journal.lines().join(u'\n').toStdString();
    EXPECT_TRUE(m_journal.has(u"owner got detach"_qs));
    // The baseline is taken after "left". Ending the owner is what triggers a reconnect in the
    // first test; here both the sum and the number of starts must stay as they are.
    const int states = m_journal.count(u"connected"_qs) + m_journal.count(u"connecting"_qs);
    m_host->endEngine(m_owner);
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        processEventsOrWait(10);
    EXPECT_EQ(m_journal.count(u"connected"_qs) + m_journal.count(u"connecting"_qs), states);
    EXPECT_EQ(m_journal.count(u"start owner"_qs), 1);
}

TEST(OwnerLinkProblems, StartTimeoutsAndRefusalsNameTheirKind)
{
    // Builds an unavailable state from an error code. The code decides the problem's kind, while
    // the detail passes through unchanged.
    const auto problem = [](const char16_t* kind) {
        return modelsProblemOf(OwnerLinkState{OwnerLinkState::Kind::unavailable,
                                              Error(QString::fromUtf16(kind), u"detail"_qs)});
    };
    EXPECT_EQ(problem(u"owner.startTimeout"), (ModelsProblem{u"timeout"_qs, u"detail"_qs}));
    EXPECT_EQ(problem(u"owner.alreadyRunning"), (ModelsProblem{u"refused"_qs, u"detail"_qs}));
    EXPECT_EQ(problem(u"owner.refusedToStart"), (ModelsProblem{u"refused"_qs, u"detail"_qs}));
    // A connected link has no problem, and neither has the absence of a state.
    EXPECT_EQ(modelsProblemOf(OwnerLinkState{OwnerLinkState::Kind::connected, std::nullopt}),
              std::nullopt);
    EXPECT_EQ(modelsProblemOf(std::nullopt), std::nullopt);
}

} // namespace
} // namespace quorl
