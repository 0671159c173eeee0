#pragma once

// *Captions: timed captions over a motion scene. The cue records of "cues" become captions; each
// speaker gets a look (font, colours, outline, shadows, place on screen, motions) from its
// speaker block (a positional parameter block with a "speaker") over the element's own
// parameters. The caption timeline (caption_timeline.h) says which captions show at the film
// time and how they move; the spoken part of each is coloured by its word timings, and lines
// pushed up above the caption area fade out through a gradient mask.
//
//   *Captions cues:$cues
//     :# speaker:'Ann' y:0.2 anchor:'top'
//       #style color:'#ffd166'
//
// The film time is "now", else the time of the *Scene above the captions' clock (through any
// *Layer or *Delay), else the clock's own. Lengths and positions are in the scene's space.
//
// What does not change with time is kept: the cue list until the "cues" value is another object,
// the windows until the cues or the timing change, and each cue's text layout until its text or
// look changes. Owned by its component tree; engine thread only.

#include "render/motion/caption_timeline.h"
#include "render/motion/motion_components.h"
#include "render/motion/text_layout.h"

#include "toolkit/foundation/geometry.h"

#include <QSet>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlCaptions final : public QuorlComponent {
public:
    // Records of "cues" past this many are left out, and reported.
    static constexpr int kMaxCues = 10000;
    // A cue text longer than this many UTF-16 units is cut there, and reported.
    static constexpr int kMaxTextLength = 4000;
    // Entries of "cuts" past this many are left out, and reported.
    static constexpr int kMaxCuts = 10000;

    // `clock` is the clock in force where the captions stand, or null outside a scene.
    QuorlCaptions(QuorlParamsRef params, const QuorlSceneClock* clock);
    ~QuorlCaptions() override;

    Kind kind() const override { return Kind::leaf; }
    QString name() const override { return u"*Captions"_qs; }
    bool hasLayout() const override { return true; }
    bool paints() const override { return true; }
    // What shows is read from the clock at every paint: no tick of its own.
    bool isAnimated() const override { return true; }
    bool followsClock() const override { return true; }

    // No size of its own: the captions fill what the chain gives them.
    std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
    layout(const tk::BoxConstraints& constraints) override;
    void paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size) override;

    // The reactive value "cues" is written as, when it is one.
    std::vector<std::shared_ptr<QuorlListenable>> animatedSources() const override;
    // True when the "cues" value is another object than at the last call; the first call only
    // records it.
    bool onSourceChanged() override;

    // Lets go of every text layout.
    void dispose() override;

    // The cues of the present "cues" value, in list order.
    [[nodiscard]] const std::vector<CaptionCue>& cueList();
    // How many cue texts have been laid out since the captions were made; each layout of a new
    // text or look counts.
    [[nodiscard]] int layoutCount() const { return m_layoutCount; }

private:
    struct Look;
    struct WindowKey {
        std::uint64_t cueGeneration = 0;
        CaptionTiming timing;
        friend bool operator==(const WindowKey&, const WindowKey&) = default;
    };
    struct LayoutKey;
    struct CachedLayout;
    class PaintPass;
    struct PlacedCaption;

    [[nodiscard]] CaptionTiming timing(double fps);
    [[nodiscard]] const std::vector<CaptionWindow>& windowsFor(const CaptionTiming& timing);
    [[nodiscard]] const QuorlScene* scene() const;
    [[nodiscard]] double filmSeconds() const;
    [[nodiscard]] QuorlTextLayout& layoutOf(const CaptionCue& cue, const Look& look);
    // The visible captions at film time t, each where its frame puts it, in window order.
    [[nodiscard]] std::vector<PlacedCaption>
    placeCaptions(PaintPass& pass, const std::vector<CaptionWindow>& windows, double t);
    // Draws them, the ones pushed above the caption area through the fade mask.
    void paintPlaced(tk::Canvas& canvas, const PaintPass& pass,
                     const std::vector<PlacedCaption>& placed, double t) const;
    static void drawCaption(tk::Canvas& canvas, const PlacedCaption& caption, double t);
    // Reports a limit the markup ran into, once per captions.
    void reportLimit(const QString& message);

    const QuorlSceneClock* m_clock;
    // The "cues" value last parsed (none before the first parse) and its cues.
    std::optional<Value> m_parsedCues;
    std::vector<CaptionCue> m_cues;
    // Counts the parses, so that the windows know their cue list.
    std::uint64_t m_cueGeneration = 0;
    std::optional<WindowKey> m_windowKey;
    std::vector<CaptionWindow> m_windows;
    std::map<int, std::unique_ptr<CachedLayout>> m_layouts;
    int m_layoutCount = 0;
    // The "cues" value at the last onSourceChanged; none before the first call.
    std::optional<Value> m_sourceSeen;
    QSet<QString> m_reported;
};

// How far outside its text block a caption's outline and shadows can paint, in pixels.
[[nodiscard]] double captionInkMargin(const QuorlTextLook& look);

// The area of the fade mask: the captions whose top is above fadeTop + fadeLength, each inflated
// by the margin, united and cut to the box; none when no caption is up there or nothing is left.
[[nodiscard]] std::optional<tk::Rect> captionMaskBounds(const std::vector<tk::Rect>& rects,
                                                        const tk::Rect& box, double fadeLength,
                                                        double fadeTop, double margin);

} // namespace quorl
