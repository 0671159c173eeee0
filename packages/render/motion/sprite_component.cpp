/*
 * Draws one frame of an animation, taken from a sheet or from a list of images. Painting and the
 * bounds probe both go through placement(), which reads the parameters, picks a frame index and
 * asks shown() for that source's picture. Pictures are stream subscriptions held in two maps, the
 * present ones and the loaded ones they replace, and const methods fill these maps too. Stream
 * events and project image revisions both end in changed(), which only asks for a repaint; the
 * next paint takes the newer picture. After a rebuild, update() has to run before the old sprite
 * is disposed, or its pictures are lost.
 */
#include "render/motion/sprite_component.h"

#include "render/values/enum_parsers.h"
#include "render/values/image_parsers.h"

#include "assets/asset_ref.h"
#include "engine/engine_context.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_stream.h"
#include "toolkit/images/project_images.h"
#include "toolkit/painting/box_fit.h"
#include "toolkit/painting/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorl {

// One image stream subscription of a sprite: the latest image of one source at one generation
// of it. The stream may deliver at once, inside the constructor, when the image is cached.
class QuorlSpritePicture {
public:
    QuorlSpritePicture(std::shared_ptr<tk::ImageStream> stream, int generation,
                       std::function<void()> onChange)
        : m_stream(std::move(stream))
        , m_generation(generation)
        , m_onChange(std::move(onChange))
    {
        // Registered in the body, once the other members are initialised, because a callback can
        // run before addListener returns and already uses m_image and m_onChange.
        m_listener = m_stream->addListener(tk::ImageStreamListener{
            .onImage =
                [this](const tk::ImageInfo& info, bool) {
                    m_image = info.image;
                    notify();
                },
            .onError =
                [this](const tk::ImageError&) {
                    // Kept beside the image, not in its place: an image received earlier can still
                    // be drawn, and isFrameReady() accepts either one as an end to waiting.
                    m_failed = true;
                    notify();
                },
        });
    }
    ~QuorlSpritePicture() { close(); }
    // The stream's callbacks hold this object's address, so it must stay where it is. The maps own
    // it through unique_ptr, which lets ownership move between sprites without moving the object.
    QuorlSpritePicture(const QuorlSpritePicture&) = delete;
    QuorlSpritePicture& operator=(const QuorlSpritePicture&) = delete;

    [[nodiscard]] int generation() const { return m_generation; }
    [[nodiscard]] const std::optional<QImage>& image() const { return m_image; }
    [[nodiscard]] bool failed() const { return m_failed; }
    // Its events go to another sprite from now on.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // Stops listening to the stream; once.
    void close()
    {
        if (m_closed)
            return;
        // dispose() and the destructor both come through here, so the flag keeps the listener from
        // being removed twice.
        m_closed = true;
        m_stream->removeListener(m_listener);
    }
    // Unlike close(), this also drops the image. picture() relies on the difference: it only
    // closes an outdated picture whose image must stay on screen.
    void dispose()
    {
        close();
        m_image.reset();
    }

private:
    void notify() const
    {
        if (m_onChange)
            m_onChange();
    }

    std::shared_ptr<tk::ImageStream> m_stream;
    int m_generation = 0;
    std::function<void()> m_onChange;
    tk::ImageStream::ListenerId m_listener = 0;
    std::optional<QImage> m_image;
    bool m_failed = false;
    bool m_closed = false;
};

