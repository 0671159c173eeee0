/*
 * Paints the captions of the current film time. paint reads the cues through cueList, has
 * windowsFor turn them into windows, lets placeCaptions work out frames and text layouts, and
 * hands the result to paintPlaced, which sends lines above the caption area through a fading mask.
 * Parsed cues, windows and text layouts are kept between paints and rebuilt when their inputs
 * change, while PaintPass resolves the speaker looks anew for a paint. cueList has to run first,
 * because windows, looks and placement rest on the cues it stores. dispose releases the text
 * layouts.
 */
#include "render/motion/captions_component.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/values/text_style_parsers.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/shader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace quorl {

// ---- What a paint resolves

// The look of one speaker, in pixels of the paint box.
struct QuorlCaptions::Look {
    QuorlTextLook textLook;
    CaptionMotion motion;
    // The horizontal anchor of the text and the line it hangs from or stands on.
    double x = 0;
    double y = 0;
    bool anchorBottom = false;
    double maxWidth = 0;
    // Degrees, and a factor; both about the caption's centre.
    double rotate = 0;
    double scale = 1;
    bool highlightSpoken = true;
    // Pixels that outline and shadow reach beyond the text block; sizes the fade layers so that
    // they are not clipped.
    double inkMargin = 0;
};

// What a cue's text layout was made from; the layout is reused while it stays equal.
struct QuorlCaptions::LayoutKey {
    QString text{};
    tk::TextStyle style{};
    std::optional<tk::TextStyle> spokenStyle{};
    std::optional<tk::Color> strokeColor{};
    double strokeWidth = 0;
    bool strokeFirst = false;
    tk::TextAlign align = tk::TextAlign::center;
    double maxWidth = 0;

    friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
};

// Lives behind a pointer in m_layouts, so a layout handed out by layoutOf stays where it is while
// other cues are added.
struct QuorlCaptions::CachedLayout {
    LayoutKey key;
    QuorlTextLayout layout;
};

