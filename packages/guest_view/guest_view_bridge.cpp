/*
 * Talks to one guest through its engine: commands go out as named messages, and answers come back
 * later as events from the router. A request takes a fresh id, starts listening for the event that
 * carries it, and only then sends; a PendingReply takes whichever comes first of answer, time-out
 * and loss of the guest. Only a failed send gives an error Result; a time-out or a loss gives a
 * value, either null or a map with "error". Disposal unregisters the bridge, answers the waiting
 * requests and closes the streams, in that order.
 */
#include "guest_view/guest_view_bridge.h"

#include "guest_view/bridge_router.h"
#include "guest_view/guest_view_engine.h"

#include "guest_view/guest_fields.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/timer.h"

#include <array>
#include <cmath>

namespace quorl {

namespace {

using guest_fields::fieldOf;
using guest_fields::mapOf;

// "rendered" is not listed because onEvent() deals with it itself; a name outside this table never
// reaches the event stream.
constexpr std::array<std::pair<BridgeEventType, QStringView>, 15> kEventNames{{
    {BridgeEventType::ready, u"ready"},
    {BridgeEventType::log, u"log"},
    {BridgeEventType::error, u"error"},
    {BridgeEventType::warning, u"warning"},
    {BridgeEventType::navigate, u"navigate"},
    {BridgeEventType::screenshot, u"screenshot"},
    {BridgeEventType::renderRange, u"renderRange"},
    {BridgeEventType::renderProgress, u"renderProgress"},
    {BridgeEventType::sceneAudio, u"sceneAudio"},
    {BridgeEventType::state, u"state"},
    {BridgeEventType::stateSet, u"stateSet"},
    {BridgeEventType::bounds, u"bounds"},
    {BridgeEventType::selected, u"selected"},
    {BridgeEventType::records, u"records"},
    {BridgeEventType::textMetrics, u"textMetrics"},
}};

bool hasRequestId(const Value& data, std::int64_t id)
{
    return fieldOf(data, u"requestId") == Value(id);
}

// "requestId" first, then the caller's entries (which may replace it).
Value withRequestId(std::int64_t id, const Value& arguments)
{
    Value map = mapOf({{u"requestId"_qs, id}});
    if (const ValueMap* fields = value_fields::mapOf(arguments))
        for (const auto& [key, value] : *fields)
            map.toMap()->insert(key, value);
    return map;
}

// Keeps the fraction: 1500 microseconds become 1.5, where an integer division would give 1.
double millisecondsOf(Duration duration)
{
    return double(duration.microseconds) / 1000.0;
}

} // namespace

std::optional<BridgeEventType> bridgeEventTypeOf(const QString& name)
{
    for (const auto& [type, text] : kEventNames)
        if (name == text)
            return type;
    return std::nullopt;
}

// One answer being waited for: set by the matching event, the time-out, the guest's loss or, for
// a film, the end of the event stream. The waiting coroutine holds it, so its timer runs on also
// after the bridge is gone.
struct GuestViewBridge::PendingReply {
    SharedOutcome<Value> outcome;
    Subscription subscription;
    Subscription progress;
    Timer timer;
    // What finish() is given when the guest is lost or the bridge disposed; null unless the
    // request has an error value of its own.
    Value onLost;

