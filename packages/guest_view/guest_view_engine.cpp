/*
 * Represents one guest by the integer handle the plug-in gave it, and sends that handle along with
 * each call meant for this guest. Input, size and activation are posted without waiting; creation,
 * teardown and preview commands await the plug-in's response and turn a refusal into an Error.
 * After creation the channel is looked up anew for each call, because it can vanish before this
 * object does. The native-child flag, read from the creation reply and later raised by
 * fallBackToWindow(), decides which of the two visibility methods sends anything.
 */
#include "guest_view/guest_view_engine.h"

#include "guest_view/bridge_router.h"
#include "guest_view/guest_view_channel.h"

#include "guest_view/guest_fields.h"

#include "base/value_fields.h"
#include "base/value_map.h"

#include <cmath>

namespace quorl {

namespace {

using guest_fields::fieldOf;
using guest_fields::mapOf;

Value textList(const QStringList& texts)
{
    ValueList items;
    items.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

// A missing key and a value not held as an integer both give none, so the caller cannot tell them
// apart.
std::optional<std::int64_t> optionalInteger(const ValueMap& map, QStringView key)
{
    const Value value = value_fields::field(map, key);
    if (value.isInt())
        return value.toInt();
    return std::nullopt;
}

// Calls without an answer reach the plug-in while the engine runs (GuestViewChannel::existing).
void postToPlugin(const QString& method, const Value& arguments)
{
    if (GuestViewChannel* channel = GuestViewChannel::existing())
        channel->post(method, arguments);
}

} // namespace

QString GuestWindowRect::toString() const
{
    return QStringLiteral("GuestWindowRect(%1, %2, %3 x %4)")
        .arg(xPx)
        .arg(yPx)
        .arg(widthPx)
        .arg(heightPx);
}

GuestViewEngine::GuestViewEngine(std::int64_t handle, std::optional<std::int64_t> viewId,
                                 std::optional<std::int64_t> textureId, bool nativeChild)
    : m_handle(handle)
    , m_viewId(viewId)
    , m_textureId(textureId)
    , m_nativeChild(nativeChild)
{}

GuestViewEngine::~GuestViewEngine() = default;

Task<Result<std::shared_ptr<GuestViewEngine>>> GuestViewEngine::create(EngineConfig config)
{
    // A fixed first size: the view sends the real one once it is laid out.
    const Value arguments = mapOf({{u"entryArgs"_qs, textList(config.entryArgs)},
                                   {u"width"_qs, 800.0},
                                   {u"height"_qs, 600.0},
                                   {u"dpr"_qs, 1.0}});
    // The guest may call before its answer is read: the router must already listen.
    (void)BridgeRouter::current();
    auto calling = GuestViewChannel::current().invoke(u"createEngine"_qs, arguments);
    const MethodResponse response = co_await std::move(calling);
    if (!response.isSuccess())
        co_return tl::unexpected(guestViewCallError(u"createEngine"_qs, response));
    // A reply that is not a map gives null here and then counts as one without a handle.
    const ValueMap* reply = value_fields::mapOf(response.value());
    const std::optional<std::int64_t> handle =
        reply ? optionalInteger(*reply, u"engineHandle") : std::nullopt;
    // Without the handle no later call could name this guest, so its absence fails the creation;
    // viewId and textureId may be missing.
    if (!handle)
        co_return tl::unexpected(Error(QStringLiteral("TypeError"),
                                       QStringLiteral("createEngine answered without an integer "
                                                      "\"engineHandle\"")));
    // An absent or non-boolean flag counts as false, which makes this a texture guest.
    const bool nativeChild =
        value_fields::boolOf(value_fields::field(*reply, u"nativeChild")).value_or(false);
    co_return std::make_shared<GuestViewEngine>(*handle, optionalInteger(*reply, u"viewId"),
                                                optionalInteger(*reply, u"textureId"), nativeChild);
}

Task<Result<void>> GuestViewEngine::shutdownAll()
{
    auto ending = teardown(u"shutdownAll"_qs, Value());
    co_return co_await std::move(ending);
}

// Shared by shutdownAll() and dispose(). The parameters are taken by value because the coroutine
// still reads `method` for the error text after it has been suspended.
Task<Result<void>> GuestViewEngine::teardown(QString method, Value arguments)
{
    // An ending engine's guests end with the plug-in's shutdown.
    GuestViewChannel* channel = GuestViewChannel::existing();
    // With no channel left this is success, not an error, so disposing a guest late in the
    // engine's end does not fail.
    if (!channel)
        co_return Result<void>{};
    auto calling = channel->invoke(method, arguments);
    const MethodResponse response = co_await std::move(calling);
    // A process without the plug-in (a guest's own) has nothing to end.
    if (response.isSuccess() || response.isNotImplemented())
        co_return Result<void>{};
    co_return tl::unexpected(guestViewCallError(method, response));
}

void GuestViewEngine::activateRendering()
{
    postToPlugin(u"activateRendering"_qs, mapOf({{u"engineHandle"_qs, m_handle}}));
}

void GuestViewEngine::resize(double width, double height, double devicePixelRatio,
                             std::optional<GuestWindowRect> rect)
{
    Value arguments = mapOf({{u"engineHandle"_qs, m_handle},
                             {u"width"_qs, width},
                             {u"height"_qs, height},
                             {u"dpr"_qs, devicePixelRatio}});
    // The four pixel keys are sent together or not at all; without a rectangle the map holds only
    // the handle, logical size and ratio.
    if (rect) {
        // Inserting through this reference extends the map that `arguments` already holds, so
        // nothing has to be stored back.
        const MapRef& fields = arguments.toMap();
        fields->insert(Value(u"xPx"_qs), Value(rect->xPx));
        fields->insert(Value(u"yPx"_qs), Value(rect->yPx));
        fields->insert(Value(u"widthPx"_qs), Value(rect->widthPx));
        fields->insert(Value(u"heightPx"_qs), Value(rect->heightPx));
    }
    postToPlugin(u"resize"_qs, arguments);
}

void GuestViewEngine::sendPointer(double x, double y, int buttons, const QString& kind,
                                  double devicePixelRatio, double scroll, int modifiers)
{
    // Only the position is scaled: x = 100 at a ratio of 1.5 goes out as 150, while `scroll` is
    // passed on as given.
    postToPlugin(u"sendPointer"_qs, mapOf({{u"engineHandle"_qs, m_handle},
                                           {u"kind"_qs, kind},
                                           {u"x"_qs, x * devicePixelRatio},
                                           {u"y"_qs, y * devicePixelRatio},
                                           {u"buttons"_qs, buttons},
                                           {u"scroll"_qs, scroll},
                                           {u"modifiers"_qs, modifiers}}));
}

void GuestViewEngine::sendKey(std::optional<QString> character, const QString& type, int virtualKey,
                              int modifiers)
{
    // An absent character and an empty one look the same to the plug-in.
    postToPlugin(u"sendKey"_qs, mapOf({{u"engineHandle"_qs, m_handle},
                                       {u"type"_qs, type},
                                       {u"virtualKey"_qs, virtualKey},
                                       {u"character"_qs, character.value_or(QString())},
                                       {u"modifiers"_qs, modifiers}}));
}

// The counterpart of setVisible(): both send the same plug-in message, but the native-child flag
// lets only one of them through, so a caller may call both without a double send.
void GuestViewEngine::setTextureVisible(bool visible)
{
    if (m_nativeChild.value())
        return;
    postToPlugin(u"setVisible"_qs,
                 mapOf({{u"engineHandle"_qs, m_handle}, {u"visible"_qs, visible}}));
}

Task<Result<void>> GuestViewEngine::setVisible(bool visible)
{
    if (!m_nativeChild.value())
        co_return Result<void>{};
    // A vanished channel counts as done, since there is no guest left within reach to show or
    // hide.
    GuestViewChannel* channel = GuestViewChannel::existing();
    if (!channel)
        co_return Result<void>{};
    const Value arguments = mapOf({{u"engineHandle"_qs, m_handle}, {u"visible"_qs, visible}});
    auto calling = channel->invoke(u"setVisible"_qs, arguments);
    const MethodResponse response = co_await std::move(calling);
    if (!response.isSuccess())
        co_return tl::unexpected(guestViewCallError(u"setVisible"_qs, response));
    co_return Result<void>{};
}

Task<Result<void>> GuestViewEngine::sendMessage(QString method, std::optional<Value> arguments)
{
    // Absent arguments go out as an empty map, not as null.
    const Value call = mapOf({{u"engineHandle"_qs, m_handle},
                              {u"method"_qs, method},
                              {u"args"_qs, arguments.value_or(Value::map())}});
    GuestViewChannel* channel = GuestViewChannel::existing();
    // Unlike teardown() and setVisible(), a vanished channel is an error here, worded as the
    // missing plug-in: the caller must learn that its command never left, or it could wait for an
    // answer that cannot come.
    if (!channel)
        co_return tl::unexpected(
            guestViewCallError(u"sendToGuest"_qs, MethodResponse::notImplemented()));
    auto calling = channel->invoke(u"sendToGuest"_qs, call);
    const MethodResponse response = co_await std::move(calling);
    if (!response.isSuccess())
        co_return tl::unexpected(guestViewCallError(u"sendToGuest"_qs, response));
    co_return Result<void>{};
}

Task<Result<void>> GuestViewEngine::dispose()
{
    // Set before the shutdown call goes out, so that a fallBackToWindow() arriving while the
    // plug-in is still answering changes nothing.
    m_disposed = true;
    auto ending = teardown(u"shutdownEngine"_qs, mapOf({{u"engineHandle"_qs, m_handle}}));
    co_return co_await std::move(ending);
}

void GuestViewEngine::fallBackToWindow()
{
    // A guest created with a view id keeps the mode it was created in, and a disposed one must not
    // tell listeners of a switch.
    if (m_viewId || m_disposed)
        return;
    // From here on setTextureVisible() sends nothing and setVisible() starts to send; listeners of
    // nativeChildNotifier() learn of the switch through this value.
    m_nativeChild.setValue(true);
}

} // namespace quorl