namespace {

// Speakers take these text colours in the order they first speak, when at least two speak.
constexpr std::array<std::uint32_t, 6> kCaptionPalette = {0xFFFFD166, 0xFF7FDBFF, 0xFFFF8FA3,
                                                          0xFF9BE58F, 0xFFC3A6FF, 0xFFFFB86B};

constexpr std::uint32_t kCaptionShadowColor = 0x99000000;
constexpr int kCaptionFontWeight = 800;

// Whether two "cues" values are the same object: collections and host objects by identity,
// plain values by value.
bool isSameCaptionsValue(const Value& a, const Value& b)
{
    if (a.type() != b.type())
        return false;
    // A list edited in place stays the same object and does not count as changed; a new list with
    // equal contents does.
    if (a.isList())
        return a.toList() == b.toList();
    if (a.isMap())
        return a.toMap() == b.toMap();
    if (a.isHost())
        return a.toHost() == b.toHost();
    return a == b;
}

// A number that is finite; anything else counts as absent, so that no time or length turns
// into NaN further on.
std::optional<double> finiteCaptionSetting(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// The parameter block under the key ("#" object), or null.
std::shared_ptr<const QuorlParams> captionObjectOf(const QuorlParams& params, const Value& key)
{
    const std::optional<Value> value = params.get<Value>(key);
    return value ? value->hostAs<const QuorlParams>() : nullptr;
}

// The keys of both objects, those of `over` winning.
std::shared_ptr<const QuorlParams> mergedCaptionObject(const QuorlParams* under,
                                                       const QuorlParams* over)
{
    // Merges one level deep: an object under a key of `over` replaces the one of `under` whole.
    // resolve reads the result without a null test, so a block has to come back even when both
    // arguments are null.
    ValueMap merged;
    for (const QuorlParams* object : {under, over})
        if (object)
            for (const QString& key : object->keys())
                merged.insert(Value(key), object->rawValue(Value(key)));
    return QuorlParams::fromValues(std::move(merged));
}

// Only the parsed keys the captions pass through; paints, variations and the like are dropped.
tk::TextStyle plainCaptionStyle(const tk::TextStyle& parsed)
{
    // Colour, font size and shadows are not copied because resolve sets them itself; the spacings
    // pass unconverted and are scaled there.
    tk::TextStyle plain;
    plain.fontFamily = parsed.fontFamily;
    plain.fontFamilyFallback = parsed.fontFamilyFallback;
    plain.fontWeight = parsed.fontWeight;
    plain.fontStyle = parsed.fontStyle;
    plain.letterSpacing = parsed.letterSpacing;
    plain.wordSpacing = parsed.wordSpacing;
    plain.height = parsed.height;
    plain.textBaseline = parsed.textBaseline;
    plain.decoration = parsed.decoration;
    plain.decorationColor = parsed.decorationColor;
    plain.decorationStyle = parsed.decorationStyle;
    plain.decorationThickness = parsed.decorationThickness;
    plain.backgroundColor = parsed.backgroundColor;
    plain.overflow = parsed.overflow;
    return plain;
}

// Reads one speaker's settings: the speaker block's value, else the element's.
class SpeakerSettings {
public:
    SpeakerSettings(const QuorlParams& element, const QuorlParams* block)
        : m_element(element)
        , m_block(block)
    {}

    template <class T> std::optional<T> get(const char16_t* key) const
    {
        if (m_block)
            if (std::optional<T> own = m_block->get<T>(Value(key)))
                return own;
        return m_element.get<T>(Value(key));
    }
    std::optional<double> number(const char16_t* key) const
    {
        // The choice between block and element comes first: a block value that is not finite
        // counts as absent and does not bring back the element's.
        return finiteCaptionSetting(get<double>(key));
    }
    // The element's object under the key with the block's keys over it.
    std::shared_ptr<const QuorlParams> merged(const char16_t* key) const
    {
        const std::shared_ptr<const QuorlParams> own =
            m_block ? captionObjectOf(*m_block, Value(key)) : nullptr;
        return mergedCaptionObject(captionObjectOf(m_element, Value(key)).get(), own.get());
    }
    // The block's object under the key, else the element's; null without either.
    std::shared_ptr<const QuorlParams> firstObject(const char16_t* key) const
    {
        if (m_block)
            if (std::shared_ptr<const QuorlParams> own = captionObjectOf(*m_block, Value(key)))
                return own;
        return captionObjectOf(m_element, Value(key));
    }

private:
    // Both are borrowed and must outlive this object; m_block is null for a speaker without a
    // block and for cues without a speaker.
    const QuorlParams& m_element;
    const QuorlParams* m_block;
};

// The shadows of a speaker's style, in pixels: the block style's "shadows" when it has the key,
// else the element style's, else one soft shadow below the text.
std::vector<tk::TextShadow> captionShadows(const QuorlParams* blockStyle,
                                           const QuorlParams* elementStyle,
                                           const QuorlCoordSpace& space, double fontSize)
{
    const QuorlParams* given = nullptr;
    // The block style is asked first, and having the key is enough: an empty or unusable "shadows"
    // there still hides the element's.
    for (const QuorlParams* style : {blockStyle, elementStyle})
        if (!given && style && style->declares(u"shadows"_qs))
            given = style;
    // At a font size of 40 this is an offset of 2.6 down and a blur of 5.2.
    if (!given)
        return {{.color = tk::Color(kCaptionShadowColor),
                 .offset = {0, 0.065 * fontSize},
                 .blurRadius = 0.13 * fontSize}};
    // A value that is no list of shadows gives none, as an empty list does.
    const std::shared_ptr<const QuorlParams> list = captionObjectOf(*given, Value(u"shadows"_qs));
    if (!list)
        return {};
    std::vector<tk::TextShadow> shadows = QuorlValueParser::parseListShadow(*list);
    for (tk::TextShadow& shadow : shadows) {
        shadow.offset = {space.w(shadow.offset.dx), space.h(shadow.offset.dy)};
        shadow.blurRadius = space.h(shadow.blurRadius);
    }
    return shadows;
}

} // namespace

// Half of the outline lies outside the glyphs, a shadow is taken to reach its larger offset plus
// twice its blur, and 2 pixels are spare. Outline 6, offset 3 and blur 5 give 3 + 13 + 2 = 18.
double captionInkMargin(const QuorlTextLook& look)
{
    const double outline = look.strokeColor && look.strokeWidth > 0 ? look.strokeWidth : 0;
    double shadows = 0;
    if (look.style.shadows)
        for (const tk::TextShadow& shadow : *look.style.shadows)
            shadows =
                std::max(shadows, 2 * shadow.blurRadius + std::max(std::abs(shadow.offset.dx),
                                                                   std::abs(shadow.offset.dy)));
    return outline / 2 + shadows + 2;
}

std::optional<tk::Rect> captionMaskBounds(const std::vector<tk::Rect>& rects, const tk::Rect& box,
                                          double fadeLength, double fadeTop, double margin)
{
    std::optional<tk::Rect> united;
    for (const tk::Rect& rect : rects) {
        // With fadeTop 100 and fadeLength 30 a caption with its top at 120 counts and one at 130
        // does not. paintPlaced uses the same test on the same uninflated tops, so the captions it
        // masks are those united here.
        if (!(rect.top < fadeTop + fadeLength))
            continue;
        const tk::Rect inked = rect.inflate(margin);
        united = united ? united->expandToInclude(inked) : inked;
    }
    if (!united)
        return std::nullopt;
    const tk::Rect mask = united->intersect(box);
    if (mask.isEmpty())
        return std::nullopt;
    return mask;
}

// ---- One paint

// What one paint resolves once: the space, the speaker blocks, the distinct speakers, and the
// looks of the speakers it meets.
class QuorlCaptions::PaintPass {
public:
    PaintPass(const QuorlParams& params, const QuorlCoordSpace& space,
              const std::vector<CaptionCue>& cues)
        : m_params(params)
        , m_space(space)
        , m_box(tk::Rect::fromLTWH(space.origin.dx, space.origin.dy, space.box.width,
                                   space.box.height))
        , m_portrait(space.box.height > space.box.width)
    {
        readSpeakerBlocks();
        // Collects speakers from the whole cue list in its own order, not just from visible cues,
        // so a speaker's palette colour stays the same as the film runs.
        for (const CaptionCue& cue : cues)
            if (cue.speaker && !m_speakers.contains(*cue.speaker))
                m_speakers.append(*cue.speaker);
    }

