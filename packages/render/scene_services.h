#pragma once

// What the preview asks of the motion components: seeking the scenes of a rendered tree, the
// time they show, exporting a time range frame by frame, mixing their sounds and measuring texts
// as a scene lays them out. Every engine starts with the motion components' seek, time and
// range export (render/motion/scene_walks.h); each empty entry means this build has no scenes of
// that kind, and each caller answers as for a tree without scenes. Tests fill it with fakes.
//
//   SceneServices::current().seekScenes = [](tk::RenderObject& root, double seconds) { ... };
//
// Per engine (an EngineContext slot); engine thread only.

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk {
class RenderObject;
}

namespace quorl {

class QuorlMediaSinkInterface;

struct SceneFrameSize {
    double width = 0;
    double height = 0;
};

// Resolves a sound's source to a file path or address; fails for a source that may not be read
// (a path that leads out of the project).
using SceneAssetResolver = std::function<Result<QString>(const QString& source)>;

// One export of a time range (see SceneServices::exportSceneRange).
struct SceneRangeRequest {
    // The repaint boundary to picture, or none when nothing is rendered.
    std::function<tk::RenderObject*()> boundary{};
    QString codec = u"h264"_qs;
    std::optional<QString> dir{};
    std::optional<QString> file{};
    // Asked after each frame; true ends the export with "cancelled".
    std::function<bool()> cancelled{};
    // Told (done, total) after each frame.
    std::function<void(int done, int total)> progress{};
    double fps = 30;
    double fromMs = 0;
    double pixelRatio = 1;
    double toMs = 0;
    std::optional<SceneFrameSize> outputSize{};
    std::optional<SceneFrameSize> frameSize{};
    // Set only when a film is asked for.
    std::shared_ptr<QuorlMediaSinkInterface> sink{};
    std::optional<std::int64_t> bitrate{};
    // Where the sounds of a film are read from; none: their sources as written.
    SceneAssetResolver resolveAsset{};
};

struct QuorlExportResult {
    int frames = 0;
    std::optional<QString> dir{};
    std::optional<QString> file{};
    std::optional<int> width{};
    std::optional<int> height{};
    int audioTracks = 0;
    std::optional<QString> audioError{};
    std::optional<QString> error{};
};

// Interleaved stereo samples at 48000 Hz.
struct QuorlAudioMix {
    std::vector<float> samples{};
    int declared = 0;
    int tracks = 0;
    double peak = 0;
    std::optional<QString> error{};
};

struct SceneServices {
    // Seeks every scene in the tree to the time; the number of scenes sought.
    std::function<int(tk::RenderObject& root, double seconds)> seekScenes;
    // The time of the first scene found depth-first, none without a scene.
    std::function<std::optional<double>(tk::RenderObject& root)> sceneSecondsIn;
    std::function<Task<QuorlExportResult>(SceneRangeRequest request)> exportSceneRange;
    std::function<Task<QuorlAudioMix>(tk::RenderObject* root, double fromMs, double toMs,
                                      SceneAssetResolver resolve)>
        mixSceneAudio;
    // A map: {"units", "results", ...} or {"error"}.
    std::function<Value(tk::RenderObject& contentRoot, std::optional<double> maxWidth,
                        const Value& style, const QStringList& texts)>
        measureTexts;

    [[nodiscard]] static SceneServices& current();
};

// The error of an export without scenes to render.
inline constexpr QStringView kNothingToExport =
    u"nothing to export: the preview shows no `*Scene` (open the scene, or wait for it to render)";

// The samples of a mix as 16-bit PCM in a RIFF/WAVE file (2 channels, 48000 Hz), the parent
// folder created when missing; the file is written whole or not at all.
[[nodiscard]] Result<void> writeAudioMixToWav(const QuorlAudioMix& mix, const QString& path);
// The same file's bytes.
[[nodiscard]] QByteArray audioMixWavBytes(const QuorlAudioMix& mix);

} // namespace quorl
