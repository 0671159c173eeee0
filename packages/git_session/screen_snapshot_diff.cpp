/*
 * Turns two sources of a screen into rendered pictures and a measured pixel difference. compare
 * waits for its turn, then compareNow lists the pairs through pairSpecs and sends the changed ones
 * to drawPair. On a cache miss drawPair renders the two sides one after the other; each render
 * builds a temporary world and an import loader, shows the artboard in an overlay entry, waits for
 * layout to settle and removes the entry. Two caches are shared: the pair cache holds only picture
 * keys, so its entries are usable only while the PNG cache still holds the pictures.
 */
#include "git_session/screen_snapshot_diff.h"

#include "analyzer/compression/tree_equivalence.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "mcp_tools/pixel_diff.h"
#include "render/ambient_scope.h"
#include "render/ambient_theme.h"
#include "render/element_register.h"
#include "render/host_interfaces.h"
#include "render/runtime_scope.h"
#include "visual_edit/in_process_artboard.h"

#include "engine/engine_context.h"
#include "engine/timer.h"

#include "toolkit/material/scaffold.h"
#include "toolkit/rendering/boundary_capture.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/stack_views.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

namespace quorl {

namespace {

// Captures are taken at a ratio of 1.0, so the logical size is also the pixel size: 390 by 844
// gives 329160 pixels.
const int kPixelWidth = int(std::lround(OffscreenScreenSnapshots::kWidth));
const int kPixelHeight = int(std::lround(OffscreenScreenSnapshots::kHeight));

// A stable hash of the text, written in base 36.
QString base36Hash(const QString& text)
{
    // Only the first eight bytes of the digest are used, read as big-endian so that the same text
    // gives the same key on any machine. A 64-bit value takes at most 13 digits in base 36.
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    return QString::number(qFromBigEndian<quint64>(digest.constData()), 36);
}

QString forwardSlashes(QString path)
{
    return path.replace(u'\\', u'/');
}

QString folderOf(const QString& path)
{
    // "/p/lib/home.quorl" gives "/p/lib". A bare file name has no folder and gives an empty
    // string.
    const QString forward = forwardSlashes(path);
    const qsizetype slash = forward.lastIndexOf(u'/');
    return slash < 0 ? QString() : forward.left(slash);
}

// A revision's files as the renderer's data: its texts and nothing else (no bytes, no network).
class RevisionData final : public QuorlDataLoaderInterface {
public:
    explicit RevisionData(const SnapshotFiles& files)
    {
        // Names are stored as they come, while loadString cleans up only the requested path, so
        // the names must already use "/" and have no leading "./". If a name occurs twice, the
        // last text wins.
        for (const auto& [path, text] : files)
            m_files.insert(path, text);
    }
    Task<std::optional<QString>> loadString(QString path) override
    {
        QString key = forwardSlashes(path);
        // A loop, because the prefix can repeat: "././a" becomes "a". A "../" is not resolved and
        // is looked up literally.
        while (key.startsWith(u"./"))
            key = key.mid(2);
        const auto found = m_files.constFind(key);
        // A missing file is answered with none and not looked for on disk, so a revision is not
        // mixed with files of the working tree.
        if (found == m_files.constEnd())
            co_return std::nullopt;
        co_return QString(*found);
    }

private:
    QHash<QString, QString> m_files;
};

// The working tree's data files, read from the disk below the project folder.
class WorkingTreeData final : public QuorlDataLoaderInterface {
public:
    using DiskLoader = std::function<std::optional<QString>(const QString& path)>;
    // The disk function is called without a check, so it must not be empty; worldFor tests it
    // before creating this object. The root is expected with "/" separators.
    WorkingTreeData(QString root, DiskLoader disk)
        : m_root(std::move(root))
        , m_disk(std::move(disk))
    {}
    Task<std::optional<QString>> loadString(QString path) override
    {
        QString key = forwardSlashes(path);
        while (key.startsWith(u"./"))
            key = key.mid(2);
        co_return m_disk(m_root + u'/' + key);
    }

private:
    QString m_root;
    DiskLoader m_disk;
};

// Resumes the waiting coroutine at the end of the next frame, or when the limit has passed;
// answers whether the frame came.
class FrameWait {
public:
    explicit FrameWait(Duration limit)
        : m_state(std::make_shared<State>())
        , m_limit(limit)
    {}
    // Suspends unconditionally, so that one wait stands for one frame ending after the wait began.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_state->waiting = waiting;
        tk::Scheduler& scheduler = tk::Binding::current().scheduler();
        // The frame callback owns the state, so the state outlives the FrameWait if the limit
        // passes first; the late frame then finds it done and does nothing. The timer sits inside
        // the state, so its callback holds only a weak pointer, as a strong one would make the
        // state own itself.
        scheduler.addPostFrameCallback([state = m_state](Duration) { finish(state, true); });
        m_state->timer =
            Timer::singleShot(m_limit, [state = std::weak_ptr<State>(m_state)] {
                if (const std::shared_ptr<State> live = state.lock())
                    finish(live, false);
            });
        // Asks for a frame when none is pending; otherwise the wait on an idle screen would depend
        // on something else causing one.
        if (!scheduler.hasScheduledFrame())
            scheduler.scheduleFrame();
    }
    bool await_resume() const noexcept { return m_state->framed; }

private:
    struct State {
        std::coroutine_handle<> waiting;
        Timer timer;
        bool done = false;
        bool framed = false;
    };
    // Called by both the frame callback and the timer; the first call decides the answer. The done
    // flag matters because resuming the same suspended coroutine twice is undefined behaviour.
    static void finish(const std::shared_ptr<State>& state, bool framed)
    {
        if (state->done)
            return;
        state->done = true;
        state->framed = framed;
        if (framed)
            state->timer.cancel();
        // Must come last: the resumed coroutine reads the framed flag at once and may run on far
        // enough to destroy the FrameWait. The caller's own pointer keeps the state alive during
        // this call.
        state->waiting.resume();
    }
    std::shared_ptr<State> m_state;
    Duration m_limit;
};

// Written by the artboard's layout callback and read by the waiting loop in render. A repeat is a
// layout report whose hash equals that of the report just before it.
struct SettleCounters {
    int layouts = 0;
    std::size_t lastHash = 0;
    int repeats = 0;
};

// An empty array means that encoding failed; the callers test for it and drop the picture.
QByteArray encodePng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace

// What one side's render needs while it is on the overlay: the registered scope and the
// controllers behind it. render holds it in a local variable, so it goes away when that render
// ends, before the next one starts.
struct OffscreenScreenSnapshots::World {
    QString scopeId;
    // Declared before the controllers because they are given a raw pointer to it, and members are
    // destroyed in reverse order.
    std::shared_ptr<QuorlAmbientScope> ambient;
    std::shared_ptr<QuorlThemeController> theme;
    std::shared_ptr<QuorlStringsController> strings;