    const QuorlCoordSpace& space() const { return m_space; }
    const tk::Rect& box() const { return m_box; }

    // The look of the speaker (none: the cues without one), resolved on first use.
    const Look& lookOf(const std::optional<QString>& speaker)
    {
        // std::map keeps its elements in place, so looks and motions handed out earlier stay valid
        // while further speakers are resolved.
        auto found = m_looks.find(speaker);
        if (found == m_looks.end())
            found = m_looks.emplace(speaker, resolve(speaker)).first;
        return found->second;
    }

    // The font size of the element's own style, for the lengths that belong to no speaker.
    double baseFontSize() const
    {
        const std::shared_ptr<const QuorlParams> style =
            captionObjectOf(m_params, Value(u"style"_qs));
        return fontSizeOf(style.get());
    }

private:
    void readSpeakerBlocks()
    {
        // Positional parameters that are no blocks are skipped, as are blocks without a "speaker";
        // of two blocks for one speaker the later wins.
        const std::size_t count = m_params.positionalCount();
        for (std::size_t i = 0; i < count; ++i) {
            const std::shared_ptr<const QuorlParams> block =
                captionObjectOf(m_params, Value(std::int64_t(i)));
            if (!block)
                continue;
            const std::optional<Value> speaker = block->get<Value>(Value(u"speaker"_qs));
            if (speaker)
                m_blocks[valueToText(*speaker)] = block;
        }
    }

    double fontSizeOf(const QuorlParams* style) const
    {
        if (style)
            if (const std::optional<double> size =
                    finiteCaptionSetting(style->get<double>(Value(u"fontSize"_qs))))
                return m_space.h(*size);
        // Depends on the box alone: 59.4 pixels for a landscape box 1080 high, 61.44 for a
        // portrait one 1920 high.
        return m_box.height() * (m_portrait ? 0.032 : 0.055);
    }

    tk::Color textColorOf(const std::optional<QString>& speaker) const
    {
        // A single speaker keeps white. The modulo starts the palette again, so a seventh speaker
        // gets the first colour.
        if (speaker && m_speakers.size() >= 2)
            return tk::Color(kCaptionPalette[std::size_t(m_speakers.indexOf(*speaker)) %
                                             kCaptionPalette.size()]);
        return tk::Color(0xFFFFFFFF);
    }

