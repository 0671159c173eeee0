/*
 * Starts a preview guest on an engine of its own, stands in for the platform at the other end of
 * its channel, and turns the event loop by hand. A command goes out through send(); settle() or
 * deliver() then pumps Qt's queue and the engine's microtasks so the guest can act on it. The
 * guest's calls land in one event list, which the queries filter by name. Whether the fake clock
 * exists decides how time passes in settle() and advanceMillis(). Construction and teardown follow
 * a fixed order, because host, platform and guest all rely on the engine and its scope.
 */
#include "preview/testing/guest_driver.h"

#include "preview/preview_guest.h"

#include "editor_ui/l10n/editor_localizations.h"
#include "engine/engine_context.h"
#include "engine/engine_mailbox.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"
#include "engine_host/platform_messenger.h"

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/binding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace quorl {

// Named but not defined in the header, so the header can hold one by pointer without including the
// engine's own header.
struct GuestScope {
    explicit GuestScope(EngineContext& engine)
        : scope(engine)
    {}
    EngineContext::Scope scope;
};

namespace {

// A fixed number of turns, not a test for idleness: work that needs a longer chain of turns goes
// on in the next settle().
constexpr int kSettleRounds = 30;

// The driver owns the offscreen host; the guest only learns that frames have a place to go.
class OffscreenSurface final : public PreviewSurface {};

} // namespace

Value GuestEvent::field(const QString& key) const
{
    // Fields that are not a map give a default Value, so a test can ask an event without arguments
    // for a key and simply fail its expectation.
    return fields.isMap() ? fields.toMap()->value(Value(key)) : Value();
}

Value guestArguments(std::initializer_list<std::pair<QString, Value>> fields)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, value] : fields)
        map->insert(Value(key), value);
    return Value(std::move(map));
}

GuestDriver::GuestDriver(Options options)
{
    // With the system clock m_clock stays null, and that null is what the other methods test.
    if (!options.systemClock)
        m_clock = std::make_shared<FakeClock>();
    m_engine = std::make_unique<EngineContext>(EngineContext::Options{m_clock, u"guest"_qs});
    // Entered before the platform, host and guest are built, and left only after the host and
    // platform are gone.
    m_scope = std::make_unique<GuestScope>(*m_engine);
    m_platform =
        connectEngineChannels(m_engine->id(), m_engine->mailbox(), EngineMailbox::create());
    // Records the call, then answers success at once, so the guest never waits for a reply. The
    // handler captures this, so the platform must go before the event list does.
    m_platform->setMethodCallHandler(u"guest_view_bridge"_qs,
                                     [this](const MethodCall& call, MethodReply reply) {
                                         m_events.push_back({call.method, call.arguments});
                                         reply.success();
                                     });
    m_host = std::make_unique<tk::OffscreenHost>(
        *m_engine, tk::OffscreenHost::Options{.size = options.size,
                                              .devicePixelRatio = options.devicePixelRatio,
                                              .background = tk::Color(0xFF000000)});
    settle();
    auto started = runPreviewGuest(
        options.arguments,
        {.surfaceFactory = [](EngineContext&) { return std::make_unique<OffscreenSurface>(); },
         .texts = options.texts ? options.texts : &EditorLocalizations::english()});
    (void)started;
    settle();
}

GuestDriver::~GuestDriver()
{
    // The host and platform go first; settle() then runs what their going has queued while engine
    // and scope still stand. It copes with the missing host through its own null check.
    m_host.reset();
    m_platform.reset();
    settle();
    m_scope.reset();
    m_engine.reset();
}

void GuestDriver::send(const QString& command, Value arguments)
{
    m_platform->invokeMethod(u"guest_view_bridge"_qs, command, arguments);
}

void GuestDriver::deliver()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_engine->microtasks().drain();
}

void GuestDriver::settle()
{
    for (int round = 0; round < kSettleRounds; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (m_clock)
            m_clock->flush();
        else
            m_engine->microtasks().drain();
        // A drawn frame may queue more work, which the next round picks up. Only frames that
        // renderFrame() reports as drawn are counted.
        if (m_host && m_host->frameRequested() && m_host->renderFrame())
            ++m_framesDrawn;
    }
}

void GuestDriver::advanceMillis(std::int64_t ms)
{
    // On the system clock `ms` has no effect and this is a plain settle().
    if (m_clock)
        m_clock->advanceMillis(ms);
    settle();
}

bool GuestDriver::settleUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Checked between settles only, so the wait can overrun `timeoutMs` by one settle and one
        // pause. A condition that already holds returns true without settling.
        if (timer.elapsed() > timeoutMs)
            return false;
        settle();
        QThread::msleep(5);
    }
    return true;
}

std::vector<GuestEvent> GuestDriver::eventsNamed(const QString& name) const
{
    // Copies, so the result stays valid after clearEvents().
    std::vector<GuestEvent> named;
    for (const GuestEvent& event : m_events)
        if (event.name == name)
            named.push_back(event);
    return named;
}

QStringList GuestDriver::eventNames() const
{
    QStringList names;
    for (const GuestEvent& event : m_events)
        names << event.name;
    return names;
}

tk::Element* GuestDriver::rootElement() const
{
    return m_host ? m_host->binding().rootElement() : nullptr;
}

bool GuestDriver::shows(const QString& text) const
{
    tk::Element* root = rootElement();
    return root && !tk::Finder::byText(text).evaluate(*root).empty();
}

bool GuestDriver::showsTextContaining(const QString& part) const
{
    tk::Element* root = rootElement();
    if (!root)
        return false;
    // The text only describes the finder; the predicate does the matching, and an element that
    // shows no text never matches.
    const tk::Finder finder =
        tk::Finder::byPredicate(u"text containing "_qs + part, [part](const tk::Element& element) {
            const std::optional<QString> text = element.view().shownText();
            return text && text->contains(part);
        });
    return !finder.evaluate(*root).empty();
}

} // namespace quorl
