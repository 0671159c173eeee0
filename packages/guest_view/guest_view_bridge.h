#pragma once

// The editor's side of the preview commands for one guest engine: it numbers requests, sends the
// commands through the engine, matches the guest's answers by type and then request id, limits
// each wait, turns the guest's messages into typed events and holds a settled signal while a
// render is pending.
//
// A lost guest (the plug-in's "guestLost") answers every waiting request at once: null, or the
// film's and the scene audio's error maps; `lost()` tells the owner the reason.
//
// Made by the preview panel right after its engine and owned by it; dispose() before the engine.
// Engine thread only.

#include "async/shared_outcome.h"
#include "async/stream.h"
#include "async/task.h"
#include "base/result.h"
#include "engine/clock.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorl {

class GuestViewEngine;

enum class BridgeEventType {
    ready,
    log,
    error,
    warning,
    navigate,
    screenshot,
    renderRange,
    renderProgress,
    sceneAudio,
    state,
    stateSet,
    bounds,
    selected,
    records,
    textMetrics,
};

// The guest message of that name, if it is one of the events.
[[nodiscard]] std::optional<BridgeEventType> bridgeEventTypeOf(const QString& name);

struct BridgeEvent {
    BridgeEventType type;
    // A map of the guest's fields.
    Value data;
};

// The sizes of a film range.
struct RangeFrameSize {
    double width = 0;
    double height = 0;
};

struct RenderRangeRequest {
    Duration from{};
    Duration to{};
    double fps = 30;
    double pixelRatio = 1;
    std::optional<QString> file{};
    QString codec = QStringLiteral("h264");
    std::optional<double> bitrate{};
    std::optional<RangeFrameSize> frameSize{};
    std::optional<RangeFrameSize> outputSize{};
    std::function<void(std::int64_t done, std::int64_t total)> onProgress{};
};

class GuestViewBridge {
public:
    // How long each kind of answer is waited for.
    static constexpr Duration kRequestLimit = Duration::fromMilliseconds(5000);
    static constexpr Duration kScreenshotLimit = Duration::fromMilliseconds(8000);
    static constexpr Duration kRecordsLimit = Duration::fromMilliseconds(30000);
    static constexpr Duration kSceneAudioLimit = Duration::fromMilliseconds(120000);
    static constexpr Duration kRenderRangeLimit = Duration::fromMilliseconds(600000);

    explicit GuestViewBridge(std::shared_ptr<GuestViewEngine> engine);
    ~GuestViewBridge();
    GuestViewBridge(const GuestViewBridge&) = delete;
    GuestViewBridge& operator=(const GuestViewBridge&) = delete;

    // ---- Events and signals

    // The guest's messages ("rendered" excepted); dropped while nobody listens.
    [[nodiscard]] Stream<BridgeEvent> events() const { return m_events.stream(); }
    // The reason, when the plug-in reports the guest gone.
    [[nodiscard]] Stream<QString> lost() const { return m_lost.stream(); }
    // Set when the newest render has been drawn; none when nothing is pending.
    [[nodiscard]] std::optional<SharedOutcome<bool>> settled() const { return m_settle; }
    [[nodiscard]] const std::shared_ptr<GuestViewEngine>& engine() const { return m_engine; }

    // ---- Commands without an answer (done when the plug-in took them)

    [[nodiscard]] Task<Result<void>> renderPreview(QString entryPath,
                                                   std::map<QString, QString> overrides);
    [[nodiscard]] Task<Result<void>> reloadDocument();
    [[nodiscard]] Task<Result<void>> setAppearance(QString brightness,
                                                   std::optional<QString> locale);
    [[nodiscard]] Task<Result<void>> setAccount(std::optional<QString> key);
    [[nodiscard]] Task<Result<void>> setEnvironment(double designWidth);
    [[nodiscard]] Task<Result<void>> setSceneTime(double seconds);
    [[nodiscard]] Task<Result<void>> setSelectMode(bool enabled);
    [[nodiscard]] Task<Result<void>> commitSelection(double x, double y);
    [[nodiscard]] Task<Result<void>> refreshAmbient();
    [[nodiscard]] Task<Result<void>> refreshAssets(QSet<QString> paths);
    [[nodiscard]] Task<Result<void>> cancelRenderRange();

    // ---- Requests: the answer's map, or null when none came in time

    [[nodiscard]] Task<Result<Value>> inspectState();
    [[nodiscard]] Task<Result<Value>> setVariable(QString target, Value value);
    [[nodiscard]] Task<Result<Value>> records(QString action, std::optional<QString> collection,
                                              std::optional<Value> records);
    [[nodiscard]] Task<Result<Value>> inspectTree();
    [[nodiscard]] Task<Result<Value>> inspectScreen();
    // `marked` false selects the element without the guest's outline and badge.
    [[nodiscard]] Task<Result<Value>> highlightElement(QString id, bool marked = true);
    [[nodiscard]] Task<Result<Value>> clearHighlight();
    [[nodiscard]] Task<Result<Value>> textMetrics(Value request);
    // PNG bytes, or none.
    [[nodiscard]] Task<Result<std::optional<QByteArray>>> captureScreenshot(double pixelRatio);
    [[nodiscard]] Task<Result<Value>> renderRange(RenderRangeRequest request);
    [[nodiscard]] Task<Result<Value>> sceneAudio(Duration from, QString path, Duration to);

    // Unregisters, settles a pending render, answers every waiting request as a lost guest does
    // (a running film its error map, the others null) and ends the event stream.
    void dispose();

    // ---- From the router

    void onEvent(const QString& name, const Value& data);
    void onGuestLost(const QString& reason);

    // The error maps of a film and of a scene mix that cannot finish.
    [[nodiscard]] static Value filmLostError();
    [[nodiscard]] static Value sceneAudioTimeoutError();

private:
    struct PendingReply;

    [[nodiscard]] Task<Result<void>> send(QString command, std::optional<Value> arguments);
    [[nodiscard]] Task<Result<Value>> request(QString command, BridgeEventType replyType,
                                              Value arguments, Duration limit = kRequestLimit);
    // Waits for the answer of `type` with `id` (subscribed before the command goes out).
    [[nodiscard]] std::shared_ptr<PendingReply> expect(BridgeEventType type, std::int64_t id,
                                                       Value onLost);
    [[nodiscard]] Task<Result<Value>> sendAndAwait(std::shared_ptr<PendingReply> pending,
                                                   QString command, Value arguments, Duration limit,
                                                   Value onTimeout);
    // Remembered until answered, so that a lost guest or the bridge's dispose can answer it.
    void track(std::weak_ptr<PendingReply> pending);
    void answerEveryWaitingRequest();
    void previewSettled();

    std::shared_ptr<GuestViewEngine> m_engine;
    StreamController<BridgeEvent> m_events{Delivery::Sync};
    StreamController<QString> m_lost;
    std::int64_t m_renderCounter = 0;
    std::int64_t m_requestCounter = 0;
    std::int64_t m_screenshotCounter = 0;
    std::int64_t m_rangeCounter = 0;
    std::int64_t m_lastRenderId = 0;
    std::optional<SharedOutcome<bool>> m_settle;
    std::uint64_t m_nextPending = 1;
    std::map<std::uint64_t, std::weak_ptr<PendingReply>> m_pending;
    bool m_disposed = false;
};

} // namespace quorl