    Look resolve(const std::optional<QString>& speaker) const
    {
        // Stays null without a speaker or without a block for it, and the settings then come from
        // the element.
        const QuorlParams* block = nullptr;
        if (speaker)
            if (const auto found = m_blocks.find(*speaker); found != m_blocks.end())
                block = found->second.get();
        const SpeakerSettings settings(m_params, block);
        const std::shared_ptr<const QuorlParams> blockStyle =
            block ? captionObjectOf(*block, Value(u"style"_qs)) : nullptr;
        const std::shared_ptr<const QuorlParams> elementStyle =
            captionObjectOf(m_params, Value(u"style"_qs));
        const std::shared_ptr<const QuorlParams> style = settings.merged(u"style");
        const double fontSize = fontSizeOf(style.get());

        Look look;
        const std::optional<double> x = settings.number(u"x");
        const std::optional<double> y = settings.number(u"y");
        // point takes two coordinates; the other one is a filler here and its result is dropped.
        // Without "x" the text is anchored at the middle of the box.
        look.x = x ? m_space.point(*x, y.value_or(0)).dx : m_box.center().dx;
        // Without "y" the line lies at 0.9 of a landscape box, 972 of 1080, and at 0.72 of a
        // portrait one.
        look.y = y ? m_space.point(x.value_or(0), *y).dy
                   : m_box.top + m_box.height() * (m_portrait ? 0.72 : 0.9);
        const QString anchor = settings.get<QString>(u"anchor").value_or(QString());
        // Any word but "top" and "bottom" falls back on the shape: landscape text stands on its
        // line and grows upwards, portrait text hangs from it.
        look.anchorBottom = anchor == u"bottom" ? true : anchor == u"top" ? false : !m_portrait;
        const QString align = settings.get<QString>(u"align").value_or(QString());
        const tk::TextAlign textAlign = align == u"left"    ? tk::TextAlign::left
                                        : align == u"right" ? tk::TextAlign::right
                                                            : tk::TextAlign::center;
        const std::optional<double> maxWidth = settings.number(u"maxWidth");
        look.maxWidth = maxWidth ? m_space.w(*maxWidth) : m_box.width() * (m_portrait ? 0.87 : 0.8);
        look.rotate = settings.number(u"rotate").value_or(0);
        look.scale = settings.number(u"scale").value_or(1);

        tk::TextStyle main = plainCaptionStyle(QuorlValueParser::parseTextStyle(*style));
        // The colour comes from the speaker's style, then the element's, then the palette or
        // white.
        main.color = style->getColor(Value(u"color"_qs));
        if (!main.color)
            main.color = textColorOf(speaker);
        main.fontSize = fontSize;
        // The weight is held between 100 and 900 and also set as the "wght" axis, so a variable
        // font follows it too.
        main.fontWeight = std::clamp(main.fontWeight.value_or(kCaptionFontWeight), 100, 900);
        main.fontVariations = std::vector{tk::FontVariation{u"wght"_qs, double(*main.fontWeight)}};
        if (main.letterSpacing)
            main.letterSpacing = m_space.h(*main.letterSpacing);
        if (main.wordSpacing)
            main.wordSpacing = m_space.h(*main.wordSpacing);
        main.shadows = captionShadows(blockStyle.get(), elementStyle.get(), m_space, fontSize);

        // A missing "fill" differs from "none" too, so highlighting is on unless it is switched
        // off.
        look.highlightSpoken = settings.get<QString>(u"fill") != u"none";
        // With highlighting, base is the look of words still to come and main the look they turn
        // to when spoken; without it both are equal and spokenStyle stays empty.
        tk::TextStyle base = main;
        if (look.highlightSpoken)
            base = unspokenStyleOver(main, settings);

        QuorlTextLook& text = look.textLook;
        text.style = base;
        text.strokeColor =
            style->getColor(Value(u"strokeColor"_qs)).value_or(tk::Color(0xFF000000));
        const std::optional<double> strokeWidth =
            finiteCaptionSetting(style->get<double>(Value(u"strokeWidth"_qs)));
        text.strokeWidth = strokeWidth ? m_space.h(*strokeWidth) : 0.16 * fontSize;
        text.strokeFirst = settings.get<QString>(u"paintOrder").value_or(u"stroke"_qs) == u"stroke";
        if (look.highlightSpoken)
            text.spokenStyle = main;
        text.align = textAlign;
        // Comes after the shadows and the stroke are set, since both go into the margin.
        look.inkMargin = captionInkMargin(text);

        CaptionMotion& motion = look.motion;
        motion.enter = settings.get<QString>(u"enter").value_or(u"rise"_qs);
        motion.exit = settings.get<QString>(u"exit").value_or(u"lift"_qs);
        motion.join = settings.get<QString>(u"join").value_or(u"auto"_qs);
        motion.enterDuration = settings.number(u"enterDuration").value_or(0.2);
        motion.exitDuration = settings.number(u"exitDuration").value_or(0.2);
        motion.joinDuration = settings.number(u"joinDuration").value_or(0.4);
        // Given lengths are converted to pixels, the fallbacks already are pixels: at font size 50
        // rise is 17.5, lift 10 and push 60.
        const auto length = [this, &settings](const char16_t* key, double fallback) {
            const std::optional<double> given = settings.number(key);
            return given ? m_space.h(*given) : fallback;
        };
        motion.rise = length(u"rise", 0.35 * fontSize);
        motion.lift = length(u"lift", 0.2 * fontSize);
        motion.push = length(u"push", 1.2 * fontSize);
        // Rounded to whole pixels, so that tiny differences do not make captionJoin see two places
        // and cross-fade where it would roll.
        motion.placement = {std::lround(look.x), std::lround(look.y), look.anchorBottom};
        motion.anchorBottom = look.anchorBottom;
        return look;
    }

