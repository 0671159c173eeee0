/*
 * Answers two requests, a full-page picture of the served website and a picture of one markup
 * component, by driving the web preview and the browser behind `m_browser`. Both coroutines take
 * the same path: refuse while a capture is running, ask for the site address, set `m_site`, run
 * `capture`, close the browser, clear `m_site` and complete the answer. `m_running` and `m_site`
 * are shared across suspension points, so the busy check has to come before the first await.
 * Failures travel back as a map with an `error` text.
 */
#include "editor/site_capture_handlers.h"

#include "editor/embedded_mcp_service.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine_host/bytes_value.h"
#include "web_preview/browser_control.h"

namespace quorl {

using namespace value_fields;

namespace {

// Reported when neither the caller nor the preview gave a width. The browser is then passed a null
// width, so this must match the width it takes by itself.
constexpr int kDefaultWidth = 1280;
constexpr int kPageHeight = 900;
// The one component browser serves one capture at a time.
const QString kBusy = u"another page capture is running; try again when it has answered"_qs;

// Marks a capture as running for its lifetime.
class RunningCapture {
public:
    // Keeps a reference, so the flag must outlive the guard. As a coroutine local it clears the
    // flag on whichever `co_return` is taken.
    explicit RunningCapture(bool& running)
        : m_running(running)
    {
        m_running = true;
    }
    ~RunningCapture() { m_running = false; }
    // A copy would clear the flag on its own destruction while the first guard is still in use.
    RunningCapture(const RunningCapture&) = delete;
    RunningCapture& operator=(const RunningCapture&) = delete;

private:
    bool& m_running;
};

// Null values are inserted like others, so callers may pass on an absent width or height
// unchecked.
Value mapOfEntries(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

Value errorAnswer(const QString& text)
{
    return mapOfEntries({{u"error"_qs, Value(text)}});
}

// No answer and an answer that is not a map both read as a null value, which `textOf` and
// `numberOf` callers can test in one place.
Value fieldOf(const std::optional<Value>& answer, QStringView key)
{
    const ValueMap* map = answer ? mapOf(*answer) : nullptr;
    return map ? field(*map, key) : Value();
}

// The error an answer reports, or `fallback` when it reports none and has no answer at all.
std::optional<QString> failureOf(const std::optional<Value>& answer, const QString& fallback)
{
    if (!answer || !mapOf(*answer))
        return fallback;
    // An `error` that is present but empty still counts as a failure; the fallback then supplies
    // the wording.
    if (const std::optional<QString> error = textOf(fieldOf(answer, u"error")))
        return error->isEmpty() ? fallback : *error;
    return std::nullopt;
}

Value argumentOf(const Value& args, QStringView key)
{
    const ValueMap* map = mapOf(args);
    return map ? field(*map, key) : Value();
}

} // namespace

SiteCaptureHandlers::SiteCaptureHandlers(Options options)
    : m_options(std::move(options))
{
    BrowserControl::Options browser;
    browser.projectRoot = m_options.projectRoot;
    // Read through a callback because `m_site` changes with each capture. `m_browser` is declared
    // last, so it is destroyed before the members this reads.
    browser.previewSite = [this] { return m_site; };
    browser.browser = m_options.browser;
    m_browser = std::make_unique<BrowserControl>(std::move(browser));
}

// Defined here because the header only forward-declares `BrowserControl`, and destroying the
// `unique_ptr` needs the complete type.
SiteCaptureHandlers::~SiteCaptureHandlers()
{
    m_browser->close();
}

bool SiteCaptureHandlers::browserOpen() const
{
    return m_browser->hasSession() || m_browser->browser();
}

Task<std::optional<QString>> SiteCaptureHandlers::siteAddress()
{
    // Both captures call this first and stop on nullopt, which is why they and `capture` can call
    // `previewControl` later without a null check.
    if (!m_options.previewControl)
        co_return std::nullopt;
    auto asking = m_options.previewControl(u"web_url"_qs, Value::map());
    const std::optional<Value> answer = co_await std::move(asking);
    const std::optional<QString> url = textOf(fieldOf(answer, u"url"));
    if (!url || url->isEmpty())
        co_return std::nullopt;
    co_return url;
}

// Runs three dependent steps: get an address for `page`, open the browser there, take the picture.
// The caller must set `m_site` beforehand and do the cleanup afterwards, since this returns with
// the browser still open.
Task<Value> SiteCaptureHandlers::capture(QString page, Value width, Value height)
{
    auto opening = m_options.previewControl(u"web_open_url"_qs,
                                            mapOfEntries({{u"url"_qs, Value(page)}}));
    const std::optional<Value> address = co_await std::move(opening);
    if (const std::optional<QString> failed =
            failureOf(address, u"the web preview is not running"_qs))
        co_return errorAnswer(*failed);
    auto launching = m_browser->handle(
        u"open"_qs, mapOfEntries({{u"url"_qs, fieldOf(address, u"url")},
                                  {u"width"_qs, width},
                                  {u"height"_qs, height}}));
    const std::optional<Value> opened = co_await std::move(launching);
    if (const std::optional<QString> failed = failureOf(opened, u"the browser did not open"_qs))
        co_return errorAnswer(*failed);
    auto shooting =
        m_browser->handle(u"screenshot"_qs, mapOfEntries({{u"fullPage"_qs, Value(true)}}));
    const std::optional<Value> shot = co_await std::move(shooting);
    if (const std::optional<QString> failed = failureOf(shot, u"no image"_qs))
        co_return errorAnswer(*failed);
    // A missing or non-text `png` becomes an empty string and decodes to no bytes, so it ends in
    // the same error as an empty image.
    const QByteArray png =
        QByteArray::fromBase64(textOr(fieldOf(shot, u"png"), QString()).toLatin1());
    if (png.isEmpty())
        co_return errorAnswer(u"no image"_qs);
    co_return mapOfEntries({{u"png"_qs, bytesValue(png)}});
}

Task<Value> SiteCaptureHandlers::screenshotFullPage(std::optional<int> width)
{
    if (m_running)
        co_return errorAnswer(kBusy);
    // Nothing suspends between the check and this line, so a second call on the engine thread
    // cannot slip in between.
    const RunningCapture running(m_running);
    auto locating = siteAddress();
    const std::optional<QString> site = co_await std::move(locating);
    if (!site) {
        co_return errorAnswer(u"No website is being served: open a `kind:website` configuration "
                              u"in the web preview first."_qs);
    }
    // A caller's 800 is used as it is. Otherwise the preview's width is taken and cut to an
    // integer, so 1023.9 becomes 1023; with neither, the browser gets a null width and the answer
    // says 1280.
    if (!width) {
        auto asking = m_options.previewControl(u"get"_qs, Value::map());
        const std::optional<Value> state = co_await std::move(asking);
        if (const std::optional<double> shown = numberOf(fieldOf(state, u"width")))
            width = int(*shown);
    }
    // Set before `capture`, because the browser control reads it while opening the page, and reset
    // after the browser is closed.
    m_site = site;
    auto capturing = capture(*site, width ? Value(*width) : Value(), Value(kPageHeight));
    Value answer = co_await std::move(capturing);
    m_browser->close();
    m_site.reset();
    // An error answer is a map too, so the `png` field is what tells a picture from a failure.
    if (ValueMap* map = answer.toMap().get(); map && !field(*map, u"png").isNull())
        map->insert(Value(u"width"_qs), Value(width.value_or(kDefaultWidth)));
    co_return answer;
}

Task<Value> SiteCaptureHandlers::previewComponent(Value args)
{
    if (m_running)
        co_return errorAnswer(kBusy);
    const RunningCapture running(m_running);
    auto locating = siteAddress();
    const std::optional<QString> site = co_await std::move(locating);
    if (!site) {
        co_return errorAnswer(u"No site is being served: open a `kind:website` configuration in "
                              u"the web preview first."_qs);
    }
    const Value name = argumentOf(args, u"name");
    // An empty name would make the page address below that of the site root.
    if (!name.isString() || name.toString().trimmed().isEmpty())
        co_return errorAnswer(u"the component page needs a `name`"_qs);
    // The page must be registered before `capture` opens its address. On failure nothing has been
    // opened yet, so there is no browser to close.
    auto registering = m_options.previewControl(
        u"virtual_page"_qs,
        mapOfEntries({{u"name"_qs, name}, {u"source"_qs, argumentOf(args, u"source")}}));
    const std::optional<Value> registered = co_await std::move(registering);
    if (const std::optional<QString> failed =
            failureOf(registered, u"the web preview is not running"_qs))
        co_return errorAnswer(*failed);
    // Exactly one slash is added when the site address lacks a final one: `site` and `Card` give
    // `site/Card`, and so do `site/` and `Card`.
    const QString page = (site->endsWith(u'/') ? *site : *site + u'/') + name.toString();
    m_site = site;
    auto capturing =
        capture(page, argumentOf(args, u"width"), argumentOf(args, u"height"));
    Value answer = co_await std::move(capturing);
    // The browser and the page go whatever the capture gave.
    m_browser->close();
    m_site.reset();
    // Sending the name without a `source` removes the page. The guard is still held during this
    // await, so another capture cannot register the same name before the removal has answered.
    auto removing = m_options.previewControl(u"virtual_page"_qs,
                                             mapOfEntries({{u"name"_qs, name}}));
    (void)co_await std::move(removing);
    if (ValueMap* map = answer.toMap().get(); map && !field(*map, u"png").isNull())
        map->insert(Value(u"url"_qs), Value(page));
    co_return answer;
}

void SiteCaptureHandlers::install(const std::shared_ptr<SiteCaptureHandlers>& handlers,
                                  EmbeddedMcpService& service)
{
    service.setScreenshotPreviewFullPageHandler(
        [handlers](Value args) -> Task<std::optional<Value>> {
            // A missing or non-numeric width becomes nullopt, which lets `screenshotFullPage` fall
            // back to the preview's width.
            const std::optional<double> width = numberOf(argumentOf(args, u"width"));
            auto capturing = handlers->screenshotFullPage(
                width ? std::optional<int>(int(*width)) : std::nullopt);
            co_return co_await std::move(capturing);
        });
    service.setPreviewComponentHandler([handlers](Value args) -> Task<std::optional<Value>> {
        auto capturing = handlers->previewComponent(std::move(args));
        co_return co_await std::move(capturing);
    });
}

void SiteCaptureHandlers::installOn(const std::shared_ptr<EmbeddedMcpService>& service,
                                    std::function<std::optional<QString>()> projectRoot)
{
    // The slots keep the handlers, which reach the service weakly: no cycle.
    const std::weak_ptr<EmbeddedMcpService> weak = service;
    Options options;
    options.projectRoot = std::move(projectRoot);
    options.previewControl = [weak](QString op, Value args) -> Task<std::optional<Value>> {
        const std::shared_ptr<EmbeddedMcpService> alive = weak.lock();
        // Once the service is gone the reply is nullopt, which `siteAddress` turns into the answer
        // that no site is served.
        if (!alive)
            co_return std::nullopt;
        auto asking = alive->previewControl(std::move(op), std::move(args));
        co_return co_await std::move(asking);
    };
    install(std::make_shared<SiteCaptureHandlers>(std::move(options)), *service);
}

} // namespace quorl
