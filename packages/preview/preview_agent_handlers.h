#pragma once

// PreviewAgentHandlers: what agents ask of the live preview, carried out on the panel: the
// preview control operations ("get", "restart", "virtual_page", "web_url", "web_open_url",
// "set_source", "set_device") with the state snapshot they answer, and the handlers bound to
// each guest: screenshots at scene moments, contact sheets and motion strips, screen facts (also
// at a moment), film export, listening to the scene or a sound file, inspect and set state, the
// runtime lens, highlights and data values. Refusals are maps with "error"; nothing answered
// means there was no preview to ask.
//
// Owned by the panel's core, which outlives every call it starts (calls check a lifetime watch
// after each wait). Engine thread only.

#include "preview/contact_sheet.h"
#include "preview/preview_agent_tools.h"

#include "mcp_tools/listen_tool.h"

#include "async/lifetime.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class PreviewPanelCore;
class QuorlAudioSourceInterface;
class SceneClockController;

// A crop rectangle (left, top, right, bottom in fractions of the frame) around screen-facts
// node `id` ("e12" or "12"), grown by 0.3 of its shorter side plus 8 on every side; none without
// a number, a usable root size or that node.
[[nodiscard]] std::optional<QRectF> elementCropIn(const Value& facts, const QString& id);

// Runs `body` under the scene clock (a film export holds it meanwhile); the body's progress
// reaches the clock first, then `onProgress`.
using ProgressCallback = std::function<void(std::int64_t done, std::int64_t total)>;
[[nodiscard]] Task<Result<Value>>
renderUnderClock(SceneClockController* clock, ProgressCallback onProgress,
                 std::function<Task<Result<Value>>(ProgressCallback progress)> body);

class PreviewAgentHandlers {
public:
    // Most moments one sheet, strip or facts series captures.
    static constexpr int kMomentLimit = 100;

    explicit PreviewAgentHandlers(PreviewPanelCore& core);
    ~PreviewAgentHandlers();
    PreviewAgentHandlers(const PreviewAgentHandlers&) = delete;
    PreviewAgentHandlers& operator=(const PreviewAgentHandlers&) = delete;

    // ---- Preview control
    [[nodiscard]] Task<std::optional<Value>> handlePreviewControl(QString op, Value args);
    [[nodiscard]] Value previewStateSnapshot() const;
    // Why the live view is behind the cover snapshot; none while it is visible.
    [[nodiscard]] std::optional<QString> coveredReason() const;

    // Installs the control handler (at start) and the guest handlers (after each guest start).
    void installControl();
    void bindGuestHandlers();
    // Empties every slot this panel filled.
    void unbind();
    [[nodiscard]] PreviewGuestHandlers guestHandlers();

    // ---- Captures and films
    [[nodiscard]] Task<Result<std::optional<QByteArray>>>
    capturePreview(std::optional<double> atSeconds, double pixelRatio = 2);
    [[nodiscard]] Task<> seek(double seconds);
    [[nodiscard]] Task<Result<std::optional<Value>>> screenFacts();
    [[nodiscard]] Task<Result<std::optional<Value>>> screenFactsAt(double seconds);
    [[nodiscard]] Task<Result<std::optional<QByteArray>>>
    captureContactSheet(std::vector<double> seconds, int columns, double pixelRatio);
    [[nodiscard]] Task<Result<std::optional<QByteArray>>>
    captureMotionStrip(std::vector<double> seconds, bool onion, std::optional<QRectF> region,
                       std::optional<QString> element);
    [[nodiscard]] Task<Result<std::optional<QRectF>>> elementCrop(QString id, double seconds);
    // `chosenByPerson`: the path came from the save dialog, so only its being an MP4 is checked
    // (agents' paths must stay in the project or the videos folder).
    [[nodiscard]] Task<Result<std::optional<Value>>>
    exportRange(Value args, ProgressCallback progress = {}, bool chosenByPerson = false);
    [[nodiscard]] Task<Result<std::optional<ListenAudio>>>
    listen(double from, double to, std::optional<QString> path);


private:
    [[nodiscard]] Task<Result<std::vector<ContactFrame>>> captureFrames(std::vector<double> seconds,
                                                                       double pixelRatio);
    [[nodiscard]] Task<Value> setDevice(Value args);
    [[nodiscard]] Value setSource(const Value& args);
    [[nodiscard]] Task<std::optional<Value>> inspectState();
    [[nodiscard]] Task<std::optional<Value>> setState(Value args);
    [[nodiscard]] Task<std::optional<Value>> runtimeLens();
    [[nodiscard]] Task<std::optional<Value>> highlight(Value args);
    [[nodiscard]] Task<std::optional<Value>> clearHighlight();
    [[nodiscard]] Task<std::optional<Value>> setData(Value args);
    [[nodiscard]] bool exportHoldsClock() const;

    PreviewPanelCore& m_core;
    bool m_boundGuest = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