    // The style of the text not yet spoken: the main style in the unspoken colour, with the
    // unspoken decoration and background where "unspoken" gives them.
    tk::TextStyle unspokenStyleOver(const tk::TextStyle& main,
                                    const SpeakerSettings& settings) const
    {
        const std::shared_ptr<const QuorlParams> unspoken = settings.merged(u"unspoken");
        const tk::TextStyle parsed = plainCaptionStyle(QuorlValueParser::parseTextStyle(*unspoken));
        tk::TextStyle base = main;
        // An explicit colour is taken as it is; "unspokenOpacity" has no say then.
        if (const std::optional<tk::Color> color = unspoken->getColor(Value(u"color"_qs))) {
            base.color = color;
        } else {
            // Dims in proportion: a main colour at opacity 0.5 becomes 0.325 by default.
            // main.color is dereferenced, so resolve has to set it before calling.
            const double opacity =
                std::clamp(settings.number(u"unspokenOpacity").value_or(0.65), 0.0, 1.0);
            base.color = main.color->withOpacity(main.color->opacity() * opacity);
        }
        // Font and spacing keys under "unspoken" have no effect, so a word keeps its shape when it
        // turns from unspoken to spoken.
        if (parsed.decoration)
            base.decoration = parsed.decoration;
        if (parsed.decorationColor)
            base.decorationColor = parsed.decorationColor;
        if (parsed.decorationStyle)
            base.decorationStyle = parsed.decorationStyle;
        if (parsed.backgroundColor)
            base.backgroundColor = parsed.backgroundColor;
        return base;
    }

