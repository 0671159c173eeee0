/*
 * Finds content a document will need and loads it ahead of its elements. A Collector walks the
 * element tree and, where a source is written as a literal, adds a request holding a key and a
 * warm function. warmAll then starts the requests, letting some run on unattended and waiting for
 * the others until they finish or the cap expires. Warmers must be set before collecting, since
 * each request copies the one it uses. A failed warm-up is swallowed, so it cannot stop the
 * others.
 */
#include "render/precache.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/project_image_provider.h"

#include "assets/asset_ref.h"
#include "base/value_fields.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/timer.h"

#include "toolkit/images/precache_image.h"

#include <QSet>

#include <cmath>
#include <coroutine>

namespace quorl {

namespace {

using value_fields::field;

// Opened once; a coroutine awaiting it resumes when it opens (at once when it already is).
class Gate {
public:
    void open()
    {
        // Both the cap timer and the last counted request may call this, so a second call must do
        // nothing.
        if (m_open)
            return;
        m_open = true;
        // The handle is cleared before resuming, so the gate never holds a handle that has already
        // been resumed.
        if (std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }
    bool isOpen() const { return m_open; }

    // Shares ownership of the gate, which therefore lives as long as the wait. The gate has room
    // for one waiting coroutine; a second would replace the first.
    struct Awaiter {
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> waiting) { gate->m_waiting = waiting; }
        void await_resume() const noexcept {}
    };

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiting;
};

Gate::Awaiter untilOpen(std::shared_ptr<Gate> gate)
{
    return Gate::Awaiter{std::move(gate)};
}

// Resolves the project image into the engine's image cache and waits for its image or error.
Task<> warmProjectImage(QString path, tk::TargetSize size)
{
    // The provider takes height before width, the reverse of TargetSize.
    auto warming =
        tk::precacheImage(QuorlProjectImageProvider::current(path, size.height, size.width));
    (void)co_await std::move(warming);
}

// ---- Literal parameter values

std::optional<QString> asLiteral(const Value& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString& text = value.toString();
    // Text with one of these leading characters is not taken as a literal, so nothing is warmed
    // for it: "logo.png" is returned, "$logo" is not.
    if (text.isEmpty() || text.startsWith(u'$') || text.startsWith(u'{') || text.startsWith(u'@'))
        return std::nullopt;
    return text;
}

std::optional<QString> literalParam(const QuorlElement& element, QStringView name)
{
    return asLiteral(field(element.params(), name));
}

std::optional<QString> literalArg(const QuorlElement& element)
{
    if (element.positionalParams().empty())
        return std::nullopt;
    return asLiteral(element.positionalParams().front());
}

// Accepts a number or text that reads as one: " 40 " gives 40, while "$w" gives nothing and the
// side counts as unset.
std::optional<double> literalNum(const QuorlElement& element, QStringView name)
{
    const Value value = field(element.params(), name);
    if (value.isNumber())
        return value.toNumber();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// The order of the candidates is their priority. A parameter that is present but not literal
// counts as missing, so the next one is tried.
std::optional<QString> firstOf(std::initializer_list<std::optional<QString>> candidates)
{
    for (const std::optional<QString>& candidate : candidates) {
        if (candidate)
            return candidate;
    }
    return std::nullopt;
}

std::optional<int> decodeSide(std::optional<double> length)
{
    if (!length || !std::isfinite(*length) || *length <= 0)
        return std::nullopt;
    // Rounded up, so the decoded image is not smaller than the side asked for: 99.2 gives 100.
    return int(std::ceil(*length));
}

QString sideText(std::optional<int> side)
{
    return side ? QString::number(*side) : u"null"_qs;
}

// Compares upper-case names only; addHttp converts the method first.
bool isIdempotent(const QString& method)
{
    return method == u"GET" || method == u"HEAD";
}

// One walk: the requests found so far and the keys already requested.
class Collector {
public:
    // The warmers are held by reference and must outlive the walk. The requests do not depend on
    // them, because each lambda copies its warmer.
    Collector(const PrecacheWarmers& warmers, bool hasDataLoader, bool hasHttpClient)
        : m_warmers(warmers)
        , m_hasDataLoader(hasDataLoader)
        , m_hasHttpClient(hasHttpClient)
    {}

    void visit(const QuorlElement& element)
    {
        // The element comes before its children, so requests are in document order.
        handle(element);
        // Macro expansions are built from definitions the walk visits anyway.
        if (element.kind() == QuorlElementKind::MacrosBuilt)
            return;
        for (const QuorlElementRef& child : element.childElements()) {
            // Object elements are values of their parent, not content of their own; addAvatar
            // reads the ones it needs from the parameters.
            if (child && !child->isObjectElement())
                visit(*child);
        }
    }

    std::vector<PrecacheRequest> take() { return std::move(m_requests); }

private:
    void handle(const QuorlElement& element)
    {
        const QString& name = element.name();
        if (name == u"JsonData")
            addJson(element);
        else if (name == u"Records")
            addRecords(element);
        else if (name == u"Image")
            addImage(firstOf({literalParam(element, u"src"), literalParam(element, u"url"),
                              literalArg(element)}),
                     literalNum(element, u"width"), literalNum(element, u"height"));
        else if (name.endsWith(u"Sprite"))
            addSprite(element);
        else if (name == u"CircleAvatar")
            addAvatar(element);
        else if (name == u"HttpData")
            addHttp(element);
    }

    // One set serves all kinds, so keys carry a prefix: "json:a" and "records:a" stay distinct.
    bool firstTime(const QString& key)
    {
        if (m_keys.contains(key))
            return false;
        m_keys.insert(key);
        return true;
    }

    void add(QString kind, QString key, std::function<Task<>()> warm)
    {
        // Must be read before kind is moved into the request below.
        const bool data = kind == u"json" || kind == u"records";
        m_requests.push_back(
            PrecacheRequest{std::move(kind), data ? 0 : 1, data, std::move(key), std::move(warm)});
    }

    void addJson(const QuorlElement& element)
    {
        const auto path = firstOf({literalParam(element, u"src"), literalParam(element, u"file")});
        // Without a loader, a warmer or a literal path there is nothing to run, so no key is
        // recorded.
        if (!m_hasDataLoader || !m_warmers.json || !path)
            return;
        const QString key = u"json:"_qs + *path;
        if (firstTime(key))
            add(u"json"_qs, key, [warm = m_warmers.json, path = *path] { return warm(path); });
    }

    void addRecords(const QuorlElement& element)
    {
        const auto collection =
            firstOf({literalParam(element, u"collection"), literalParam(element, u"name")});
        if (!m_warmers.records || !collection)
            return;
        const QString key = u"records:"_qs + *collection;
        if (firstTime(key)) {
            add(u"records"_qs, key,
                [warm = m_warmers.records, collection = *collection] { return warm(collection); });
        }
    }

    void addImage(const std::optional<QString>& source, std::optional<double> width,
                  std::optional<double> height)
    {
        if (!source)
            return;
        const tk::TargetSize size{decodeSide(width), decodeSide(height)};
        // A source written again with the same sizes adds nothing; it need not be parsed again.
        if (!firstTime(u"source:"_qs + *source + u'|' + sideText(size.width) + u'|' +
                       sideText(size.height)))
            return;
        const QuorlAssetRef reference = QuorlAssetRef::parse(source);
        // Only project assets are warmed; a source that parses to another kind of reference is
        // left to the element.
        const auto* asset = reference.as<QuorlProjectAsset>();
        if (!asset)
            return;
        // Different spellings of a source can parse to the same path, so the parsed form is
        // checked too. Path "a.png" with width 99.2 and no height gives "image:a.png|100|null".
        const QString key =
            u"image:"_qs + asset->path + u'|' + sideText(size.width) + u'|' + sideText(size.height);
        if (!firstTime(key))
            return;
        // The svg warmer takes no size. Without one, nothing is requested; the file never falls
        // through to the image warmer.
        if (asset->extension() == u".svg") {
            if (m_warmers.svg)
                add(u"image"_qs, key,
                    [warm = m_warmers.svg, path = asset->path] { return warm(path); });
            return;
        }
        if (m_warmers.image) {
            add(u"image"_qs, key,
                [warm = m_warmers.image, path = asset->path, size] { return warm(path, size); });
        }
    }

    void addSprite(const QuorlElement& element)
    {
        // The source and each frame are requested without sizes, and a frame equal to the source
        // is requested once.
        addImage(literalParam(element, u"src"), std::nullopt, std::nullopt);
        const Value frames = field(element.params(), u"frames");
        if (!frames.isList())
            return;
        for (const Value& frame : *frames.toList()) {
            if (frame.isString())
                addImage(asLiteral(frame), std::nullopt, std::nullopt);
        }
    }

    void addAvatar(const QuorlElement& element)
    {
        // These images are object elements held in parameters, which the walk over children does
        // not handle.
        for (QStringView key : {u"backgroundImage", u"foregroundImage"}) {
            const auto object = field(element.params(), key).hostAs<const QuorlElement>();
            if (!object || !object->isObjectElement())
                continue;
            addImage(firstOf({literalArg(*object), literalParam(*object, u"path")}), std::nullopt,
                     std::nullopt);
        }
    }

    void addHttp(const QuorlElement& element)
    {
        const auto url = literalParam(element, u"url");
        if (!m_hasHttpClient || !m_warmers.http || !url)
            return;
        PrecacheHttpRequest request;
        request.method = literalParam(element, u"method").value_or(u"GET"_qs).toUpper();
        // Warming sends the request before the element asks for it, so methods that may change
        // something on the server are left out: "get" passes as GET, "post" is refused.
        if (!isIdempotent(request.method))
            return;
        request.url = *url;
        request.body = literalParam(element, u"body").value_or(QString());
        const Value cache = field(element.params(), u"cache");
        request.cache =
            (cache.isBool() && cache.toBool()) || (cache.isString() && cache.toString() == u"true");
        // The body is part of the key, so the same address with another body is a separate
        // request.
        const QString key = u"http:"_qs + request.method + u':' + request.url + u'|' + request.body;
        if (firstTime(key))
            add(u"http"_qs, key, [warm = m_warmers.http, request] { return warm(request); });
    }

    const PrecacheWarmers& m_warmers;
    const bool m_hasDataLoader;
    const bool m_hasHttpClient;
    QSet<QString> m_keys;
    std::vector<PrecacheRequest> m_requests;
};

// Runs a waited-for request and counts it down; the last one opens the gate.
Task<> warmCounted(PrecacheRequest request, std::shared_ptr<int> remaining,
                   std::shared_ptr<Gate> done)
{
    // safeWarm swallows exceptions, so a failed request is still counted down and cannot hold the
    // gate shut.
    auto warming = PrecacheCoordinator::safeWarm(std::move(request));
    co_await std::move(warming);
    if (--*remaining == 0)
        done->open();
}

} // namespace

// Kept per engine. Only the image warmer is set at first; the others stay empty until assigned,
// which is why the Collector tests each before use.
PrecacheWarmers& quorlPrecacheWarmers()
{
    struct Slot {
        PrecacheWarmers warmers{.image = warmProjectImage};
    };
    return EngineContext::require().slot<Slot>().warmers;
}

std::vector<PrecacheRequest> collectPrecacheRequests(const QuorlRootElement& root)
{
    const QuorlHostHooks& hooks = QuorlRegister::hooks();
    Collector collector(quorlPrecacheWarmers(), hooks.dataLoader != nullptr,
                        hooks.httpClient != nullptr);
    for (const QuorlElementRef& element : root.childElements()) {
        if (element)
            collector.visit(*element);
    }
    return collector.take();
}

Task<> PrecacheCoordinator::warmAll(std::vector<PrecacheRequest> requests) const
{
    std::vector<PrecacheRequest> waited;
    for (PrecacheRequest& request : requests) {
        if (request.isWaitedFor())
            waited.push_back(std::move(request));
        else
            (void)safeWarm(std::move(request)); // runs on by itself
    }
    // With nothing to count down, only the cap would open the gate.
    if (waited.empty())
        co_return;
    auto done = std::make_shared<Gate>();
    // Set to the full number before any request starts: with three waited for, one that finishes
    // at once leaves two and cannot open the gate early. It is shared because requests may outlast
    // this coroutine when the cap fires first.
    auto remaining = std::make_shared<int>(int(waited.size()));
    Timer cap = Timer::singleShot(kPrecacheWaitCap, [done] { done->open(); });
    for (PrecacheRequest& request : waited)
        (void)warmCounted(std::move(request), remaining, done);
    // If every request has already finished, the gate is open and this does not suspend.
    auto waiting = untilOpen(done);
    co_await std::move(waiting);
}

Task<> PrecacheCoordinator::safeWarm(PrecacheRequest request)
{
    try {
        if (!request.warm)
            co_return;
        // The request is held by value in this coroutine, so the warm function and what it
        // captured stay alive until the warm-up ends.
        auto warming = request.warm();
        co_await std::move(warming);
    } catch (...) {
        // A failed warm-up only means the element loads the content itself.
    }
}

} // namespace quorl