namespace {

// The present generation of a source: that of its project file, 0 for anything else.
int spriteGenerationOf(const QString& source, const QString& scopeId)
{
    const QuorlAssetRef reference = QuorlAssetRef::parse(source);
    if (const auto* project = reference.as<QuorlProjectAsset>())
        return tk::ProjectImages::current().generationOf(project->path, scopeId);
    return 0;
}

// The engine's clock, which tests replace with a fake one.
std::int64_t spriteNowMicros()
{
    return EngineContext::require().clock().monotonicMicros();
}

// A trimmed text that is not blank, else none.
std::optional<QString> spriteSourceText(const Value& value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The texts of a "frames" list that name a source, at most the frame budget.
QStringList spriteSourceList(const Value& value)
{
    QStringList sources;
    if (!value.isList())
        return sources;
    for (const Value& entry : *value.toList()) {
        // The budget counts accepted sources, so blank or non-text entries use none of it. They
        // also leave no gap: ['a', '', 'b'] makes two frames, with 'b' at index 1.
        if (sources.size() >= QuorlSprite::kMaxFrames)
            break;
        if (std::optional<QString> source = spriteSourceText(entry))
            sources << *source;
    }
    return sources;
}

// A grid side: a number of at least 1, truncated; none otherwise.
std::optional<int> spriteGridSide(const Value& value)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (!value.isNumber() || !(value.toNumber() >= 1))
        return std::nullopt;
    // The limit is applied before the conversion, so a huge or infinite number becomes
    // kMaxGridSide and never overflows an int. 2.9 becomes 2.
    return int(std::min(std::trunc(value.toNumber()), double(QuorlSprite::kMaxGridSide)));
}

tk::BoxFit spriteFitOf(const QString& text)
{
    if (text == u"cover")
        return tk::BoxFit::cover;
    if (text == u"fill")
        return tk::BoxFit::fill;
    return tk::BoxFit::contain;
}

// A size of `fitted` centred in `within`.
tk::Rect spriteCentred(tk::Size fitted, const tk::Rect& within)
{
    // A result 100 wide in a space 200 wide starts 50 from the left edge.
    return tk::Rect::fromLTWH(within.left + (within.width() - fitted.width) / 2,
                              within.top + (within.height() - fitted.height) / 2, fitted.width,
                              fitted.height);
}

} // namespace

QuorlSprite::QuorlSprite(QuorlParamsRef params, const QuorlSceneClock* clock)
    : QuorlComponent(std::move(params))
    , m_clock(clock)
{}

QuorlSprite::~QuorlSprite()
{
    dispose();
}

// ---- What the parameters say

QuorlSprite::Frames QuorlSprite::frames() const
{
    Frames frames;
    frames.list = spriteSourceList(params()->get<Value>(Value(u"frames"_qs)).value_or(Value()));
    // A list with at least one usable source settles the matter: "src", "grid" and "count" are not
    // read, and columns stays 0.
    if (!frames.list.isEmpty()) {
        frames.count = int(frames.list.size());
        return frames;
    }
    if (const std::optional<QString> source = params()->get<QString>(Value(u"src"_qs)))
        frames.source = spriteSourceText(Value(*source));
    const Value grid = params()->get<Value>(Value(u"grid"_qs)).value_or(Value());
    // Without a complete grid the whole image is the single frame.
    if (!grid.isList() || grid.toList()->size() < 2)
        return frames;
    const std::optional<int> columns = spriteGridSide(grid.toList()->at(0));
    const std::optional<int> rows = spriteGridSide(grid.toList()->at(1));
    if (!columns || !rows)
        return frames;
    frames.columns = *columns;
    frames.rows = *rows;
    // Cannot overflow: both sides are at most 4096, so the product is at most 16777216.
    frames.count = *columns * *rows;
    if (const std::optional<double> count = optionalNumber(u"count")) {
        const double whole = std::floor(*count);
        // "count" can only shorten the sheet. A grid of [4, 2] with count 6 has 6 frames, while
        // count 0 or 10 leaves all 8.
        if (whole > 0 && whole < frames.count)
            frames.count = int(whole);
    }
    return frames;
}

int QuorlSprite::frameIndex(const Frames& frames) const
{
    const std::int64_t n = frames.count;
    if (n <= 1)
        return 0;
    double position = 0;
    // An explicit frame wins over the clock and is taken without the nudge used below.
    if (const std::optional<double> frame = optionalNumber(u"frame")) {
        position = *frame;
    } else {
        const double fps = number(u"fps", 0);
        // Also catches NaN and a missing "fps": the first frame then stands still.
        if (!(fps > 0))
            return 0;
        // The small nudge keeps a time that lands on a frame boundary from rounding below it.
        position = (m_clock ? m_clock->seconds() : 0) * fps + 0.000001;
    }
    if (!std::isfinite(position))
        return 0;
    // Far beyond any frame count, and still exact as an integer.
    constexpr double kFar = 9.0e15;
    // Rounds down, not towards zero, so -0.5 becomes -1 and not 0. The clamp comes before the
    // conversion because a double outside the integer's range cannot be converted.
    const auto i = std::int64_t(std::clamp(std::floor(position), -kFar, kFar));
    // Adding n and taking the remainder again folds negative indexes back into range. With 6
    // frames, index 8 gives 2 and -1 gives 5; without looping the same two hold at 5 and 0.
    if (params()->getValue<bool>(Value(u"loop"_qs), true))
        return int(((i % n) + n) % n);
    return int(std::clamp<std::int64_t>(i, 0, n - 1));
}