    const QuorlParams& m_params;
    QuorlCoordSpace m_space;
    tk::Rect m_box;
    bool m_portrait;
    std::map<QString, std::shared_ptr<const QuorlParams>> m_blocks;
    QStringList m_speakers;
    // The empty key holds the look of cues without a speaker.
    std::map<std::optional<QString>, Look> m_looks;
};

// ---- The component

QuorlCaptions::QuorlCaptions(QuorlParamsRef params, const QuorlSceneClock* clock)
    : QuorlComponent(std::move(params))
    , m_clock(clock)
{}

// Defined here because m_layouts owns CachedLayout objects, and their type has to be complete
// where they are destroyed.
QuorlCaptions::~QuorlCaptions() = default;

std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
QuorlCaptions::layout(const tk::BoxConstraints& constraints)
{
    (void)constraints;
    return {};
}

std::vector<std::shared_ptr<QuorlListenable>> QuorlCaptions::animatedSources() const
{
    // Looks at the raw parameter, since the source itself is wanted and not the value it holds
    // now.
    if (std::shared_ptr<QuorlListenable> source =
            quorlReactiveSourceOf(params()->rawValue(Value(u"cues"_qs))))
        return {std::move(source)};
    return {};
}

bool QuorlCaptions::onSourceChanged()
{
    // A missing value reads as null: one placeholder for every absence.
    const Value now = params()->get<Value>(Value(u"cues"_qs)).value_or(Value());
    // The first call just remembers the value and reports no change. m_sourceSeen is separate from
    // m_parsedCues, so a paint in between does not swallow a change.
    const bool first = !m_sourceSeen;
    const bool changed = !first && !isSameCaptionsValue(now, *m_sourceSeen);
    m_sourceSeen = now;
    return changed;
}

void QuorlCaptions::dispose()
{
    // The layouts are released by hand before the map drops them; a second call finds the map
    // empty.
    for (auto& [index, cached] : m_layouts)
        cached->layout.dispose();
    m_layouts.clear();
}

void QuorlCaptions::reportLimit(const QString& message)
{
    // Paints repeat, so a message goes out once per component; its text is the key, and a
    // different count of left-out cues is reported again.
    if (m_reported.contains(message))
        return;
    m_reported.insert(message);
    if (const auto& hook = QuorlRegister::hooks().onRenderError)
        hook(QuorlErrorInfo{name(), Value(message), params()->sourcePath(),
                            params()->sourceOffset() >= 0 ? std::optional(params()->sourceOffset())
                                                          : std::nullopt});
}

const std::vector<CaptionCue>& QuorlCaptions::cueList()
{
    const Value cues = params()->get<Value>(Value(u"cues"_qs)).value_or(Value());
    if (m_parsedCues && isSameCaptionsValue(cues, *m_parsedCues))
        return m_cues;
    m_parsedCues = cues;
    m_cues.clear();
    // Makes windowsFor rebuild even when the timing is unchanged, also when the new value is no
    // list and the cues become empty.
    ++m_cueGeneration;
    if (!cues.isList())
        return m_cues;
    const ValueList& records = *cues.toList();
    if (records.size() > std::size_t(kMaxCues))
        reportLimit(
            u"*Captions shows at most %1 cues; the %2 after them are left out"_qs.arg(kMaxCues).arg(
                records.size() - std::size_t(kMaxCues)));
    // The limit counts records, including those that turn out unusable, and i stays the position
    // in the authored list when records are skipped.
    const int count = int(std::min(records.size(), std::size_t(kMaxCues)));
    for (int i = 0; i < count; ++i) {
        std::optional<CaptionCue> cue = CaptionCue::fromRecord(records[std::size_t(i)], i);
        if (!cue)
            continue;
        if (cue->text.size() > kMaxTextLength) {
            cue->text.truncate(kMaxTextLength);
            reportLimit(u"*Captions cuts cue texts after %1 characters"_qs.arg(kMaxTextLength));
        }
        m_cues.push_back(std::move(*cue));
    }
    return m_cues;
}

CaptionTiming QuorlCaptions::timing(double fps)
{
    const auto seconds = [this](const char16_t* key, double fallback) {
        return finiteCaptionSetting(params()->get<double>(Value(key))).value_or(fallback);
    };
    // The default gap is two frames: 2 / 30 is about 0.067 s.
    CaptionTiming timing{.leadIn = seconds(u"leadIn", 0.2),
                         .leadOut = seconds(u"leadOut", 0.5),
                         .minGap = seconds(u"minGap", 2 / fps),
                         .mergeGap = seconds(u"mergeGap", 0.5),
                         .minDuration = seconds(u"minDuration", 0.8)};
    const Value cuts = params()->get<Value>(Value(u"cuts"_qs)).value_or(Value());
    if (!cuts.isList())
        return timing;
    for (const Value& cut : *cuts.toList()) {
        // Entries that are no time do not use up the limit, because accepted cuts are counted.
        if (int(timing.cuts.size()) >= kMaxCuts) {
            reportLimit(
                u"*Captions takes at most %1 cuts; the others are left out"_qs.arg(kMaxCuts));
            break;
        }
        if (cut.isNumber() && std::isfinite(cut.toNumber()))
            timing.cuts.push_back(cut.toNumber());
        else if (cut.isDuration())
            timing.cuts.push_back(double(cut.toDuration().microseconds) / 1e6);
    }
    return timing;
}

const std::vector<CaptionWindow>& QuorlCaptions::windowsFor(const CaptionTiming& timing)
{
    WindowKey key{.cueGeneration = m_cueGeneration, .timing = timing};
    // The generation stands for the cues, so comparing a number is enough to notice a new list; it
    // fits m_cues because cueList changes both together.
    if (m_windowKey != key) {
        m_windows = captionWindows(m_cues, timing);
        m_windowKey = std::move(key);
    }
    return m_windows;
}

const QuorlScene* QuorlCaptions::scene() const
{
    // Through the *Layer and *Delay clocks up to the scene: captions follow the film's time.
    const QuorlSceneClock* clock = m_clock;
    // Climbs parent by parent and gives up at a clock that is neither a scene nor derived from
    // another.
    while (clock) {
        if (const auto* found = dynamic_cast<const QuorlScene*>(clock))
            return found;
        const auto* derived = dynamic_cast<const QuorlDerivedClock*>(clock);
        if (!derived)
            return nullptr;
        clock = derived->parentClock();
    }
    return nullptr;
}

double QuorlCaptions::filmSeconds() const
{
    // A finite "now" overrides the clocks; without a scene the component's own clock counts, and
    // without a clock the time stands at 0.
    if (const std::optional<double> now = finiteCaptionSetting(optionalNumber(u"now")))
        return *now;
    if (const QuorlScene* found = scene())
        return found->seconds();
    return m_clock ? m_clock->seconds() : 0;
}

QuorlTextLayout& QuorlCaptions::layoutOf(const CaptionCue& cue, const Look& look)
{
    const QuorlTextLook& text = look.textLook;
    LayoutKey key{.text = cue.text,
                  .style = text.style,
                  .spokenStyle = text.spokenStyle,
                  .strokeColor = text.strokeColor,
                  .strokeWidth = text.strokeWidth,
                  .strokeFirst = text.strokeFirst,
                  .align = text.align,
                  .maxWidth = look.maxWidth};
    std::unique_ptr<CachedLayout>& cached = m_layouts[cue.index];
    // The key has to hold whatever the layout call below depends on; a setting missing from it
    // would leave an old layout on screen.
    if (cached && cached->key == key)
        return cached->layout;
    if (!cached)
        cached = std::make_unique<CachedLayout>();
    cached->layout.layout(cue.text, text, look.maxWidth);
    cached->key = std::move(key);
    ++m_layoutCount;
    return cached->layout;
}

// One caption as this paint draws it.
struct QuorlCaptions::PlacedCaption {
    // The pointers lead into m_cues, the PaintPass and m_layouts, so a placed caption is good for
    // one paint.
    const CaptionCue* cue = nullptr;
    const Look* look = nullptr;
    const QuorlTextLayout* layout = nullptr;
    CaptionFrame frame{};
    // The text block where the frame moved it.
    tk::Rect rect{};
    // Its top at rest.
    double restTop = 0;
};

void QuorlCaptions::paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size)
{
    const std::vector<CaptionCue>& cues = cueList();
    if (cues.empty())
        return;
    const QuorlCoordSpace space =
        QuorlCoordSpace::of(*params(), insets.offset(), size, this->space);
    const QuorlScene* found = scene();
    const std::vector<CaptionWindow>& windows = windowsFor(timing(found ? found->fps() : 30));
    const double t = filmSeconds();
    // Must outlive `placed`, whose looks it owns.
    PaintPass pass(*params(), space, cues);
    const std::vector<PlacedCaption> placed = placeCaptions(pass, windows, t);
    if (!placed.empty())
        paintPlaced(canvas, pass, placed, t);
}

