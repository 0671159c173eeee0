#pragma once

// *Footage: a video clip inside a motion scene. It never plays the video: at every tick, seek and
// export frame it asks the host's frame source for the frame of the exact presentation time its
// clock reads (trim start + scene time x speed, snapped to the clip's frame grid), at the pixel
// width it is drawn at, and paints the last frame that arrived, fitted and focused into its box
// (the "poster" colour until one has). A frame already shown is not asked for again while its
// time is still wanted and it covers 95 % of the width needed. The clip's sound goes into the
// scene's audio mix (scene_audio_mix.h) through the audio getters.
//
//   *Layer in:2s out:6s
//     *Footage src:"media/walk.mp4" trim:[4s, 8s] speed:0.5 fit:"cover" focusX:0.3 gain:-3
//
// Sources: a path inside the project (from the host's media project root) or an http(s) address;
// anything else shows only the poster. One request at a time per footage. Engine thread only.

#include "render/motion/motion_components.h"
#include "render/motion/sound_component.h"
#include "render/scene_media_hosts.h"

#include "async/lifetime.h"

#include <QImage>

#include <cstdint>
#include <optional>

namespace quorl {

class QuorlFootage final : public QuorlComponent {
public:
    // `clock` is the clock of the enclosing scene, layer or delay, or null outside a scene.
    QuorlFootage(QuorlParamsRef params, const QuorlSceneClock* clock);
    ~QuorlFootage() override;

    Kind kind() const override { return Kind::leaf; }
    QString name() const override { return u"*Footage"_qs; }
    bool hasLayout() const override { return true; }
    std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
    layout(const tk::BoxConstraints& constraints) override;
    bool paints() const override { return true; }
    void paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size) override;

    bool isAnimated() const override { return true; }
    bool followsClock() const override { return true; }
    // Tells "supported" whether frames can be had, then asks for the frame of now.
    void publishResting() override;
    // Asks for the frame of now when it is not there; never keeps the ticker running itself.
    bool tick(double ms) override;

    bool awaitsFrame() const override { return true; }
    void setOnNeedsPaint(std::function<void()> onNeedsPaint) override
    {
        m_onNeedsPaint = std::move(onNeedsPaint);
    }
    [[nodiscard]] bool isFrameReady() const override;
    [[nodiscard]] Task<> settle(Duration timeout) override;
    // Frames are always read as pixels (this toolkit composites no external textures), so only
    // the scale matters.
    void setExportHints(double scale, bool bytes) override;
    // Closes the clip in the host and lets go of the frame.
    void dispose() override;

    // ---- What the scene's audio mix reads
    [[nodiscard]] const QuorlSceneClock* clock() const { return m_clock; }
    // The resolved source, or none (no "src", or one that may not be read).
    [[nodiscard]] std::optional<QString> src() const;
    [[nodiscard]] double speed() const;
    [[nodiscard]] QuorlSoundLevels levels() const { return QuorlSoundLevels::of(*params()); }
    [[nodiscard]] bool muted() const;
    [[nodiscard]] std::optional<QuorlSoundTrim> audioTrim() const
    {
        return QuorlSoundTrim::of(*params());
    }

    // ---- What tests and the inspector read
    // The presentation time that belongs to the clock's present time.
    [[nodiscard]] Duration wantedPts() const;
    // The pixel width a frame is asked for at: the drawn width x device pixels x export scale.
    [[nodiscard]] int targetWidth() const;
    [[nodiscard]] bool isLiveNow() const;
    [[nodiscard]] std::optional<Duration> shownTime() const { return m_shownTime; }

private:
    [[nodiscard]] std::optional<QString> framePath() const;
    [[nodiscard]] int generation() const;
    [[nodiscard]] double trimStart() const;
    [[nodiscard]] std::optional<double> trimEnd() const;
    [[nodiscard]] double drawnWidth(tk::Size size) const;
    void request();
    Task<> fetch(std::shared_ptr<QuorlFrameSourceInterface> host, QString path, Duration pts,
                 int width, bool open);
    void closeClip();
    void needsPaint() const;

    // The last "src" resolved, against which project root, and where it led.
    struct ResolvedSource {
        QString text;
        QString root;
        std::optional<QString> path;
    };

    const QuorlSceneClock* m_clock;
    mutable ResolvedSource m_resolvedSource;
    std::optional<QuorlClipInfo> m_clip;
    QImage m_image;
    tk::Size m_paintSize;
    int m_fetchedWidth = 0;
    double m_exportScale = 1.0;
    std::optional<Duration> m_shownTime;
    std::optional<Duration> m_requestedTime;
    bool m_requesting = false;
    bool m_opened = false;
    int m_openedGeneration = 0;
    bool m_disposed = false;
    std::optional<std::uint64_t> m_revisionListener;
    std::function<void()> m_onNeedsPaint;
    LifetimeToken m_lifetime;
};

} // namespace quorl