// Works on the raw parameter values and gathers both "src" and "frames", although only the list is
// drawn when both are present.
QStringList QuorlSprite::literalSources() const
{
    QStringList sources;
    if (std::optional<QString> source = spriteSourceText(params()->rawValue(Value(u"src"_qs))))
        sources << *source;
    sources << spriteSourceList(params()->rawValue(Value(u"frames"_qs)));
    return sources;
}

// ---- Placement and paint

std::optional<QuorlSprite::Placement> QuorlSprite::placement(tk::Offset origin, tk::Size size) const
{
    const Frames sheet = frames();
    const int index = frameIndex(sheet);
    const std::optional<QString> source =
        sheet.list.isEmpty()
            ? sheet.source
            : std::optional(sheet.list.at(std::clamp<qsizetype>(index, 0, sheet.list.size() - 1)));
    if (!source)
        return std::nullopt;
    const std::optional<QImage> image = shown(*source);
    if (!image || image->isNull())
        return std::nullopt;

    tk::Rect cell = tk::Rect::fromLTWH(0, 0, image->width(), image->height());
    // Cells are counted along the rows from the top left. In a 400 by 200 image with a [4, 2]
    // grid, index 5 is column 1, row 1, so its cell starts at (100, 100) and measures 100 by 100.
    if (sheet.list.isEmpty() && sheet.columns > 0) {
        const double width = double(image->width()) / sheet.columns;
        const double height = double(image->height()) / sheet.rows;
        cell = tk::Rect::fromLTWH((index % sheet.columns) * width, (index / sheet.columns) * height,
                                  width, height);
    }
    const tk::Rect box = tk::Rect::fromLTWH(origin.dx, origin.dy, size.width, size.height);
    const QuorlCoordSpace coords = QuorlCoordSpace::of(*params(), origin, size, space);
    const tk::Rect into = destination(coords, box, {cell.width(), cell.height()});
    // Empty, inverted and NaN rectangles all fail this test, so nothing is fitted into them.
    if (!(into.left < into.right) || !(into.top < into.bottom))
        return std::nullopt;

    const tk::FittedSizes fitted =
        tk::applyBoxFit(spriteFitOf(params()->getValue<QString>(Value(u"fit"_qs))),
                        {cell.width(), cell.height()}, {into.width(), into.height()});
    return Placement{.image = *image,
                     .source = spriteCentred(fitted.source, cell),
                     .destination = spriteCentred(fitted.destination, into)};
}

// Chooses the target rectangle from whichever of the four numbers are given. A missing x or y
// counts as 0 in scene units, and a single given side sets the other by the cell's aspect: for a
// cell of 100 by 50, a mapped width of 300 gives a height of 150.
tk::Rect QuorlSprite::destination(const QuorlCoordSpace& space, const tk::Rect& box,
                                  tk::Size cell) const
{
    const std::optional<double> x = optionalNumber(u"x");
    const std::optional<double> y = optionalNumber(u"y");
    const std::optional<double> w = optionalNumber(u"w");
    const std::optional<double> h = optionalNumber(u"h");
    if (!x && !y && !w && !h)
        return box;
    const tk::Offset topLeft = space.point(x.value_or(0), y.value_or(0));
    const double aspect = cell.height > 0 ? cell.width / cell.height : 1;
    if (w && h)
        return tk::Rect::fromLTWH(topLeft.dx, topLeft.dy, space.w(*w), space.h(*h));
    if (w) {
        const double width = space.w(*w);
        return tk::Rect::fromLTWH(topLeft.dx, topLeft.dy, width, width / aspect);
    }
    if (h) {
        const double height = space.h(*h);
        return tk::Rect::fromLTWH(topLeft.dx, topLeft.dy, height * aspect, height);
    }
    // With only a position, the rectangle runs on to the box's far corner. A position beyond that
    // corner inverts it, and placement() then draws nothing.
    return tk::Rect::fromLTRB(topLeft.dx, topLeft.dy, box.right, box.bottom);
}

