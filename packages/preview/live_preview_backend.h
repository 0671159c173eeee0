#pragma once

// LivePreviewBackend: what the preview panel asks of whatever runs the previewed app (the guest
// engine here; a web page server for web sites). Every operation answers when the back-end took
// it; requests answer their result, or nothing when none came.
//
// Owned by the preview panel; engine thread only.

#include "async/task.h"
#include "base/result.h"
#include "editing/inspector_records.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quorl {

// The preview's element tree as the inspector shows it.
struct PreviewTree {
    std::vector<InspectorTreeNode> nodes;
    std::vector<InspectorVarRow> variables;
    std::optional<InspectorSize> screenSize;
};

// How the preview shows an element it is asked to select: outlined with its badge, or selected
// alone, under a host that draws the selection over the preview itself (the edit overlay).
enum class HighlightLook { marked, unmarked };

struct PreviewCapabilities {
    bool filmRender = true;
};

struct FilmRange {
    double fromSeconds = 0;
    double toSeconds = 0;
    double fps = 30;
    double pixelRatio = 1;
    std::optional<QString> path;
    QString codec = QStringLiteral("h264");
    std::optional<double> bitrate;
    std::optional<std::pair<double, double>> frameSize;
    std::optional<std::pair<double, double>> outputSize;
    std::function<void(std::int64_t done, std::int64_t total)> onProgress;
};

class LivePreviewBackend {
public:
    virtual ~LivePreviewBackend();

    [[nodiscard]] virtual Task<Result<void>> render(QString entryPath,
                                                    std::map<QString, QString> overrides) = 0;
    [[nodiscard]] virtual Task<Result<void>> reload() = 0;
    [[nodiscard]] virtual Task<Result<std::optional<QByteArray>>> screenshot(double pixelRatio) = 0;
    [[nodiscard]] virtual Task<Result<std::optional<QByteArray>>> coverSnapshot() = 0;
    [[nodiscard]] virtual Task<Result<PreviewTree>> inspectTree() = 0;
    // The screen facts map (or a map with "error"); none when the preview did not answer.
    [[nodiscard]] virtual Task<Result<std::optional<Value>>> inspectScreen() = 0;
    [[nodiscard]] virtual Task<Result<Value>> textMetrics(Value request) = 0;
    [[nodiscard]] virtual Task<Result<void>> setAppearance(QString brightness,
                                                           std::optional<QString> locale) = 0;
    [[nodiscard]] virtual Task<Result<void>> setEnvironment(double designWidth) = 0;
    [[nodiscard]] virtual Task<Result<void>> setSceneTime(double seconds) = 0;
    [[nodiscard]] virtual Task<Result<void>> setSelectMode(bool enabled) = 0;
    [[nodiscard]] virtual Task<Result<Value>> setVariable(QString target, QString value) = 0;
    [[nodiscard]] virtual Task<Result<Value>> highlightElement(QString id, HighlightLook look) = 0;
    [[nodiscard]] virtual Task<Result<Value>> clearHighlight() = 0;
    // The selection map ("id", "source", "chain"...), or none.
    [[nodiscard]] virtual Task<Result<std::optional<Value>>> selection() = 0;
    [[nodiscard]] virtual Task<Result<Value>> sceneAudio(QString path, double fromSeconds,
                                                         double toSeconds) = 0;
    [[nodiscard]] virtual Task<Result<Value>> renderRange(FilmRange range) = 0;
    [[nodiscard]] virtual Task<Result<void>> cancelRenderRange() = 0;
    [[nodiscard]] virtual PreviewCapabilities capabilities() const = 0;
};

} // namespace quorl
