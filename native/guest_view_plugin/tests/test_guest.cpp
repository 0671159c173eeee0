/*
 * Runs a small guest for the plug-in's tests: a one-colour picture that alternates on a timer,
 * reacts to a tap and obeys a few commands. runTestGuestProcess starts an engine with
 * testGuestMain as its entry point, which sets up the frame host, the command handler and the
 * timer. From then on the event loop drives everything: ticks and taps change the shared TestGuest
 * and redraw, and sendToHost carries events back.
 */
#include "test_guest.h"

#include "guest_view_plugin/guest_channels.h"
#include "guest_view_plugin/guest_view_plugin.h"
#include "guest_view_plugin/shared_frame_host.h"

#include "engine_host/engine_host.h"
#include "engine_host/engine_messenger.h"

#include "toolkit/hosts/engine_connection.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/gesture_detector.h"

#include "base/value_map.h"
#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <unistd.h>

namespace quorl::testing {

namespace {

// Kept in a slot of the engine context, not in testGuestMain's frame, because the timer, tap and
// command callbacks use it after that coroutine has returned.
struct TestGuest {
    std::unique_ptr<SharedFrameHost> surface;
    std::unique_ptr<QTimer> ticker;
    int count = 0;
    bool tapped = false;
};

Value fieldsOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

void sendToHost(const QString& method, Value arguments)
{
    EngineMessenger::current().invokeMethod(kGuestBridgeChannelName.toString(), method, arguments);
}

void draw(TestGuest& guest)
{
    // An even count gives the first colour, an odd one the second. Nothing resets tapped, so after
    // a tap the colour stays while the count goes on.
    const unsigned color = guest.tapped ? kTappedColor : kCounterColors[guest.count % 2];
    TestGuest* state = &guest;
    guest.surface->connection().binding().attachRootView(tk::make<tk::GestureDetector>(
        {.child = tk::make<tk::ColoredBox>({.color = tk::Color(color)}),
         .behavior = tk::HitTestBehavior::opaque,
         .onTapDown = [state](const tk::TapDownDetails& details) {
             // Set before the redraw below, which picks its colour from it and spares the host
             // waiting for the next tick.
             state->tapped = true;
             sendToHost(QStringLiteral("tapped"),
                        fieldsOf({{u"x"_qs, Value(details.globalPosition.dx)},
                                  {u"y"_qs, Value(details.globalPosition.dy)}}));
             draw(*state);
         }}));
}

// Unknown methods are ignored. "quit" uses _exit, which ends the whole process at once without
// destructors; a guest running inside its host's process would take the host with it.
void handleCommand(TestGuest& guest, const MethodCall& call)
{
    if (call.method == u"echo") {
        sendToHost(QStringLiteral("echoed"), call.arguments);
    } else if (call.method == u"truncate") {
        const SurfaceWriter* writer = guest.surface->writer();
        // Having no writer yet also counts as failed, so the answer tells something about the
        // seals only once a frame segment exists.
        const bool failed = !writer || ::ftruncate(writer->fd(), 4096) != 0;
        sendToHost(QStringLiteral("truncated"), fieldsOf({{u"failed"_qs, Value(failed)}}));
    } else if (call.method == u"quit") {
        ::_exit(3);
    }
}

} // namespace

Task<> testGuestMain(EngineStart start)
{
    (void)start;
    EngineContext& engine = EngineContext::require();
    TestGuest& guest = engine.slot<TestGuest>();
    guest.surface = std::make_unique<SharedFrameHost>(engine, SharedFrameHost::Options{});
    EngineMessenger::current().setMethodCallHandler(
        kGuestBridgeChannelName.toString(), [&guest](const MethodCall& call, MethodReply reply) {
            // Answered first, because "quit" does not return from handleCommand.
            reply.success();
            handleCommand(guest, call);
        });
    guest.ticker = std::make_unique<QTimer>();
    QObject::connect(guest.ticker.get(), &QTimer::timeout, [&guest] {
        ++guest.count;
        draw(guest);
    });
    guest.ticker->start(100);
    draw(guest);
    // Sent last: the command handler is installed and the first picture attached, so the host may
    // send commands as soon as it hears this.
    sendToHost(QStringLiteral("ready"), Value());
    co_return;
}

int runTestGuestProcess(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    EngineHost::Options options;
    options.entryPoints[QStringLiteral("main")] = testGuestMain;
    options.platformPlugins.push_back(
        {QStringLiteral("guest_view"),
         [](PlatformPluginRegistrar& registrar) { GuestViewPlugin::registerWith(registrar); }});
    EngineHost host(std::move(options));
    const Result<EngineId> started =
        host.startEngine({QStringLiteral("main"), QCoreApplication::arguments().mid(1),
                          std::nullopt, QStringLiteral("test guest"), nullptr});
    // Differs from the 3 of "quit", so the exit code tells a failed start from a requested end.
    if (!started)
        return 2;
    return app.exec();
}

} // namespace quorl::testing