std::vector<QuorlCaptions::PlacedCaption>
QuorlCaptions::placeCaptions(PaintPass& pass, const std::vector<CaptionWindow>& windows, double t)
{
    // Cue indices can have gaps, so they cannot be used as positions in m_cues; at() finds its cue
    // because the windows were made from the same list.
    std::unordered_map<int, const CaptionCue*> cueAt;
    for (const CaptionCue& cue : m_cues)
        cueAt.emplace(cue.index, &cue);
    const auto lookOf = [&](int index) -> const Look& {
        return pass.lookOf(cueAt.at(index)->speaker);
    };
    // Lays out on demand: captionFrames asks for heights in a roll-up, so cues away from t cost no
    // layout.
    const auto heightOf = [&](int index) {
        return layoutOf(*cueAt.at(index), lookOf(index)).size().height;
    };
    const auto motionOf = [&](int index) -> const CaptionMotion& { return lookOf(index).motion; };
    const std::optional<double> lineGap = finiteCaptionSetting(optionalNumber(u"lineGap"));
    const std::vector<CaptionFrame> frames =
        captionFrames(windows, heightOf, motionOf, t,
                      lineGap ? pass.space().h(*lineGap) : 0.3 * pass.baseFontSize());

    std::vector<PlacedCaption> placed;
    for (const CaptionFrame& frame : frames) {
        // An invisible caption is dropped here so that it does not take part in the fade position
        // that paintPlaced derives from the resting tops.
        if (!(frame.opacity > 0))
            continue;
        const CaptionCue& cue = *cueAt.at(frame.cueIndex);
        const Look& look = lookOf(frame.cueIndex);
        const QuorlTextLayout& layout = layoutOf(cue, look);
        const double width = layout.width();
        const double height = layout.size().height;
        const tk::TextAlign align = look.textLook.align;
        // With x 960 and a width of 400 the left edge is 760 centred, 560 right-aligned and 960
        // left-aligned.
        const double left = align == tk::TextAlign::center  ? look.x - width / 2
                            : align == tk::TextAlign::right ? look.x - width
                                                            : look.x;
        // Standing on y = 972 with a height of 60, the block starts at 912.
        const double restTop = look.anchorBottom ? look.y - height : look.y;
        placed.push_back({.cue = &cue,
                          .look = &look,
                          .layout = &layout,
                          .frame = frame,
                          .rect = tk::Rect::fromLTWH(left, restTop + frame.dy, width, height),
                          .restTop = restTop});
    }
    return placed;
}

