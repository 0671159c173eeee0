/*
 * Carries out the preview backend's operations by calling the guest view bridge and awaiting its
 * reply. Each coroutine copies the shared bridge pointer into its own frame before it awaits and
 * uses no member afterwards, so the bridge outlives the wait even if the backend does not. Most
 * replies go back as they came; those about the tree, the screen, text metrics and the selection
 * are unpacked here. A failed bridge call stays an error result, while an error that the guest
 * reports inside a screen or metrics reply becomes a map with an error field in a successful
 * result.
 */
#include "preview/toolkit_embedded_backend.h"

#include "guest_view/guest_view_bridge.h"

#include "base/json.h"
#include "guest_view/guest_fields.h"

#include "base/value_fields.h"
#include "base/value_map.h"

#include <cmath>

namespace quorl {

namespace {

using guest_fields::fieldOf;
using guest_fields::mapOf;

// Rounds to the nearest millionth of a second instead of cutting off: 0.0333337 s is 33333.7 and
// becomes 33334, not 33333.
Duration durationOf(double seconds)
{
    return {std::int64_t(std::llround(seconds * 1e6))};
}

// One shape for errors the guest reports and for those found while decoding here, so a caller
// looks for the same field in both cases.
Value errorMap(const QString& text)
{
    Value map = Value::map();
    map.toMap()->insert(Value(u"error"_qs), Value(text));
    return map;
}

} // namespace

ToolkitEmbeddedBackend::ToolkitEmbeddedBackend(std::shared_ptr<GuestViewBridge> bridge)
    : m_bridge(std::move(bridge))
{}

Task<Result<void>> ToolkitEmbeddedBackend::render(QString entryPath,
                                                  std::map<QString, QString> overrides)
{
    auto bridge = m_bridge;
    auto sending = bridge->renderPreview(std::move(entryPath), std::move(overrides));
    co_return co_await std::move(sending);
}

Task<Result<void>> ToolkitEmbeddedBackend::reload()
{
    auto bridge = m_bridge;
    auto sending = bridge->reloadDocument();
    co_return co_await std::move(sending);
}

Task<Result<std::optional<QByteArray>>> ToolkitEmbeddedBackend::screenshot(double pixelRatio)
{
    auto bridge = m_bridge;
    auto asking = bridge->captureScreenshot(pixelRatio);
    co_return co_await std::move(asking);
}

// The same capture as screenshot(), at a fixed pixel ratio of 1. An empty optional from the bridge
// is passed on as no picture.
Task<Result<std::optional<QByteArray>>> ToolkitEmbeddedBackend::coverSnapshot()
{
    auto bridge = m_bridge;
    auto asking = bridge->captureScreenshot(1);
    co_return co_await std::move(asking);
}

Task<Result<PreviewTree>> ToolkitEmbeddedBackend::inspectTree()
{
    auto bridge = m_bridge;
    auto asking = bridge->inspectTree();
    const Result<Value> reply = co_await std::move(asking);
    if (!reply)
        co_return tl::unexpected(reply.error());
    // Only a failed call ends in an error above; whatever the reply holds is left to the report
    // reader. The lists are moved out of the local report, which is not used again.
    InspectorTreeReport report = readInspectorTreeReport(*reply);
    co_return PreviewTree{std::move(report.nodes), std::move(report.variables), report.rootSize};
}

Task<Result<std::optional<Value>>> ToolkitEmbeddedBackend::inspectScreen()
{
    auto bridge = m_bridge;
    auto asking = bridge->inspectScreen();
    const Result<Value> reply = co_await std::move(asking);
    if (!reply)
        co_return tl::unexpected(reply.error());
    // Null means there is no answer, which is not a failure: the result succeeds with an empty
    // optional.
    if (reply->isNull())
        co_return std::optional<Value>();
    // Looked at before the facts, so a reply that carries both is reported as an error.
    if (const std::optional<QString> error = value_fields::textOf(fieldOf(*reply, u"error")))
        co_return std::optional<Value>(errorMap(*error));
    const std::optional<QString> facts = value_fields::textOf(fieldOf(*reply, u"facts"));
    if (!facts)
        co_return std::optional<Value>();
    // The facts are JSON text inside the reply and need a decoding of their own. The text {"a":1}
    // comes back as a map, while [1,2] decodes well but is no object and gives the error map
    // below.
    Result<Value> decoded = decodeJson(*facts);
    if (!decoded || !decoded->isMap())
        co_return std::optional<Value>(
            errorMap(u"the preview's screen facts are not a JSON object"_qs));
    co_return std::optional<Value>(std::move(*decoded));
}

Task<Result<Value>> ToolkitEmbeddedBackend::textMetrics(Value request)
{
    auto bridge = m_bridge;
    auto asking = bridge->textMetrics(std::move(request));
    const Result<Value> reply = co_await std::move(asking);
    if (!reply)
        co_return tl::unexpected(reply.error());
    // The reply's own error is no failure of the call, so it comes back as a value for the caller
    // to inspect.
    co_return decodeTextMetricsReply(*reply);
}

// Works on the reply alone, so it can be called without a bridge. Unlike inspectScreen(), it
// answers text that is not a JSON object with a null value and no error map.
Value decodeTextMetricsReply(const Value& reply)
{
    if (reply.isNull())
        return Value();
    if (const std::optional<QString> error = value_fields::textOf(fieldOf(reply, u"error")))
        return errorMap(*error);
    // The guest writes its measures as JSON text; anything but an object is no answer.
    const std::optional<QString> metrics = value_fields::textOf(fieldOf(reply, u"metrics"));
    if (!metrics)
        return Value();
    Result<Value> decoded = decodeJson(*metrics);
    // The order matters: the decoded value may be looked into only once decoding is known to have
    // succeeded.
    return decoded && decoded->isMap() ? std::move(*decoded) : Value();
}

Task<Result<void>> ToolkitEmbeddedBackend::setAppearance(QString brightness,
                                                         std::optional<QString> locale)
{
    auto bridge = m_bridge;
    auto sending = bridge->setAppearance(std::move(brightness), std::move(locale));
    co_return co_await std::move(sending);
}

Task<Result<void>> ToolkitEmbeddedBackend::setEnvironment(double designWidth)
{
    auto bridge = m_bridge;
    auto sending = bridge->setEnvironment(designWidth);
    co_return co_await std::move(sending);
}

Task<Result<void>> ToolkitEmbeddedBackend::setSceneTime(double seconds)
{
    auto bridge = m_bridge;
    auto sending = bridge->setSceneTime(seconds);
    co_return co_await std::move(sending);
}

Task<Result<void>> ToolkitEmbeddedBackend::setSelectMode(bool enabled)
{
    auto bridge = m_bridge;
    auto sending = bridge->setSelectMode(enabled);
    co_return co_await std::move(sending);
}

Task<Result<Value>> ToolkitEmbeddedBackend::setVariable(QString target, QString value)
{
    auto bridge = m_bridge;
    // The value is wrapped as text whatever it looks like: "12" reaches the bridge as a string,
    // not a number.
    auto asking = bridge->setVariable(std::move(target), Value(std::move(value)));
    co_return co_await std::move(asking);
}

Task<Result<Value>> ToolkitEmbeddedBackend::highlightElement(QString id, HighlightLook look)
{
    auto bridge = m_bridge;
    // The bridge knows only a yes or no here: marked becomes true and any other look false.
    auto asking = bridge->highlightElement(std::move(id), look == HighlightLook::marked);
    co_return co_await std::move(asking);
}

Task<Result<Value>> ToolkitEmbeddedBackend::clearHighlight()
{
    auto bridge = m_bridge;
    auto asking = bridge->clearHighlight();
    co_return co_await std::move(asking);
}

Task<Result<std::optional<Value>>> ToolkitEmbeddedBackend::selection()
{
    auto bridge = m_bridge;
    auto asking = bridge->inspectState();
    const Result<Value> state = co_await std::move(asking);
    if (!state)
        co_return tl::unexpected(state.error());
    // The selection is one field of the guest's wider state. Anything but a map there counts as
    // nothing selected and gives an empty optional, not an error.
    const Value selection = fieldOf(*state, u"selection");
    if (!selection.isMap())
        co_return std::optional<Value>();
    co_return std::optional<Value>(selection);
}

Task<Result<Value>> ToolkitEmbeddedBackend::sceneAudio(QString path, double fromSeconds,
                                                       double toSeconds)
{
    auto bridge = m_bridge;
    // The bridge takes the path between the two times, unlike this method's own parameters, so the
    // order here must not be tidied to match.
    auto asking =
        bridge->sceneAudio(durationOf(fromSeconds), std::move(path), durationOf(toSeconds));
    co_return co_await std::move(asking);
}

Task<Result<Value>> ToolkitEmbeddedBackend::renderRange(FilmRange range)
{
    // The times change from seconds to durations, so a start of 1.5 becomes 1500000; the other
    // fields are copied as they are, onProgress among them.
    RenderRangeRequest request{.from = durationOf(range.fromSeconds),
                               .to = durationOf(range.toSeconds),
                               .fps = range.fps,
                               .pixelRatio = range.pixelRatio,
                               .file = range.path,
                               .codec = range.codec,
                               .bitrate = range.bitrate,
                               .onProgress = range.onProgress};
    // Both sizes are optional and independent. One that is not given leaves the request's field at
    // its default, and a given pair keeps its order of first and second.
    if (range.frameSize)
        request.frameSize = RangeFrameSize{range.frameSize->first, range.frameSize->second};
    if (range.outputSize)
        request.outputSize = RangeFrameSize{range.outputSize->first, range.outputSize->second};
    auto bridge = m_bridge;
    auto asking = bridge->renderRange(std::move(request));
    co_return co_await std::move(asking);
}

// A call of its own, which can be made while renderRange() still awaits its reply. It names no
// range, so the bridge decides what there is to cancel.
Task<Result<void>> ToolkitEmbeddedBackend::cancelRenderRange()
{
    auto bridge = m_bridge;
    auto sending = bridge->cancelRenderRange();
    co_return co_await std::move(sending);
}

} // namespace quorl