    // The first call wins and later ones do nothing, so an answer and a time-out cannot both
    // count. The other sources are cancelled before the outcome is set, so none is still active
    // when the waiter goes on.
    void finish(Value value)
    {
        if (outcome.isSet())
            return;
        subscription.cancel();
        progress.cancel();
        timer.cancel();
        outcome.set(std::move(value));
    }
};

// Comes back as a successful value, so a caller of renderRange() has to look for "error" in the
// map.
Value GuestViewBridge::filmLostError()
{
    return mapOf({{u"error"_qs, u"the preview was reloaded while the film was being written — "
                                u"render it again"_qs}});
}

// Given for a lost guest as well as for a time-out. The 120s is plain text and does not follow
// kSceneAudioLimit.
Value GuestViewBridge::sceneAudioTimeoutError()
{
    return mapOf({{u"error"_qs, u"the preview did not answer in 120s"_qs}});
}

// The engine is dereferenced at once, so it must not be null. Calls kept for this handle are
// replayed in a microtask, by which time the engine registered second is in place too.
GuestViewBridge::GuestViewBridge(std::shared_ptr<GuestViewEngine> engine)
    : m_engine(std::move(engine))
{
    BridgeRouter& router = BridgeRouter::current();
    router.registerBridge(m_engine->handle(), this);
    router.registerEngine(m_engine.get());
}

GuestViewBridge::~GuestViewBridge()
{
    dispose();
}

// ---- Commands

Task<Result<void>> GuestViewBridge::send(QString command, std::optional<Value> arguments)
{
    // The local copy keeps the engine alive until the send is over, even if the bridge is
    // destroyed meanwhile.
    std::shared_ptr<GuestViewEngine> engine = m_engine;
    auto sending = engine->sendMessage(std::move(command), std::move(arguments));
    co_return co_await std::move(sending);
}

Task<Result<void>> GuestViewBridge::renderPreview(QString entryPath,
                                                  std::map<QString, QString> overrides)
{
    // Only the latest id counts when "rendered" arrives: after renders 1 and 2, a "rendered" for 1
    // is ignored. Overlapping renders share one m_settle, made before sending so that a quick
    // answer finds it.
    const std::int64_t id = ++m_renderCounter;
    m_lastRenderId = id;
    if (!m_settle)
        m_settle.emplace();
    Value files = Value::map();
    for (const auto& [path, text] : overrides)
        files.toMap()->insert(Value(path), Value(text));
    auto sending = send(
        u"renderPreview"_qs,
        mapOf({{u"entryPath"_qs, entryPath}, {u"overrides"_qs, files}, {u"requestId"_qs, id}}));
    co_return co_await std::move(sending);
}

Task<Result<void>> GuestViewBridge::reloadDocument()
{
    auto sending = send(u"reloadDocument"_qs, std::nullopt);
    co_return co_await std::move(sending);
}

Task<Result<void>> GuestViewBridge::setAppearance(QString brightness, std::optional<QString> locale)
{
    Value arguments = mapOf({{u"brightness"_qs, brightness}});
    // Without a locale the key is left out, whereas setAccount() sends an explicit null for no
    // key.
    if (locale)
        arguments.toMap()->insert(Value(u"locale"_qs), Value(*locale));
    auto sending = send(u"setAppearance"_qs, arguments);
    co_return co_await std::move(sending);
}

Task<Result<void>> GuestViewBridge::setAccount(std::optional<QString> key)
{
    auto sending = send(u"setAccount"_qs, mapOf({{u"key"_qs, key ? Value(*key) : Value()}}));
    co_return co_await std::move(sending);
}

Task<Result<void>> GuestViewBridge::setEnvironment(double designWidth)
{
    auto sending = send(u"setEnvironment"_qs, mapOf({{u"width"_qs, designWidth}}));
    co_return co_await std::move(sending);
}

// NaN and infinity are sent as 0, because converting them to an integer is undefined.
Task<Result<void>> GuestViewBridge::setSceneTime(double seconds)
{
    // std::round rounds halves away from zero: 0.0025 s is 3 ms.
    const double ms = std::isfinite(seconds) ? std::round(seconds * 1000.0) : 0.0;
    auto sending = send(u"setSceneTime"_qs, mapOf({{u"ms"_qs, std::int64_t(ms)}}));
    co_return co_await std::move(sending);
}

Task<Result<void>> GuestViewBridge::setSelectMode(bool enabled)
{
    auto sending = send(u"setSelectMode"_qs, mapOf({{u"enabled"_qs, enabled}}));
    co_return co_await std::move(sending);
}

Task<Result<void>> GuestViewBridge::commitSelection(double x, double y)
{
    auto sending = send(u"commitSelection"_qs, mapOf({{u"x"_qs, x}, {u"y"_qs, y}}));
    co_return co_await std::move(sending);
}

Task<Result<void>> GuestViewBridge::refreshAmbient()
{
    auto sending = send(u"refreshAmbient"_qs, Value::map());
    co_return co_await std::move(sending);
}

Task<Result<void>> GuestViewBridge::refreshAssets(QSet<QString> paths)
{
    ValueList items;
    for (const QString& path : paths)
        items.emplace_back(path);
    auto sending = send(u"refreshAssets"_qs, mapOf({{u"paths"_qs, Value::list(std::move(items))}}));
    co_return co_await std::move(sending);
}

// Only sends the command: a waiting renderRange() is not finished here and still ends by its own
// reply, time-out or loss.
Task<Result<void>> GuestViewBridge::cancelRenderRange()
{
    auto sending = send(u"cancelRender"_qs, Value::map());
    co_return co_await std::move(sending);
}

// ---- Requests

std::shared_ptr<GuestViewBridge::PendingReply>
GuestViewBridge::expect(BridgeEventType type, std::int64_t id, Value onLost)
{
    // Has to run before the command is sent, or a quick answer would find no listener. The type is
    // checked along with the id because the request, screenshot and range counters run separately,
    // so the same number can be waiting under several types.
    auto pending = std::make_shared<PendingReply>();
    pending->onLost = std::move(onLost);
    // The reply owns the subscription to this callback; a strong pointer in the callback could
    // form a cycle that keeps both alive.
    std::weak_ptr<PendingReply> weak = pending;
    pending->subscription = m_events.stream().listen([weak, type, id](const BridgeEvent& event) {
        auto reply = weak.lock();
        if (reply && event.type == type && hasRequestId(event.data, id))
            reply->finish(event.data);
    });
    track(weak);
    return pending;
}

// After the first wait nothing here touches the bridge, which may be gone by then; pending is held
// by the coroutine itself. The limit counts from the moment the send has succeeded, not from the
// call.
Task<Result<Value>> GuestViewBridge::sendAndAwait(std::shared_ptr<PendingReply> pending,
                                                  QString command, Value arguments, Duration limit,
                                                  Value onTimeout)
{
    auto sending = send(std::move(command), std::move(arguments));
    const Result<void> sent = co_await std::move(sending);
    if (!sent) {
        // Ends the subscription; the null is not seen, because the error is returned instead.
        pending->finish(Value());
        co_return tl::unexpected(sent.error());
    }
    // The answer or the guest's loss can come while the send is still awaited; a timer would then
    // have nothing to end.
    if (!pending->outcome.isSet()) {
        std::weak_ptr<PendingReply> weak = pending;
        pending->timer = Timer::singleShot(limit, [weak, onTimeout] {
            if (auto reply = weak.lock())
                reply->finish(onTimeout);
        });
    }
    auto answer = pending->outcome.wait();
    co_return co_await std::move(answer);
}

// A time-out and a lost guest both give null in a successful Result, so the caller cannot tell
// them apart.
Task<Result<Value>> GuestViewBridge::request(QString command, BridgeEventType replyType,
                                             Value arguments, Duration limit)
{
    const std::int64_t id = ++m_requestCounter;
    auto pending = expect(replyType, id, Value());
    auto waiting =
        sendAndAwait(pending, std::move(command), withRequestId(id, arguments), limit, Value());
    co_return co_await std::move(waiting);
}

Task<Result<Value>> GuestViewBridge::inspectState()
{
    auto asking = request(u"inspectState"_qs, BridgeEventType::state, Value::map());
    co_return co_await std::move(asking);
}

Task<Result<Value>> GuestViewBridge::setVariable(QString target, Value value)
{
    auto asking = request(u"setState"_qs, BridgeEventType::stateSet,
                          mapOf({{u"target"_qs, target}, {u"value"_qs, value}}));
    co_return co_await std::move(asking);
}

Task<Result<Value>> GuestViewBridge::records(QString action, std::optional<QString> collection,
                                             std::optional<Value> records)
{
    Value arguments = mapOf({{u"action"_qs, action}});
    if (collection)
        arguments.toMap()->insert(Value(u"collection"_qs), Value(*collection));
    if (records)
        arguments.toMap()->insert(Value(u"records"_qs), *records);
    // A "fill" writes before it answers; a short wait would report a written fill as lost.
    auto asking = request(u"records"_qs, BridgeEventType::records, arguments, kRecordsLimit);
    co_return co_await std::move(asking);
}

// inspectTree(), inspectScreen() and the two highlight calls share the bounds event, so the
// request id alone tells their answers apart.
Task<Result<Value>> GuestViewBridge::inspectTree()
{
    auto asking = request(u"inspectTree"_qs, BridgeEventType::bounds, Value::map());
    co_return co_await std::move(asking);
}

Task<Result<Value>> GuestViewBridge::inspectScreen()
{
    auto asking = request(u"inspectScreen"_qs, BridgeEventType::bounds, Value::map());
    co_return co_await std::move(asking);
}

Task<Result<Value>> GuestViewBridge::highlightElement(QString id, bool marked)
{
    Value arguments = mapOf({{u"id"_qs, id}});
    // Sent only when false, so a message without "marked" stands for marking the element.
    if (!marked)
        arguments.toMap()->insert(u"marked"_qs, false);
    auto asking = request(u"highlightElement"_qs, BridgeEventType::bounds, arguments);
    co_return co_await std::move(asking);
}

Task<Result<Value>> GuestViewBridge::clearHighlight()
{
    auto asking = request(u"clearHighlight"_qs, BridgeEventType::bounds, Value::map());
    co_return co_await std::move(asking);
}

Task<Result<Value>> GuestViewBridge::textMetrics(Value request)
{
    // The parameter hides the method of the same name, hence this->. It should be a map:
    // withRequestId() ignores any other value and sends the id alone.
    auto asking = this->request(u"textMetrics"_qs, BridgeEventType::textMetrics, request);
    co_return co_await std::move(asking);
}

Task<Result<std::optional<QByteArray>>> GuestViewBridge::captureScreenshot(double pixelRatio)
{
    const std::int64_t id = ++m_screenshotCounter;
    auto pending = expect(BridgeEventType::screenshot, id, Value());
    auto waiting = sendAndAwait(pending, u"captureScreenshot"_qs,
                                mapOf({{u"requestId"_qs, id}, {u"pixelRatio"_qs, pixelRatio}}),
                                kScreenshotLimit, Value());
    const Result<Value> answer = co_await std::move(waiting);
    if (!answer)
        co_return tl::unexpected(answer.error());
    // A null answer from a time-out or a lost guest has no "png" either, so it ends as an empty
    // optional in a successful Result, the same as an empty text does.
    const std::optional<QString> png = value_fields::nonEmptyTextOf(fieldOf(*answer, u"png"));
    if (!png)
        co_return std::optional<QByteArray>();
    co_return std::optional<QByteArray>(QByteArray::fromBase64(png->toLatin1()));
}

Task<Result<Value>> GuestViewBridge::renderRange(RenderRangeRequest request)
{
    const std::int64_t id = ++m_rangeCounter;
    auto pending = std::make_shared<PendingReply>();
    pending->onLost = filmLostError();
    std::weak_ptr<PendingReply> weak = pending;
    // A restarted guest ("ready") or the bridge's end loses the film being written.
    pending->subscription = m_events.stream().listen(
        [weak, id](const BridgeEvent& event) {
            auto reply = weak.lock();
            if (!reply)
                return;
            // A "ready" ends the film whatever its data. The matching event's map is copied, so
            // the caller gets a map of its own rather than the one other listeners share.
            if (event.type == BridgeEventType::ready)
                reply->finish(filmLostError());
            else if (event.type == BridgeEventType::renderRange && hasRequestId(event.data, id))
                reply->finish(Value(std::make_shared<ValueMap>(*event.data.toMap())));
        },
        {},
        [weak] {
            if (auto reply = weak.lock())
                reply->finish(filmLostError());
        });
    if (request.onProgress) {
        // A second subscription, so that progress does not finish the reply; finish() cancels
        // both. Events lacking a usable done or total are skipped.
        pending->progress = m_events.stream().listen(
            [id, onProgress = request.onProgress](const BridgeEvent& event) {
                if (event.type != BridgeEventType::renderProgress || !hasRequestId(event.data, id))
                    return;
                const std::optional<std::int64_t> done =
                    value_fields::truncatedInteger(fieldOf(event.data, u"done"));
                const std::optional<std::int64_t> total =
                    value_fields::truncatedInteger(fieldOf(event.data, u"total"));
                if (done && total)
                    onProgress(*done, *total);
            });
    }
    track(weak);

    Value arguments = mapOf({{u"requestId"_qs, id},
                             {u"fromMs"_qs, millisecondsOf(request.from)},
                             {u"toMs"_qs, millisecondsOf(request.to)},
                             {u"fps"_qs, request.fps},
                             {u"pixelRatio"_qs, request.pixelRatio},
                             {u"file"_qs, request.file ? Value(*request.file) : Value()},
                             {u"codec"_qs, request.codec}});
    // Refers to the map inside arguments, so the entries below are added to what is sent. Unset
    // optionals add no key, unlike file, which is sent as null; width and height go in pairs.
    const MapRef& fields = arguments.toMap();
    if (request.bitrate)
        fields->insert(Value(u"bitrate"_qs), Value(*request.bitrate));
    if (request.frameSize) {
        fields->insert(Value(u"frameWidth"_qs), Value(request.frameSize->width));
        fields->insert(Value(u"frameHeight"_qs), Value(request.frameSize->height));
    }
    if (request.outputSize) {
        fields->insert(Value(u"outWidth"_qs), Value(request.outputSize->width));
        fields->insert(Value(u"outHeight"_qs), Value(request.outputSize->height));
    }
    // A time-out gives null here, while a lost or restarted guest gives filmLostError().
    auto waiting = sendAndAwait(pending, u"renderRange"_qs, arguments, kRenderRangeLimit, Value());
    co_return co_await std::move(waiting);
}

Task<Result<Value>> GuestViewBridge::sceneAudio(Duration from, QString path, Duration to)
{
    // Drawn from the same counter as renderRange(), so the ids of films and sound never coincide.
    const std::int64_t id = ++m_rangeCounter;
    auto pending = expect(BridgeEventType::sceneAudio, id, sceneAudioTimeoutError());
    auto waiting = sendAndAwait(pending, u"sceneAudio"_qs,
                                mapOf({{u"requestId"_qs, id},
                                       {u"fromMs"_qs, millisecondsOf(from)},
                                       {u"toMs"_qs, millisecondsOf(to)},
                                       {u"path"_qs, path}}),
                                kSceneAudioLimit, sceneAudioTimeoutError());
    co_return co_await std::move(waiting);
}

void GuestViewBridge::track(std::weak_ptr<PendingReply> pending)
{
    // Entries of finished requests are swept out when a new one is added; being weak, they keep
    // nothing alive until then.
    std::erase_if(m_pending, [](const auto& entry) { return entry.second.expired(); });
    m_pending[m_nextPending++] = std::move(pending);
}

// ---- Events

void GuestViewBridge::previewSettled()
{
    // Cleared before it is set, so a render started by whoever was waiting gets a fresh m_settle
    // that is not wiped here. With no render outstanding this does nothing.
    if (std::optional<SharedOutcome<bool>> settle = std::exchange(m_settle, std::nullopt))
        if (!settle->isSet())
            settle->set(true);
}

void GuestViewBridge::onEvent(const QString& name, const Value& data)
{
    if (name == u"rendered") {
        if (fieldOf(data, u"requestId") == Value(m_lastRenderId))
            previewSettled();
        return;
    }
    if (name == u"ready")
        previewSettled();
    const std::optional<BridgeEventType> type = bridgeEventTypeOf(name);
    if (!type)
        return;
    m_events.add({*type, data});
}

// Waiting requests are answered before the listeners of m_lost hear the reason. The bridge stays
// registered and its streams stay open, so later events still get through.
void GuestViewBridge::onGuestLost(const QString& reason)
{
    previewSettled();
    answerEveryWaitingRequest();
    m_lost.add(reason);
}

void GuestViewBridge::answerEveryWaitingRequest()
{
    // The table is emptied first, because a finished request may lead to a new one, and track()
    // would then change it during the loop.
    for (auto& [key, weak] : std::exchange(m_pending, {}))
        if (auto pending = weak.lock())
            pending->finish(pending->onLost);
}

void GuestViewBridge::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is notified, so that a listener calling dispose() again, or the
    // destructor later, returns at once.
    m_disposed = true;
    // The router may already be gone when the engine ends before the panel.
    if (EngineContext* engine = EngineContext::current())
        if (BridgeRouter* router = engine->findSlot<BridgeRouter>()) {
            router->unregisterBridge(m_engine->handle());
            router->unregisterEngine(m_engine->handle());
        }
    previewSettled();
    // Nothing answers a disposed bridge: its waiting requests get what a lost guest gives them
    // now rather than at their time-outs, which a paused or ending program never reaches.
    answerEveryWaitingRequest();
    // Closed last: the answers above have already cancelled their subscriptions, so a waiting film
    // is not answered again by the end of the stream.
    m_events.close();
    m_lost.close();
}

} // namespace quorl
