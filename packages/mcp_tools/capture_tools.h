#pragma once

// The tools that give an agent pictures and films of what it built: a screenshot of the live
// preview (at a moment of a motion scene, or a whole web page), a screenshot of the editor, an
// MP4 of a span of a motion scene, a jump of the film preview to a moment, a rendered component,
// and the render tool that has no back-end.
//
// Free functions; they call the handler they are given on the calling engine's thread.

#include "mcp_tools/tool_set.h"

namespace quorl {

// The longest film the export waits for, in frames.
inline constexpr std::int64_t kExportFrameLimit = 18'000;

struct CaptureHandlers {
    // {"pixelRatio", "atSeconds"} -> {"png": bytes}, or nothing.
    ToolArgsHandler screenshotPreview;
    // {"width"} -> {"png": bytes, "width"} or {"error"}.
    ToolArgsHandler screenshotPreviewFullPage;
    // {"pixelRatio"} -> {"png": bytes}, or nothing.
    ToolArgsHandler screenshotEditor;
    // {"fromSeconds", "toSeconds", "fps", "path", "pixelRatio", "codec", "bitrate"} -> map.
    ToolArgsHandler exportFilm;
    // {"seconds"} -> {"at", "duration"} or {"error"}.
    ToolArgsHandler seek;
    // {"name": "_component_preview", "source", "width", "height"} -> {"png": bytes} or {"error"}.
    ToolArgsHandler previewComponent;
};

[[nodiscard]] Task<Value> callScreenshotPreviewTool(CaptureHandlers handlers, Value args);
[[nodiscard]] Task<Value> callScreenshotEditorTool(ToolArgsHandler handler, Value args);
// `workspace` is the project root the film may be written into (besides the user's videos
// folder).
[[nodiscard]] Task<Value> callExportTool(ToolArgsHandler handler, QString workspace, Value args);
[[nodiscard]] Task<Value> callSeekTool(ToolArgsHandler handler, Value args);
// `file` must lie inside `workspace`.
[[nodiscard]] Task<Value> callPreviewComponentTool(ToolArgsHandler handler, QString workspace,
                                                   Value args);
[[nodiscard]] Value callRenderTool(const Value& args);

// Why the film may not be written at `path`, or nothing: it must be an ".mp4" that lies in the
// project or the user's videos folder, and may replace only another MP4.
[[nodiscard]] std::optional<QString> refusedFilmPath(const QString& workspace, const QString& path);
// The part of that rule a path the person chose in the save dialog must keep: an MP4 name, and no
// other kind of file replaced.
[[nodiscard]] std::optional<QString> refusedChosenFilmPath(const QString& path);

// {"content": [the JSON text of {"error": message}], "isError": isError}
[[nodiscard]] Value jsonErrorResult(const QString& message, bool isError = true);
// Whole numbers without decimals ("2"), others in their shortest form ("0.25").
[[nodiscard]] QString shortNumber(double value);

// Seconds from a number, or from a text "2.4", "2.4s" or "800ms"; nothing when unreadable.
[[nodiscard]] std::optional<double> readSeconds(const Value& value);
// A page of markup that imports `file` and shows one use of `macro`.
[[nodiscard]] QString composeComponentPage(const QString& args, const QString& background,
                                           const QString& body, const QString& file,
                                           const QString& macro, const QString& theme,
                                           double padding);

} // namespace quorl