std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
QuorlSprite::layout(const tk::BoxConstraints& constraints)
{
    // Takes the whole box when it is finite, since scene units are resolved against this size at
    // paint. An unbounded side would give an infinite size, so the sprite then shrinks to what the
    // constraints allow.
    const bool bounded = constraints.hasBoundedWidth() && constraints.hasBoundedHeight();
    return {std::nullopt, bounded ? tk::Size{constraints.maxWidth, constraints.maxHeight}
                                  : constraints.constrain(tk::Size{0, 0})};
}

void QuorlSprite::paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size)
{
    const std::optional<Placement> drawn = placement(insets.offset(), size);
    if (!drawn)
        return;
    const tk::FilterQuality quality = QuorlValueParser::parseFilterQuality(
        params()->getValue<QString>(Value(u"filterQuality"_qs)));
    // NaN would pass through the clamp, so it is replaced by full opacity.
    const double opacity = number(u"opacity", 1);
    const tk::Paint paint{
        .color = tk::Color(0xFF000000)
                     .withOpacity(std::isnan(opacity) ? 1 : std::clamp(opacity, 0.0, 1.0)),
        .antiAlias = quality != tk::FilterQuality::none,
        .filterQuality = quality,
    };
    const bool flipX = params()->getValue<bool>(Value(u"flipX"_qs), false);
    const bool flipY = params()->getValue<bool>(Value(u"flipY"_qs), false);
    if (!flipX && !flipY) {
        canvas.drawImageRect(drawn->image, drawn->source, drawn->destination, paint);
        return;
    }
    // Scaling by -1 mirrors around the origin, so the centre is moved there and back to keep the
    // picture in its rectangle. With the centre at x 50, a point at 20 lands on 80.
    const tk::Offset centre = drawn->destination.center();
    canvas.save();
    canvas.translate(centre.dx, centre.dy);
    canvas.scale(flipX ? -1 : 1, flipY ? -1 : 1);
    canvas.translate(-centre.dx, -centre.dy);
    canvas.drawImageRect(drawn->image, drawn->source, drawn->destination, paint);
    canvas.restore();
}

std::optional<tk::Rect> QuorlSprite::paintedBounds(tk::Offset origin, tk::Size size) const
{
    const std::optional<Placement> drawn = placement(origin, size);
    if (!drawn)
        return std::nullopt;
    return drawn->destination;
}

std::optional<int> QuorlSprite::shownFrame() const
{
    const Frames sheet = frames();
    if (sheet.list.isEmpty() && sheet.columns == 0)
        return std::nullopt;
    return frameIndex(sheet);
}

// ---- Pictures

QuorlSpritePicture& QuorlSprite::picture(const QString& source) const
{
    const int generation = spriteGenerationOf(source, params()->scopeId());
    auto present = m_current.find(source);
    if (present != m_current.end() && present->second->generation() == generation)
        return *present->second;
    subscribeToRevisions();
    // Replacing a known source does not grow the map, so only a new source can trigger the
    // clearing.
    if (present == m_current.end() && int(m_current.size()) >= kMaxPictures) {
        for (Pictures* pictures : {&m_current, &m_previous})
            for (auto& [key, old] : *pictures)
                old->dispose();
        m_current.clear();
        m_previous.clear();
        present = m_current.end();
    }

    auto made = std::make_unique<QuorlSpritePicture>(
        tk::ImageCache::current().resolve(
            QuorlValueParser::imageProviderFor(QuorlAssetRef::parse(source), params()->scopeId())),
        generation, [this] { changed(); });
    if (present != m_current.end()) {
        std::unique_ptr<QuorlSpritePicture> outdated = std::move(present->second);
        outdated->close();
        // A picture that never loaded is dropped, and whatever m_previous holds stays. If
        // generation 1 is loaded and 3 arrives while 2 is still loading, 2 goes and 1 remains on
        // screen.
        if (!outdated->image()) {
            outdated->dispose();
        } else {
            if (auto earlier = m_previous.find(source); earlier != m_previous.end())
                earlier->second->dispose();
            m_previous[source] = std::move(outdated);
        }
    }
    std::unique_ptr<QuorlSpritePicture>& slot = m_current[source];
    slot = std::move(made);
    return *slot;
}