    ~World()
    {
        // The scope is taken out of the register before its controllers are disposed, so it can't
        // be looked up by id with disposed controllers behind it. Either controller is null when
        // the recipe had nothing for it.
        QuorlRegister::scopes().remove(scopeId);
        if (theme)
            theme->dispose();
        if (strings)
            strings->dispose();
    }
};

// ---- Comparing

bool OffscreenScreenSnapshots::isAppShellSource(const QString& source)
{
    // The multiline option lets the anchor match at each line start. "AppMainBuilder(" at the
    // start of a line matches; an indented one or "AppMainBuilders" does not.
    static const QRegularExpression shell(QStringLiteral("^AppMainBuilder\\b"),
                                          QRegularExpression::MultilineOption);
    return shell.match(source).hasMatch();
}

Task<std::optional<SnapshotDiffResult>>
OffscreenScreenSnapshots::compare(SnapshotSide after, std::optional<SnapshotSide> before,
                                  QString path)
{
    // Checked before queueing, so an app shell on either side is answered without waiting for
    // other comparisons.
    if (isAppShellSource(after.source) || (before && isAppShellSource(before->source)))
        co_return std::nullopt;
    // Keeps the object alive while the coroutine is suspended, which requires that it is owned by
    // a shared_ptr.
    const std::shared_ptr<OffscreenScreenSnapshots> self = shared_from_this();
    auto waiting = m_turns.next();
    // Held until the coroutine ends, so the next comparison can't start while this one is still
    // drawing.
    const SerialTurns::Turn turn = co_await std::move(waiting);
    std::optional<SnapshotDiffResult> result;
    // An exception from parsing, drawing or encoding ends as "no result" here and doesn't reach
    // the caller.
    try {
        auto comparing = compareNow(std::move(after), std::move(before), std::move(path));
        result = co_await std::move(comparing);
    } catch (...) {
        result.reset();
    }
    co_return result;
}

Task<std::optional<SnapshotDiffResult>>
OffscreenScreenSnapshots::compareNow(SnapshotSide after, std::optional<SnapshotSide> before,
                                     QString path)
{
    std::vector<SnapshotPairSpec> specs =
        pairSpecs(before ? std::optional<QString>(before->source) : std::nullopt, after.source,
                  path);
    // The whole screen counts towards the limit, so at most seven branches remain. Added, removed
    // and same branches take places too: ten branches make eleven specs, of which the last three
    // are dropped.
    if (specs.size() > std::size_t(kVariantLimit))
        specs.resize(kVariantLimit);
    SnapshotDiffResult result;
    // The first pair that could be drawn supplies the top-level keys and ratio. That is the whole
    // screen, or the first drawable branch if the whole screen failed.
    std::optional<Pair> main;
    for (const SnapshotPairSpec& spec : specs) {
        // Added, removed and same variants are listed with empty keys and a zero ratio; only
        // changed ones are drawn.
        VariantDiff variant{spec.label, spec.state, {}, {}, {}, 0};
        if (spec.state == u"changed" && before) {
            auto drawing = drawPair(path, *before, after, spec);
            const std::optional<Pair> pair = co_await std::move(drawing);
            if (!pair) {
                variant.state = QStringLiteral("unavailable");
            } else {
                variant = {spec.label, QStringLiteral("changed"), pair->beforeKey,
                           pair->afterKey, pair->diffKey, pair->ratio};
                if (!main)
                    main = pair;
            }
        }
        result.variants.push_back(std::move(variant));
    }
    // A screen without an earlier side has a single "added" spec, so nothing is drawn and the
    // answer is none.
    if (!main)
        co_return std::nullopt;
    result.beforeKey = main->beforeKey;
    result.afterKey = main->afterKey;
    result.diffKey = main->diffKey;
    result.ratio = main->ratio;
    co_return result;
}

std::vector<SnapshotPairSpec>
OffscreenScreenSnapshots::pairSpecs(const std::optional<QString>& beforeSource,
                                    const QString& afterSource, const QString& path)
{
    std::vector<SnapshotPairSpec> specs;
    // The whole screen is marked changed whenever there is an earlier source, without comparing
    // the texts. It must stay first, since compareNow cuts the list from the end.
    specs.push_back({QString(), beforeSource ? u"changed"_qs : u"added"_qs, {}, {}});
    if (!beforeSource)
        return specs;
    const auto beforeBranches = branchesOf(*beforeSource, path);
    const auto afterBranches = branchesOf(afterSource, path);
    const auto find = [](const auto& branches, const QString& label) -> const SnapshotBranch* {
        for (const auto& [name, branch] : branches)
            if (name == label)
                return &branch;
        return nullptr;
    };
    // Branches of the earlier source come first, in their own order. With a and b before, and b
    // and c after, the list is: whole screen, a removed, b same or changed, c added. Each side
    // keeps its own pin, because offsets differ between the two sources.
    for (const auto& [label, was] : beforeBranches) {
        const SnapshotBranch* now = find(afterBranches, label);
        if (!now)
            specs.push_back({label, QStringLiteral("removed"), was.pin, {}});
        else
            specs.push_back({label, was.text == now->text ? u"same"_qs : u"changed"_qs, was.pin,
                             now->pin});
    }
    for (const auto& [label, now] : afterBranches)
        if (!find(beforeBranches, label))
            specs.push_back({label, QStringLiteral("added"), {}, now.pin});
    return specs;
}

std::vector<std::pair<QString, SnapshotBranch>>
OffscreenScreenSnapshots::branchesOf(const QString& source, const QString& path)
{
    std::vector<std::pair<QString, SnapshotBranch>> branches;
    try {
        QuorlParseOptions options;
        options.sourcePath = path;
        const std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(source, options);
        if (!root)
            return branches;
        for (const SwitcherInfo& container : findScreenStateContainers(*root, source)) {
            // Containers other than a Switcher get an empty label, so their branch names start
            // with the arrow.
            const QString label =
                container.name == u"Switcher" ? container.stateArgument : QString();
            const auto& children = container.element->childElements();
            for (const ScreenVariant& variant : containerVariants(*container.element)) {
                // Variants without a child to show are skipped; the check also protects the index
                // used below.
                if (variant.childIndex < 0 || std::size_t(variant.childIndex) >= children.size())
                    continue;
                SnapshotBranch branch;
                // The enclosing pins go first, followed by this container's own, so that a nested
                // branch is drawn with the branches around it selected as well.
                branch.pin.pins = container.enclosingPins;
                branch.pin.pins.push_back({container.offset, variant.childIndex});
                branch.text = canonicalTreeDump(*children[std::size_t(variant.childIndex)]);
                const QString name = label + u" → " + variant.variantId;
                // Names must be unique because pairSpecs matches branches by name. If two
                // switchers yield the same name, the later branch replaces the earlier one and
                // keeps its place in the order.
                const auto same = std::find_if(branches.begin(), branches.end(),
                                               [&](const auto& entry) { return entry.first == name; });
                if (same != branches.end())
                    same->second = std::move(branch);
                else
                    branches.emplace_back(name, std::move(branch));
            }
        }
    } catch (...) {
        // What was found so far.
    }
    return branches;
}

// ---- Drawing a pair

bool OffscreenScreenSnapshots::holdsPictures(const Pair& pair) const
{
    // All three pictures are needed: the PNG cache drops single entries, so a pair can lose its
    // oldest picture while the other two remain.
    return bytes(pair.beforeKey) && bytes(pair.afterKey) && bytes(pair.diffKey);
}

Task<std::optional<OffscreenScreenSnapshots::Pair>>
OffscreenScreenSnapshots::drawPair(QString path, SnapshotSide before, SnapshotSide after,
                                   SnapshotPairSpec spec)
{
    const QString key = cacheKey(path, before, after, spec);
    // A hit does not move the entry, so age in this cache counts from the time of drawing, not of
    // last use.
    for (const auto& [held, pair] : m_pairCache)
        // A pair whose pictures left the PNG cache is drawn again.
        if (held == key && holdsPictures(pair))
            co_return pair;
    // The sides are rendered strictly in sequence, and a failed first side spares the second
    // render.
    auto renderingBefore = render(before, path, spec.beforePin);
    const std::optional<Capture> was = co_await std::move(renderingBefore);
    if (!was)
        co_return std::nullopt;
    auto renderingAfter = render(after, path, spec.afterPin);
    const std::optional<Capture> now = co_await std::move(renderingAfter);
    if (!now)
        co_return std::nullopt;
    // The comparison and the image below work on raw buffers of 390 * 844 * 4 = 1316640 bytes, so
    // a capture of another size is rejected here.
    const qsizetype expected = qsizetype(kPixelWidth) * kPixelHeight * 4;
    if (was->rgba.size() != expected || now->rgba.size() != expected)
        co_return std::nullopt;
    const Result<PixelDiff> diff = pixelmatch(was->rgba, now->rgba, kPixelWidth, kPixelHeight);
    if (!diff)
        co_return std::nullopt;
    // The image refers to the diff's buffer without copying it, so the diff must live until the
    // PNG is encoded.
    const QImage diffImage(reinterpret_cast<const uchar*>(diff->output.constData()), kPixelWidth,
                           kPixelHeight, kPixelWidth * 4, QImage::Format_RGBA8888);
    const QByteArray diffPng = encodePng(diffImage);
    if (diffPng.isEmpty())
        co_return std::nullopt;
    const QString prefix = u"git-snap:"_qs + key;
    // The ratio is a fraction of all pixels: 32916 changed out of 329160 gives 0.1.
    Pair pair{prefix + u":before", prefix + u":after", prefix + u":diff",
              double(diff->changed) / (double(kPixelWidth) * kPixelHeight)};
    // Each pair takes three places, so the default 48 PNGs cover 16 pairs, while the pair cache
    // may remember up to 256. One comparison draws at most eight pairs, or 24 PNGs, which fits.
    remember(pair.beforeKey, was->png);
    remember(pair.afterKey, now->png);
    remember(pair.diffKey, diffPng);
    // An old entry under this key is still there when the pair was drawn again after losing a
    // picture; removing it keeps keys unique.
    m_pairCache.erase(std::remove_if(m_pairCache.begin(), m_pairCache.end(),
                                     [&](const auto& entry) { return entry.first == key; }),
                      m_pairCache.end());
    m_pairCache.emplace_back(key, pair);
    // The clamp treats a negative limit as zero; cast directly, it would become a huge number and
    // nothing would be dropped.
    while (m_pairCache.size() > std::size_t(std::max(limits.pairs, 0)))
        m_pairCache.erase(m_pairCache.begin());
    co_return pair;
}

QString OffscreenScreenSnapshots::cacheKey(const QString& path, const SnapshotSide& before,
                                           const SnapshotSide& after,
                                           const SnapshotPairSpec& spec) const
{
    // Theme mode and locale belong to the key, so switching either in the editor leads to a new
    // drawing.
    const std::optional<SnapshotRecipe> recipe =
        recipeProvider ? recipeProvider() : std::nullopt;
    const QStringList parts = {path,
                               before.source,
                               after.source,
                               QString::number(before.files.size()),
                               QString::number(after.files.size()),
                               spec.label,
                               QStringLiteral("390.0"),
                               QStringLiteral("844.0"),
                               recipe ? recipe->themeMode.value_or(QString()) : QString(),
                               recipe ? recipe->locale.value_or(QString()) : QString()};
    // The zero character separates the parts, so that "ab" with "c" and "a" with "bc" do not give
    // the same text.
    return base36Hash(parts.join(QChar(0)));
}

void OffscreenScreenSnapshots::remember(const QString& key, QByteArray png)
{
    // A known key gets its new bytes in place and keeps its age; a new key goes to the end, and
    // the front is dropped first.
    const auto held = std::find_if(m_pngCache.begin(), m_pngCache.end(),
                                   [&](const auto& entry) { return entry.first == key; });
    if (held != m_pngCache.end())
        held->second = std::move(png);
    else
        m_pngCache.emplace_back(key, std::move(png));
    while (m_pngCache.size() > std::size_t(std::max(limits.pngs, 0)))
        m_pngCache.erase(m_pngCache.begin());
}

// The answer is its own QByteArray, so it stays valid after the cache drops the entry.
std::optional<QByteArray> OffscreenScreenSnapshots::bytes(const QString& key) const
{
    for (const auto& [held, png] : m_pngCache)
        if (held == key)
            return png;
    return std::nullopt;
}

// ---- Rendering one side

Task<std::optional<OffscreenScreenSnapshots::Capture>>
OffscreenScreenSnapshots::render(SnapshotSide side, QString path, std::optional<ArtboardPin> pin)
{
    const std::shared_ptr<OffscreenScreenSnapshots> self = shared_from_this();
    tk::OverlayState* overlay = overlayProvider ? overlayProvider() : nullptr;
    if (!overlay)
        co_return std::nullopt;
    const ImportLoader loader = loaderFor(side, path);
    auto making = worldFor(side);
    const std::shared_ptr<World> world = co_await std::move(making);
    // Asked for again because the overlay may have gone away while the world was being made, which
    // would leave the first pointer dangling.
    overlay = overlayProvider ? overlayProvider() : nullptr;
    if (!overlay)
        co_return std::nullopt;
    const auto counters = std::make_shared<SettleCounters>();
    const tk::KeyPtr boundary = tk::globalKey(QStringLiteral("git-snap"));
    // The hash covers only the size and the number of nodes. Reports of 12, 20 and 20 nodes at one
    // size give repeats of 0, 0 and 1, and the third counts as settled.
    const auto onTree = [counters](std::vector<InspectorTreeNode> nodes, QSizeF size) {
        ++counters->layouts;
        const std::size_t hash = std::hash<double>{}(size.width()) ^
                                 (std::hash<double>{}(size.height()) << 1) ^
                                 (std::hash<std::size_t>{}(nodes.size()) << 2);
        counters->repeats = hash == counters->lastHash ? counters->repeats + 1 : 0;
        counters->lastHash = hash;
    };
    InProcessArtboard::Props artboard{.source = side.source,
                                      .path = path,
                                      .pin = pin,
                                      .brightness = QStringLiteral("dark"),
                                      .onTree = onTree,
                                      .importLoader = loader,
                                      .scopeId = world ? std::optional<QString>(world->scopeId)
                                                       : std::nullopt};
    // A raw pointer is enough because the world is a local of this coroutine and the entry using
    // it is removed before the return.
    QuorlAmbientScope* ambient = world ? world->ambient.get() : nullptr;
    // The builder copies what it needs, since it runs later, during frames. Placed at -1390 with a
    // width of 390, the render ends at -1000, left of the overlay's origin.
    const auto entry = std::make_shared<tk::OverlayEntry>(tk::OverlayEntry::Options{
        .builder = [artboard, ambient, boundary](tk::BuildContext&) {
            // An overlay entry fills the overlay; the stack lets the render keep its own size.
            return tk::make<tk::Stack>({.clipBehavior = tk::Clip::none, .children = {tk::make<tk::Positioned>(
                {.left = -kOffscreenLeft,
                 .top = 0,
                 .width = kWidth,
                 .height = kHeight,
                 .child = tk::make<tk::RepaintBoundary>(
                     {.key = boundary,
                      .child = tk::make<tk::MediaQuery>(
                          {.data = tk::MediaQueryData{.size = {kWidth, kHeight}},
                           .child = tk::make<QuorlAmbientTheme>(
                               {.child = tk::make<tk::Scaffold>(
                                    {.body = tk::make<InProcessArtboard>(artboard)}),
                                .scope = ambient})})})})}});
        }});
    overlay->insert(entry);
    std::optional<Capture> capture;
    try {
        Clock& clock = EngineContext::current()->clock();
        const std::int64_t deadline = clock.monotonicMicros() + std::int64_t(kSettleMs) * 1000;
        bool framed = true;
        while (framed) {
            // Read before the wait, so one more frame passes after the layout has settled and the
            // capture sees its result. The 300 ms deadline is checked only after a frame, so a
            // slow layout is captured as it stands, and a single frame may still take up to its
            // own limit of 8000 ms.
            const bool settled = counters->layouts >= 1 && counters->repeats >= 1;
            FrameWait frame(Duration::fromMilliseconds(kFrameLimitMs));
            framed = co_await std::move(frame);
            if (settled || clock.monotonicMicros() >= deadline)
                break;
        }
        // Without a frame there is nothing painted to rely on, so the lookup is skipped and the
        // capture stays empty.
        tk::Element* element = framed ? tk::Binding::current().buildOwner().elementForGlobalKey(boundary)
                                      : nullptr;
        const tk::RenderObject* object = element ? element->findRenderObject() : nullptr;
        const auto* box = dynamic_cast<const tk::RenderBox*>(object);
        if (box && box->hasSize() && box->size().width > 0 && box->size().height > 0) {
            const QImage image = tk::captureBoundary(*box, 1.0);
            if (!image.isNull()) {
                // The PNG is what is later shown, while the raw bytes feed the pixel comparison; a
                // capture counts only if both exist.
                Capture taken{encodePng(image), tk::straightRgbaBytes(image)};
                if (!taken.png.isEmpty() && !taken.rgba.isEmpty())
                    capture = std::move(taken);
            }
        }
    } catch (...) {
        capture.reset();
    }
    // Reached after success and after an exception alike, so the entry doesn't stay in the
    // overlay. No return may be added between the insertion and this line.
    entry->remove();
    co_return capture;
}

Task<std::shared_ptr<OffscreenScreenSnapshots::World>>
OffscreenScreenSnapshots::worldFor(SnapshotSide side)
{
    const std::optional<SnapshotRecipe> recipe =
        recipeProvider ? recipeProvider() : std::nullopt;
    // Without a world, render passes no scope id and a null ambient scope to the artboard.
    if (!recipe)
        co_return std::shared_ptr<World>();
    // Both sides are drawn in the project's own theme: the working tree reads its data files
    // from the disk, a revision from its files.
    std::shared_ptr<QuorlDataLoaderInterface> data;
    if (!side.files.empty()) {
        data = std::make_shared<RevisionData>(side.files);
    } else {
        const std::optional<QString> root = workingTreeRoot ? workingTreeRoot() : std::nullopt;
        if (!root || !diskLoader)
            co_return std::shared_ptr<World>();
        data = std::make_shared<WorkingTreeData>(forwardSlashes(*root), diskLoader);
    }
    auto world = std::make_shared<World>();
    world->ambient = std::make_shared<QuorlAmbientScope>();
    // A controller is created only if the recipe has something for it; both write to this world's
    // own ambient scope and read through the side's data loader.
    if (!recipe->baseThemeDocuments.empty() || !recipe->themeLayers.empty())
        world->theme = QuorlThemeController::create(recipe->themeMode, data,
                                                    recipe->baseThemeDocuments,
                                                    {.scope = world->ambient.get(),
                                                     .sourceLayers = recipe->themeLayers,
                                                     .requestedWins = true});
    if (!recipe->stringTables.empty())
        world->strings = QuorlStringsController::create(
            recipe->locale.value_or(QStringLiteral("system")), data,
            {.fallbackLocale = recipe->fallbackLocale,
             .scope = world->ambient.get(),
             .sources = recipe->stringTables});
    auto yielding = delay(Duration{});
    co_await std::move(yielding);
    // The id depends only on the source and the files, so drawing the same side again reuses the
    // same id. That works because renders don't overlap: the earlier world has removed its scope
    // by then. A working-tree side has no files and hashes its source alone.
    QStringList named = {side.source};
    for (const auto& [file, text] : side.files)
        named << file << text;
    world->scopeId = u"git-snap:"_qs + base36Hash(named.join(QChar(0)));
    auto scope = std::make_shared<QuorlRuntimeScope>();
    scope->id = world->scopeId;
    scope->dataLoader = data;
    scope->ambient = world->ambient;
    scope->passThroughUnknownElements = true;
    QuorlRegister::scopes().insert(world->scopeId, std::move(scope));
    co_return world;
}

QString OffscreenScreenSnapshots::rootOf(const QString& path, const SnapshotFiles& files)
{
    const QString forward = forwardSlashes(path);
    // For "/p/lib/home.quorl" and the listed name "lib/home.quorl" the root is "/p". The slash in
    // the test keeps "home.quorl" from matching "/p/my_home.quorl".
    for (const auto& [name, text] : files)
        if (forward.endsWith(u'/' + name))
            return forward.left(forward.size() - name.size() - 1);
    return folderOf(forward);
}

OffscreenScreenSnapshots::ImportLoader
OffscreenScreenSnapshots::loaderFor(const SnapshotSide& side, const QString& path) const
{
    const QString dir = folderOf(path);
    if (side.files.empty()) {
        if (!diskLoader)
            return {};
        // The screen's own folder is tried before the bare name, each without and with the
        // extension. An import of "cards" from "/p/lib" tries "/p/lib/cards",
        // "/p/lib/cards.quorl", "cards" and "cards.quorl".
        return [dir, disk = diskLoader](QString name) -> Task<std::optional<QString>> {
            // Nothing here suspends: the captures are read before the first return.
            const QStringList candidates = {dir + u'/' + name, dir + u'/' + name + u".quorl",
                                            name, name + u".quorl"};
            for (const QString& candidate : candidates)
                if (std::optional<QString> text = disk(candidate))
                    co_return text;
            co_return std::nullopt;
        };
    }
    const QString root = rootOf(path, side.files);
    // The screen's folder relative to the revision's root: "/p/lib" under "/p" leaves "/lib", then
    // "lib". It is empty for a screen directly in the root.
    QString rel = dir.startsWith(root) ? dir.mid(root.size()) : QString();
    if (rel.startsWith(u'/'))
        rel = rel.mid(1);
    // The files are copied into a shared object, so the loader doesn't depend on the side it was
    // made from.
    const auto data = std::make_shared<RevisionData>(side.files);
    return [rel, data](QString name) -> Task<std::optional<QString>> {
        // The captures are copied before the first suspension: the loader may be gone after it.
        const QString prefix = rel.isEmpty() ? QString() : rel + u'/';
        const std::shared_ptr<RevisionData> files = data;
        const QStringList candidates = {prefix + name, prefix + name + u".quorl", name,
                                        name + u".quorl"};
        // The first candidate found wins, so a file beside the screen hides one of the same name
        // at the root.
        for (const QString& candidate : candidates) {
            auto loading = files->loadString(forwardSlashes(candidate));
            std::optional<QString> text = co_await std::move(loading);
            if (text)
                co_return text;
        }
        co_return std::nullopt;
    };
}

} // namespace quorl
