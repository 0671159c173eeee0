/*
 * Gives each engine its guest_view plug-in and turns the program's calls into messages for preview
 * guests. registerWith ties the plug-in to the engine's channels and, in a guest process, lets the
 * first engine take the bridge. HandleMethodCall finds the guest by its handle in guests_;
 * sendTransport and sendToGuest then pick the route, a socket link to a guest process or the
 * messenger of an engine in this process. The marks for in-process guests are process-wide:
 * markNextEngineAsGuest has to run before the engine registers, because registerWith uses the mark
 * up.
 */
#include "guest_view_plugin/guest_view_plugin.h"

#include "guest_view_plugin/guest_arguments.h"
#include "guest_view_plugin/guest_channels.h"
#include "guest_view_plugin/preview_journal.h"

#include "engine_host/engine_host.h"
#include "engine_host/platform_messenger.h"
#include "engine_host/standard_method_codec.h"

#include "base/value_map.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <cmath>
#include <mutex>
#include <set>

namespace quorl {

namespace {

// Guards both the set of in-process guest engines and the flag for the next one, which the
// plug-ins of the process share.
std::mutex& inProcessMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<EngineId>& inProcessGuestEngines()
{
    static std::set<EngineId> engines;
    return engines;
}

// Set by an in-process guest's creator right before it starts the guest's engine, so that the
// engine's own plug-in marks it as a guest before its thread runs.
bool& nextEngineIsInProcessGuest()
{
    static bool next = false;
    return next;
}

// The bridge descriptor is the process's one link to its host: the first engine takes it.
bool& bridgeTaken()
{
    static bool taken = false;
    return taken;
}

} // namespace

// ---- Registration and role

void GuestViewPlugin::registerWith(PlatformPluginRegistrar& registrar, Options options)
{
    const EngineId engine = registrar.engine().id;
    {
        std::lock_guard lock(inProcessMutex());
        // The exchange clears the mark, so it counts for one engine: with the mark set, engine 7
        // registers and enters the set, and engine 8 after it stays an ordinary engine.
        if (std::exchange(nextEngineIsInProcessGuest(), false))
            inProcessGuestEngines().insert(engine);
    }
    auto plugin = std::make_shared<GuestViewPlugin>(registrar.host(), engine, std::move(options));
    // The messenger's handlers own the plug-in: it ends with the engine's channels.
    registrar.messenger().setMethodCallHandler(kGuestViewChannelName.toString(),
                                               [plugin](const MethodCall& call, MethodReply reply) {
                                                   plugin->HandleMethodCall(call, std::move(reply));
                                               });
    // The order of the two tests matters: the bridge is marked as taken only in a guest process. A
    // second engine there finds it taken and keeps just the handler above.
    if (isGuestProcess() && !std::exchange(bridgeTaken(), true)) {
        const std::optional<int> fd = bridgeFdArgument(QCoreApplication::arguments());
        plugin->setUpGuestRole(*fd);
        registrar.messenger().setMethodCallHandler(
            kGuestBridgeChannelName.toString(),
            [plugin](const MethodCall& call, MethodReply reply) {
                plugin->RelayGuestCallToHost(call, std::move(reply));
            });
        registrar.messenger().setMethodCallHandler(
            kGuestSurfaceChannelName.toString(),
            [plugin](const MethodCall& call, MethodReply reply) {
                plugin->relaySurfaceCallToHost(call, std::move(reply));
            });
    }
}

GuestViewPlugin::GuestViewPlugin(EngineHost& host, EngineId engine, Options options)
    : m_host(host)
    , m_engine(engine)
    , m_options(std::move(options))
{}

GuestViewPlugin::~GuestViewPlugin()
{
    // Set before the guests are ended, so that sendEvent stays silent while the engine's channels
    // are going away.
    m_destroying = true;
    shutdownAll();
    // Comes after shutdownAll, which can add to the processes still on their way out.
    endEndingProcessesNow();
    // Locked for the erase alone: the mutex is not recursive, and the plug-in of an in-process
    // guest engine takes it in this same destructor.
    std::lock_guard lock(inProcessMutex());
    inProcessGuestEngines().erase(m_engine);
}

// The first argument with the prefix decides, and later ones are not looked at. "--bridge-fd=3"
// gives 3 if descriptor 3 is a stream socket; "--bridge-fd=x" and "--bridge-fd=-1" give nothing.
std::optional<int> GuestViewPlugin::bridgeFdArgument(const QStringList& arguments)
{
    static const QString prefix = QStringLiteral("--bridge-fd=");
    for (const QString& argument : arguments) {
        if (!argument.startsWith(prefix))
            continue;
        bool ok = false;
        const int fd = argument.mid(prefix.size()).toInt(&ok);
        if (!ok || fd < 0 || !UnixSocket::isStreamSocket(fd))
            return std::nullopt;
        return fd;
    }
    return std::nullopt;
}

bool GuestViewPlugin::isGuestProcess()
{
    // The QCoreApplication has to exist by the first call: without it arguments() is empty, and
    // the static would keep the answer false for the rest of the process.
    static const bool guest = bridgeFdArgument(QCoreApplication::arguments()).has_value();
    return guest;
}

// Passing false takes back a mark that no engine has used up yet.
void GuestViewPlugin::markNextEngineAsGuest(bool guest)
{
    std::lock_guard lock(inProcessMutex());
    nextEngineIsInProcessGuest() = guest;
}

bool GuestViewPlugin::isInProcessGuestEngine(EngineId engine)
{
    std::lock_guard lock(inProcessMutex());
    return inProcessGuestEngines().contains(engine);
}

PlatformMessenger* GuestViewPlugin::messenger() const
{
    // Looked up anew at each use instead of being kept, and callers check it for null.
    return m_host.messenger(m_engine);
}

PlatformMessenger* GuestViewPlugin::guestMessenger(const GuestRecord& record) const
{
    // A record without an engine id has no messenger to look up; null tells the senders to drop
    // the message.
    return record.guestEngine_ ? m_host.messenger(record.guestEngine_) : nullptr;
}

void GuestViewPlugin::sendEvent(const QString& method, Value arguments)
{
    if (m_destroying)
        return;
    if (PlatformMessenger* platform = messenger())
        platform->invokeMethod(kGuestViewChannelName.toString(), method, arguments);
}

// ---- "guest_view"

void GuestViewPlugin::HandleMethodCall(const MethodCall& call, MethodReply reply)
{
    const QString& method = call.method;
    const Value& arguments = call.arguments;
    if (method == u"shutdownAll") {
        shutdownAll();
        reply.success();
        return;
    }
    if (!arguments.isMap()) {
        reply.error(QStringLiteral("INVALID_ARGS"), QStringLiteral("Expected a map"));
        return;
    }
    if (method == u"createEngine") {
        CreateEngine(arguments, std::move(reply));
        return;
    }
    const std::optional<std::int32_t> handle = ReadIntegerArgument(arguments, u"engineHandle");
    auto found = handle ? guests_.find(*handle) : guests_.end();
    // A missing or unknown handle is an empty success, not an error, so a call that arrives after
    // its guest has gone does no harm. This comes before the method name is checked, so
    // notImplemented is reached only with a live handle.
    if (found == guests_.end()) {
        reply.success();
        return;
    }
    GuestRecord& record = *found->second;
    if (method == u"resize") {
        resize(record, arguments);
    } else if (method == u"sendPointer") {
        Value pointer = Value::map();
        // The reference leads to the map inside pointer, so the inserts made through it fill the
        // value that is sent below.
        const MapRef& fields = pointer.toMap();
        fields->insert(Value(u"kind"_qs),
                       Value(ReadStringArgument(arguments, u"kind").value_or(QString())));
        // Physical pixels, truncated toward zero.
        const auto pixel = [&](QStringView key) {
            const double value = ReadRealArgument(arguments, key).value_or(0.0);
            // NaN and infinity become 0, and the clamp comes before the cast because converting a
            // double outside the integer's range is undefined. 12.9 gives 12, -7.5 gives -7 and
            // 1e12 gives 2147483647.
            const double whole = std::isfinite(value) ? std::trunc(value) : 0.0;
            return Value(std::int64_t(std::clamp(whole, -2147483648.0, 2147483647.0)));
        };
        fields->insert(Value(u"x"_qs), pixel(u"x"));
        fields->insert(Value(u"y"_qs), pixel(u"y"));
        fields->insert(Value(u"buttons"_qs),
                       Value(std::int64_t(ReadIntegerArgument(arguments, u"buttons").value_or(0))));
        fields->insert(Value(u"scroll"_qs),
                       Value(ReadRealArgument(arguments, u"scroll").value_or(0.0)));
        fields->insert(
            Value(u"modifiers"_qs),
            Value(std::int64_t(ReadIntegerArgument(arguments, u"modifiers").value_or(0))));
        sendTransport(record, kPointerMessage, pointer);
    } else if (method == u"sendKey") {
        Value key = Value::map();
        const MapRef& fields = key.toMap();
        fields->insert(Value(u"type"_qs),
                       Value(ReadStringArgument(arguments, u"type").value_or(QString())));
        fields->insert(
            Value(u"virtualKey"_qs),
            Value(std::int64_t(ReadIntegerArgument(arguments, u"virtualKey").value_or(0))));
        fields->insert(Value(u"character"_qs),
                       Value(ReadStringArgument(arguments, u"character").value_or(QString())));
        fields->insert(
            Value(u"modifiers"_qs),
            Value(std::int64_t(ReadIntegerArgument(arguments, u"modifiers").value_or(0))));
        sendTransport(record, kKeyMessage, key);
    } else if (method == u"setVisible") {
        // Kept in the record as well as sent, since logPlacement reports it with later placements.
        // A call without the field means visible.
        record.visible_ = ReadBoolArgument(arguments, u"visible").value_or(true);
        Value visible = Value::map();
        visible.toMap()->insert(Value(u"visible"_qs), Value(record.visible_));
        sendTransport(record, kVisibleMessage, visible);
    } else if (method == u"sendToGuest") {
        const std::optional<QString> name = ReadStringArgument(arguments, u"method");
        if (!name) {
            reply.error(QStringLiteral("INVALID_ARGS"),
                        QStringLiteral("sendToGuest needs a method name"));
            return;
        }
        // Missing arguments are sent as an empty map, so the guest gets a map in that case too.
        const Value* args = FindArgument(arguments, u"args");
        sendToGuest(record, *name, args ? *args : Value::map());
    } else if (method == u"setLifecycleState" || method == u"activateRendering") {
        // Guests of this platform have no lifecycle channel of their own; both stay empty
        // successes, as for a process guest.
    } else if (method == u"shutdownEngine") {
        // The record has to be shut down while the table still owns it; after the erase the
        // reference is dangling and must not be used.
        ShutdownGuest(record);
        guests_.erase(found);
    } else {
        reply.notImplemented();
        return;
    }
    // Says that the call was taken, not that the guest got it: the senders drop messages for ended
    // or unreachable guests without telling the caller.
    reply.success();
}

// ---- Toward a guest

void GuestViewPlugin::resize(GuestRecord& record, const Value& arguments)
{
    const double dpr = ReadRealArgument(arguments, u"dpr").value_or(1.0);
    const std::int32_t x = ReadIntegerArgument(arguments, u"xPx").value_or(0);
    const std::int32_t y = ReadIntegerArgument(arguments, u"yPx").value_or(0);
    const std::int32_t width =
        ReadIntegerArgument(arguments, u"widthPx")
            .value_or(physicalPixels(ReadRealArgument(arguments, u"width").value_or(0.0), dpr));
    const std::int32_t height =
        ReadIntegerArgument(arguments, u"heightPx")
            .value_or(physicalPixels(ReadRealArgument(arguments, u"height").value_or(0.0), dpr));
    // An empty size leaves the last placement, its log count and the guest's own size as they
    // were.
    if (width < 1 || height < 1)
        return;
    // The record is updated before logPlacement, which reads the rectangle and the ratio from it.
    record.placement_ = QRect(x, y, width, height);
    record.has_placement_ = true;
    // Zero, negative, NaN and infinite ratios are replaced by 1.0, in the record and in the
    // message to the guest.
    record.dpr_ = dpr > 0 && std::isfinite(dpr) ? dpr : 1.0;
    logPlacement(record);
    Value size = Value::map();
    size.toMap()->insert(Value(u"widthPx"_qs), Value(std::int64_t(width)));
    size.toMap()->insert(Value(u"heightPx"_qs), Value(std::int64_t(height)));
    size.toMap()->insert(Value(u"dpr"_qs), Value(record.dpr_));
    sendTransport(record, kResizeMessage, size);
}

void GuestViewPlugin::logPlacement(GuestRecord& record)
{
    // Dragging or resizing can produce a long run of placements, so each guest writes eight at
    // most. The eighth line carries the note that no more will follow.
    if (record.placement_log_count_ >= 8)
        return;
    ++record.placement_log_count_;
    const QRect& rect = record.placement_;
    journalLine(QStringLiteral("guest %1: placed at %2,%3 %4x%5 (dpr %6), visible=%7%8")
                    .arg(record.id_)
                    .arg(rect.x())
                    .arg(rect.y())
                    .arg(rect.width())
                    .arg(rect.height())
                    .arg(record.dpr_, 0, 'f', 2)
                    .arg(record.visible_ ? u"yes"_qs : u"no"_qs)
                    .arg(record.placement_log_count_ == 8 ? u" [further placements: not written]"_qs
                                                          : QString()));
}

// Sends one of the plug-in's own messages. A guest process gets it over its socket link, an
// in-process engine on the surface channel; a guest with neither a link nor a messenger loses the
// message, as nothing is queued here.
void GuestViewPlugin::sendTransport(GuestRecord& record, QStringView method, Value arguments)
{
    if (record.shutDown_)
        return;
    if (record.bridge_link_) {
        (void)record.bridge_link_->sendCall(method.toString(), arguments);
    } else if (PlatformMessenger* guest = guestMessenger(record)) {
        guest->invokeMethod(kGuestSurfaceChannelName.toString(), method.toString(), arguments);
    }
}

// Sends a message of the program's. In this process it has a channel apart from the transport's,
// but on a socket link both kinds travel together and only the name tells them apart, which is why
// transport names are refused for either kind of guest.
void GuestViewPlugin::sendToGuest(GuestRecord& record, const QString& method, Value arguments)
{
    // The transport's names are not the program's to send.
    if (record.shutDown_ || isTransportName(method))
        return;
    if (record.bridge_link_) {
        (void)record.bridge_link_->sendCall(method, arguments);
    } else if (PlatformMessenger* guest = guestMessenger(record)) {
        guest->invokeMethod(kGuestBridgeChannelName.toString(), method, arguments);
    }
}

} // namespace quorl