std::optional<QImage> QuorlSprite::shown(const QString& source) const
{
    // Has to come before the lookup in m_previous, because this call may move the old picture
    // there.
    const QuorlSpritePicture& present = picture(source);
    const auto earlier = m_previous.find(source);
    // The older image also stays in use when the new generation fails to load.
    if (!present.image()) {
        if (earlier == m_previous.end())
            return std::nullopt;
        return earlier->second->image();
    }
    if (earlier != m_previous.end()) {
        earlier->second->dispose();
        m_previous.erase(earlier);
    }
    return present.image();
}

void QuorlSprite::publishResting()
{
    for (const QString& source : literalSources())
        (void)picture(source);
}

// True when no picture has been requested yet, as the map is then empty. Comparing generations
// makes a changed project file count as not ready even before anything has asked for it again.
bool QuorlSprite::isFrameReady() const
{
    return std::ranges::all_of(m_current, [this](const auto& entry) {
        const QuorlSpritePicture& present = *entry.second;
        return present.generation() == spriteGenerationOf(entry.first, params()->scopeId()) &&
               (present.image() || present.failed());
    });
}

Task<> QuorlSprite::settle(Duration timeout)
{
    for (const QString& source : literalSources())
        (void)picture(source);
    // With a zero timeout the loads above are still started, but the loop does not wait for them.
    const std::int64_t deadline = spriteNowMicros() + timeout.microseconds;
    const LifetimeWatch alive = m_lifetime.watch();
    while (!isFrameReady() && spriteNowMicros() < deadline) {
        // Takes each picture again, which starts the ones whose source has a new generation.
        QStringList sources;
        // The keys are copied first because picture() writes to the map being walked.
        for (const auto& [source, present] : m_current)
            sources << source;
        for (const QString& source : sources)
            (void)picture(source);
        // The sprite may be destroyed during the wait. The guard then yields false, and the
        // coroutine must return without touching a member.
        auto waiting = alive.guard(delay(Duration::fromMilliseconds(1)));
        if (!co_await std::move(waiting))
            co_return;
    }
}

void QuorlSprite::changed() const
{
    if (m_onNeedsPaint)
        m_onNeedsPaint();
}

void QuorlSprite::subscribeToRevisions() const
{
    if (m_revisionListener)
        return;
    // The callback holds this sprite's address, so dispose() has to remove it before the sprite
    // goes.
    m_revisionListener = tk::ProjectImages::current().addRevisionListener([this] { changed(); });
}

void QuorlSprite::unsubscribeFromRevisions() const
{
    if (!m_revisionListener)
        return;
    // A tree that outlives its engine has no listener left to remove.
    if (EngineContext::current())
        tk::ProjectImages::current().removeRevisionListener(*m_revisionListener);
    m_revisionListener.reset();
}

// ---- State

void QuorlSprite::update(QuorlSprite& previous)
{
    // The callbacks still point to the previous sprite, so they are redirected before the pictures
    // change hands.
    for (Pictures* pictures : {&previous.m_current, &previous.m_previous})
        for (auto& [source, taken] : *pictures)
            taken->setOnChange([this] { changed(); });
    // The revision listener itself cannot be handed over, as its callback is bound to the previous
    // sprite. This one registers its own, and the previous one removes its listener in dispose().
    if (previous.m_revisionListener)
        subscribeToRevisions();
    // If this sprite already holds a picture for the same source, the assignment destroys it, and
    // its destructor ends that subscription.
    for (auto& [source, taken] : previous.m_current)
        m_current[source] = std::move(taken);
    for (auto& [source, taken] : previous.m_previous)
        m_previous[source] = std::move(taken);
    // The moved entries are now null pointers, which dispose() of the previous sprite would
    // dereference if they stayed in the maps.
    previous.m_current.clear();
    previous.m_previous.clear();
}

// Can run more than once, as the destructor calls it again: the second time the listener is unset
// and the maps are empty.
void QuorlSprite::dispose()
{
    unsubscribeFromRevisions();
    for (Pictures* pictures : {&m_current, &m_previous})
        for (auto& [source, held] : *pictures)
            held->dispose();
    m_current.clear();
    m_previous.clear();
}

} // namespace quorl
