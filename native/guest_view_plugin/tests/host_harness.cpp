#include "host_harness.h"

#include "guest_view_plugin/guest_channels.h"

#include "engine_host/engine_messenger.h"
#include "engine_host/platform_messenger.h"

#include "toolkit/images/external_images.h"

#include "base/value_map.h"
#include "engine/engine_mailbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace quorl::testing {

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

Value mapOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

Value field(const Value& map, const QString& key)
{
    if (!map.isMap())
        return Value();
    const Value* found = map.toMap()->find(Value(key));
    return found ? *found : Value();
}

HostHarness::HostHarness(GuestViewPlugin::Options options, EngineHost::EntryPoint guestEntry)
{
    EngineHost::Options hostOptions;
    const std::shared_ptr<Shared> shared = m_shared;
    hostOptions.entryPoints[QStringLiteral("main")] = [shared](EngineStart) -> Task<> {
        EngineMessenger::current().setMethodCallHandler(
            kGuestViewChannelName.toString(), [shared](const MethodCall& call, MethodReply reply) {
                reply.success();
                std::lock_guard lock(shared->mutex);
                shared->events.push_back({call.method, call.arguments});
            });
        co_return;
    };
    if (guestEntry)
        hostOptions.entryPoints[QStringLiteral("guest")] = guestEntry;
    hostOptions.platformPlugins.push_back(
        {QStringLiteral("guest_view"), [options](PlatformPluginRegistrar& registrar) {
             GuestViewPlugin::registerWith(registrar, options);
         }});
    hostOptions.exit.watchSignals = false;
    hostOptions.exit.exitProcess = [](int) {};
    m_host = std::make_unique<EngineHost>(std::move(hostOptions));
    Result<EngineId> started = m_host->startEngine(
        {QStringLiteral("main"), {}, std::nullopt, QStringLiteral("host"), nullptr});
    m_engine = started ? *started : 0;
}

HostHarness::~HostHarness()
{
    m_host.reset();
    QCoreApplication::processEvents();
}

MethodResponse HostHarness::call(const QString& method, Value arguments)
{
    auto answer = std::make_shared<std::optional<MethodResponse>>();
    const std::shared_ptr<EngineMailbox> engine = m_host->messenger(m_engine)->engineMailbox();
    engine->post([answer, method, arguments, back = m_host->platformMailbox()] {
        EngineMessenger::current().invokeMethod(kGuestViewChannelName.toString(), method, arguments,
                                                [answer, back](const MethodResponse& response) {
                                                    back->post(
                                                        [answer, response] { *answer = response; });
                                                });
    });
    spinUntil([&] { return answer->has_value(); });
    return answer->value_or(MethodResponse::error({QStringLiteral("TIMEOUT"), {}, {}}));
}

std::vector<GuestEvent> HostHarness::events()
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->events;
}

std::optional<GuestEvent>
HostHarness::waitForEvent(const QString& method, const std::function<bool(const Value&)>& matches,
                          int timeoutMs)
{
    std::optional<GuestEvent> found;
    spinUntil(
        [&] {
            for (const GuestEvent& event : events())
                if (event.method == method && (!matches || matches(event.arguments))) {
                    found = event;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

QImage HostHarness::texture(std::int64_t id)
{
    auto image = std::make_shared<std::optional<QImage>>();
    const std::shared_ptr<EngineMailbox> engine = m_host->messenger(m_engine)->engineMailbox();
    engine->post([image, id, back = m_host->platformMailbox()] {
        const QImage* frame = tk::ExternalImages::current().frame(id);
        QImage copy = frame ? frame->copy() : QImage();
        back->post([image, copy] { *image = copy; });
    });
    spinUntil([&] { return image->has_value(); });
    return image->value_or(QImage());
}

bool HostHarness::waitForTexture(std::int64_t id, const std::function<bool(const QImage&)>& matches,
                                 int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QImage frame = texture(id);
        if (!frame.isNull() && matches(frame))
            return true;
        spinUntil([] { return false; }, 30);
    }
    return false;
}

} // namespace quorl::testing