void QuorlCaptions::paintPlaced(tk::Canvas& canvas, const PaintPass& pass,
                                const std::vector<PlacedCaption>& placed, double t) const
{
    const std::optional<double> fadeLengthSetting =
        finiteCaptionSetting(optionalNumber(u"fadeLength"));
    const double fadeLength =
        fadeLengthSetting ? pass.space().h(*fadeLengthSetting) : 0.8 * pass.baseFontSize();
    double highestRest = std::numeric_limits<double>::infinity();
    double margin = 0;
    std::vector<tk::Rect> rects;
    for (const PlacedCaption& caption : placed) {
        // Resting tops rather than moved ones, so the fade band does not travel with a caption
        // that is rolling.
        highestRest = std::min(highestRest, caption.restTop);
        margin = std::max(margin, caption.look->inkMargin);
        rects.push_back(caption.rect);
    }
    const std::optional<double> fadeTopSetting = finiteCaptionSetting(optionalNumber(u"fadeTop"));
    // With the highest resting top at 912 and a length of 48 the band runs from 864 to 912. A
    // caption at rest there stays unmasked, since its top is not less than fadeEnd, and one
    // rolling upwards enters the band.
    const double fadeTop =
        fadeTopSetting ? pass.space().point(0, *fadeTopSetting).dy : highestRest - fadeLength;
    const double fadeEnd = fadeTop + fadeLength;
    const std::optional<tk::Rect> mask =
        captionMaskBounds(rects, pass.box(), fadeLength, fadeTop, margin);

    // Later captions over earlier ones; the lines above the caption area go through the mask.
    const auto fading = [&mask, fadeEnd](const PlacedCaption& caption) {
        return mask && caption.rect.top < fadeEnd;
    };
    for (const PlacedCaption& caption : placed)
        if (!fading(caption))
            drawCaption(canvas, caption, t);
    if (!mask)
        return;
    // The mask needs a layer of its own: the blend modes below would otherwise also erase the
    // picture already on the canvas.
    canvas.saveLayer(*mask, tk::Paint{});
    for (const PlacedCaption& caption : placed)
        if (fading(caption))
            drawCaption(canvas, caption, t);
    if (fadeLength > 0) {
        // Invisible at fadeTop, whole at fadeEnd.
        tk::Paint gradient{.blendMode = tk::BlendMode::dstIn};
        // dstIn multiplies the layer by the gradient's alpha, so its colour does not matter and
        // the middle of the band is half visible.
        gradient.shader = std::make_shared<const tk::Shader>(tk::Shader::linear(
            {0, fadeTop}, {0, fadeEnd}, {tk::Color::transparent(), tk::Color(0xFF000000)}));
        canvas.drawRect(*mask, gradient);
    } else {
        // Without a length the edge is hard: what lies above fadeTop is cleared. The max gives an
        // empty rectangle when fadeTop is above the mask.
        canvas.drawRect(
            tk::Rect::fromLTRB(mask->left, mask->top, mask->right, std::max(mask->top, fadeTop)),
            tk::Paint{.blendMode = tk::BlendMode::clear});
    }
    canvas.restore();
}

void QuorlCaptions::drawCaption(tk::Canvas& canvas, const PlacedCaption& caption, double t)
{
    const Look& look = *caption.look;
    canvas.save();
    const double turn = look.rotate;
    const double scale = look.scale * caption.frame.scale;
    if (turn != 0 || scale != 1) {
        // Moves the centre to the origin, turns and scales there, and moves back, so the caption
        // stays in place. The centre includes the frame's offset.
        const tk::Offset centre = caption.rect.center();
        canvas.translate(centre.dx, centre.dy);
        if (turn != 0)
            canvas.transform(tk::Matrix4::rotationZ(turn * kQuorlRadiansPerDegree));
        if (scale != 1)
            canvas.scale(scale, scale);
        canvas.translate(-centre.dx, -centre.dy);
    }
    // Outline, fill and shadow fade as one picture, the shadow included.
    const bool faded = caption.frame.opacity < 1;
    // A fully opaque caption is drawn without a layer. The margin keeps outline and shadow inside
    // the layer's bounds.
    if (faded)
        canvas.saveLayer(caption.rect.inflate(look.inkMargin),
                         tk::Paint::fill(tk::Color(0xFF000000).withOpacity(caption.frame.opacity)));
    std::optional<double> spoken;
    if (look.highlightSpoken && look.textLook.spokenStyle)
        // A cue without word timings has no progress to show: all of it reads as spoken rather
        // than staying in the not-yet-spoken look for its whole time on screen.
        spoken =
            QuorlTextLayout::spokenChars(caption.cue->text, t, caption.cue->words, std::nullopt)
                .value_or(double(caption.cue->text.size()));
    caption.layout->paint(canvas, {caption.rect.left, caption.rect.top}, spoken);
    if (faded)
        canvas.restore();
    canvas.restore();
}

} // namespace quorl
