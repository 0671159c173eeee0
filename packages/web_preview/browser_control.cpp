/*
 * Runs a headless browser on request and drives its page with DevTools protocol commands.
 * BrowserControl::handle() passes an operation to run(), which opens or closes the browser itself
 * or calls the current BrowserSession, and then turns failures into a map with an "error" text.
 * Addresses asked for by "open" and "navigate" go through browserUrlRefusal() first.
 * BrowserSession::open() must succeed before its other methods are useful, because it obtains the
 * session id that command() attaches. The size stored by resize() is shared with snapshot() and
 * screenshot().
 */
#include "web_preview/browser_control.h"

#include "async/shared_outcome.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "web_preview/value_maps.h"
#include "engine/timer.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace quorl {
using namespace value_fields;

namespace {

const QString kClick = QStringLiteral("Input.dispatchMouseEvent");


// Missing, non-numeric, infinite and NaN values give 0; 12.5 gives 13, as halves round away from
// zero.
std::int64_t roundedOr0(const Value& value)
{
    const std::optional<double> number = numberOf(value);
    return number && std::isfinite(*number) ? std::int64_t(std::llround(*number)) : 0;
}

// Makes a quoted, escaped literal that can be put into script source: a selector such as
// a[href="x"] keeps its inner quotes without ending the script's string.
QString jsonString(const QString& text)
{
    return encodeJson(Value(text)).value_or(QStringLiteral("\"\""));
}

// Loopback, link-local, private and unspecified addresses, and the names of this machine.
bool isLocalHost(const QString& host)
{
    const QString name = host.toLower();
    if (name == u"localhost" || name.endsWith(QLatin1String(".localhost")) ||
        name.endsWith(QLatin1String(".local")))
        return true;
    QHostAddress address;
    if (!address.setAddress(name))
        return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped || address.protocol() == QAbstractSocket::IPv4Protocol) {
        const auto inRange = [v4](quint32 network, int bits) {
            return (v4 >> (32 - bits)) == (network >> (32 - bits));
        };
        // In order: 127/8, 10/8, 172.16/12, 192.168/16, 169.254/16, the shared range 100.64/10,
        // and 0/8.
        return inRange(0x7F000000, 8) || inRange(0x0A000000, 8) || inRange(0xAC100000, 12) ||
               inRange(0xC0A80000, 16) || inRange(0xA9FE0000, 16) || inRange(0x64400000, 10) ||
               inRange(0x00000000, 8);
    }
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    const bool unspecified = std::all_of(std::begin(v6.c), std::end(v6.c), [](quint8 b) { return b == 0; });
    // The masks test fe80::/10 (link-local) and fc00::/7 (unique local): for fd12::1 the first
    // byte 0xFD masked with 0xFE gives 0xFC.
    return address.isLoopback() || unspecified || (v6[0] == 0xFE && (v6[1] & 0xC0) == 0x80) ||
           (v6[0] & 0xFE) == 0xFC;
}

// Resolves symbolic links, so a link inside the project is compared by where it points.
// canonicalFilePath() is empty for a path that does not exist; the cleaned absolute path then
// stands in, with "." and ".." already folded.
QString canonical(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString resolved = QFileInfo(absolute).canonicalFilePath();
    return resolved.isEmpty() ? absolute : resolved;
}

// Lower-cased because browserUrlRefusal() looks up a lower-cased host by exact match: "
// Dev.local,intra" gives "dev.local" and "intra". A list passed through the options must be in
// lower case for the same reason.
QStringList hostsFromEnvironment()
{
    QStringList hosts;
    for (const QString& host : QProcessEnvironment::systemEnvironment()
                                   .value(QStringLiteral("QUORL_BROWSER_ALLOW_HOSTS"))
                                   .split(u',', Qt::SkipEmptyParts))
        hosts.append(host.trimmed().toLower());
    return hosts;
}

} // namespace

// Returns the reason for refusing an address, or nothing when it may be opened. The address is
// judged by scheme: http and https by host, file by its place in the project, and the rest is
// refused.
std::optional<QString> browserUrlRefusal(const QString& address,
                                         const std::optional<QString>& projectRoot,
                                         const std::optional<QString>& previewOrigin,
                                         const QStringList& allowedHosts)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return QStringLiteral("not an address: `") + address +
               QStringLiteral("` — use https://… or file:///…");
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        const QString host = url.host().toLower();
        if (previewOrigin) {
            const QUrl preview(*previewOrigin);
            if (host == preview.host().toLower() &&
                url.port(scheme == u"https" ? 443 : 80) == preview.port(80))
                return std::nullopt;
        }
        if (allowedHosts.contains(host) || !isLocalHost(host))
            return std::nullopt;
        return QStringLiteral("`") + host +
               QStringLiteral("` is a local or private address: the browser opens public sites "
                              "and the preview's own (set QUORL_BROWSER_ALLOW_HOSTS to allow more)");
    }
    if (scheme == u"file") {
        if (!projectRoot || projectRoot->isEmpty())
            return QStringLiteral("file:// needs an open project");
        const QString root = canonical(*projectRoot);
        const QString file = canonical(url.toLocalFile());
        if (file == root || file.startsWith(root + u'/'))
            return std::nullopt;
        return QStringLiteral("file:// outside the project is refused: ") + file +
               QStringLiteral(" (attach the file to the chat and open it from "
                              "`.quorl/attachments/`)");
    }
    return QStringLiteral("the `") + scheme + QStringLiteral(":` scheme is not allowed here");
}

// ---- BrowserSession

Task<Result<Value>> BrowserSession::command(QString method, std::optional<Value> params)
{
    // m_sessionId directs the command to the attached page; open() sends its first two commands
    // straight to the transport because no session exists yet.
    auto sending = m_transport.send(std::move(method), std::move(params), m_sessionId);
    co_return co_await std::move(sending);
}

Task<Result<Value>> BrowserSession::evaluate(QString expression)
{
    // returnByValue makes the browser send the value itself as JSON instead of a handle to an
    // object living in the page, so scripts here must return plain data.
    auto asking = command(QStringLiteral("Runtime.evaluate"),
                          mapWith({{u"expression"_qs, expression}, {u"returnByValue"_qs, true}}));
    const Result<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return tl::unexpected(answer.error());
    // The protocol nests the evaluated value: the answer holds a "result" object whose "value" is
    // what the script returned. Without that object the caller gets an empty Value.
    const ValueMap* result = mapOf(field(*answer->toMap(), u"result"));
    co_return result ? field(*result, u"value") : Value();
}

// Creates a blank page, attaches to it, switches on the event domains and sets the size. The order
// matters: the target id is needed to attach, and the session id from attaching is needed by the
// commands that follow.
Task<Result<void>> BrowserSession::open(int width, int height)
{
    auto creating = m_transport.send(QStringLiteral("Target.createTarget"),
                                     mapWith({{u"url"_qs, u"about:blank"_qs}}));
    const Result<Value> created = co_await std::move(creating);
    if (!created)
        co_return tl::unexpected(created.error());
    const QString target = textOr(field(*created->toMap(), u"targetId"), QString());
    // With flatten set, the session's messages travel over the same connection and are told apart
    // by their session id.
    auto attaching = m_transport.send(QStringLiteral("Target.attachToTarget"),
                                      mapWith({{u"targetId"_qs, target}, {u"flatten"_qs, true}}));
    const Result<Value> attached = co_await std::move(attaching);
    if (!attached)
        co_return tl::unexpected(attached.error());
    m_sessionId = textOf(field(*attached->toMap(), u"sessionId"));
    // Page.enable is what makes the browser send Page.loadEventFired, which navigate() waits for.
    for (const QString& domain : {QStringLiteral("Page.enable"), QStringLiteral("Runtime.enable")}) {
        auto enabling = command(domain);
        const Result<Value> enabled = co_await std::move(enabling);
        if (!enabled)
            co_return tl::unexpected(enabled.error());
    }
    auto resizing = resize(width, height);
    const Result<Value> resized = co_await std::move(resizing);
    if (!resized)
        co_return tl::unexpected(resized.error());
    co_return Result<void>();
}

Task<Result<Value>> BrowserSession::resize(int width, int height)
{
    // Kept because snapshot() reports these numbers and a full-page screenshot uses the width for
    // its clip.
    m_width = width;
    m_height = height;
    // A scale factor of 1 makes one CSS pixel one image pixel, so a page 1280 wide gives a
    // screenshot 1280 wide.
    auto setting = command(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                           mapWith({{u"width"_qs, width},
                                    {u"height"_qs, height},
                                    {u"deviceScaleFactor"_qs, 1},
                                    {u"mobile"_qs, false}}));
    const Result<Value> set = co_await std::move(setting);
    if (!set)
        co_return tl::unexpected(set.error());
    auto describing = snapshot();
    co_return co_await std::move(describing);
}

// Starts the load, waits for the load event, the end of the event stream or the time limit,
// whichever comes first, then describes the page.
Task<Result<Value>> BrowserSession::navigate(QString url)
{
    // Listening before the command goes out: the event may come before its answer.
    SharedOutcome<bool> loaded;
    const std::optional<QString> session = m_sessionId;
    Subscription listening = m_transport.events().listen(
        [loaded, session](const CdpEvent& event) mutable {
            // The event, the stream's end and the timer compete to settle the outcome, hence the
            // isSet() test in all three. Events of another session are ignored; one without a
            // session id is accepted.
            if (event.method == u"Page.loadEventFired" && !loaded.isSet() &&
                (!event.sessionId || event.sessionId == session))
                loaded.set(true);
        },
        {},
        [loaded]() mutable {
            if (!loaded.isSet())
                loaded.set(false);
        });
    Timer limit = Timer::singleShot(kLoadLimit, [loaded]() mutable {
        if (!loaded.isSet())
            loaded.set(false);
    });
    auto going = command(QStringLiteral("Page.navigate"), mapWith({{u"url"_qs, url}}));
    const Result<Value> went = co_await std::move(going);
    if (!went)
        co_return tl::unexpected(went.error());
    // The command itself succeeds even when the page cannot be reached; the failure then stands in
    // errorText, for example net::ERR_NAME_NOT_RESOLVED.
    if (const std::optional<QString> error = nonEmptyTextOf(field(*went->toMap(), u"errorText")))
        co_return tl::unexpected(cdpError(QStringLiteral("Page.navigate"), *error));
    // The outcome is dropped on purpose of the flow: a page that has not finished loading within
    // kLoadLimit is still described and is not an error.
    auto waiting = loaded.wait();
    (void)co_await std::move(waiting);
    listening.cancel();
    limit.cancel();
    // Gives scripts that run just after the load event a moment to change the title, address or
    // height before these are read.
    auto settling = delay(kSettle);
    co_await std::move(settling);
    auto describing = snapshot();
    co_return co_await std::move(describing);
}

Task<Result<Value>> BrowserSession::snapshot()
{
    // The script returns one object under short keys, so the three values come from the same
    // moment and cost one round trip.
    auto asking = evaluate(QStringLiteral(
        "(function(){return {t: document.title, u: location.href, h: "
        "Math.round(document.documentElement.scrollHeight)};})()"));
    const Result<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return tl::unexpected(answer.error());
    const ValueMap empty;
    // If the script gave no map, title and address are blank and the height is 0, while width and
    // height still come from the last resize().
    const ValueMap& page = answer->isMap() ? *answer->toMap() : empty;
    co_return mapWith({{u"title"_qs, textOr(field(page, u"t"), QString())},
                       {u"url"_qs, textOr(field(page, u"u"), QString())},
                       {u"documentHeight"_qs, roundedOr0(field(page, u"h"))},
                       {u"width"_qs, m_width},
                       {u"height"_qs, m_height}});
}

Task<Result<Value>> BrowserSession::scroll(bool toBottom, std::optional<std::int64_t> y)
{
    // toBottom wins over y, and with neither the page goes to the top. The target is put into the
    // script either as an expression or as a number.
    const QString target = toBottom ? QStringLiteral("document.documentElement.scrollHeight")
                                    : QString::number(y.value_or(0));
    // The position is read back because the browser limits it to the scrollable range: a page 2000
    // high in a window of 900 ends at 1100, not 2000.
    auto asking = evaluate(QStringLiteral("(function(){window.scrollTo(0, ") + target +
                           QStringLiteral(");return {y: Math.round(window.scrollY), h: "
                                          "Math.round(document.documentElement.scrollHeight), v: "
                                          "Math.round(window.innerHeight)};})()"));
    const Result<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return tl::unexpected(answer.error());
    const ValueMap empty;
    const ValueMap& place = answer->isMap() ? *answer->toMap() : empty;
    co_return mapWith({{u"scrollY"_qs, roundedOr0(field(place, u"y"))},
                       {u"documentHeight"_qs, roundedOr0(field(place, u"h"))},
                       {u"viewportHeight"_qs, roundedOr0(field(place, u"v"))}});
}

// Clicks the centre of the element matching the selector, or the given point if there is no
// selector. Coordinates found through the selector replace any x and y passed in.
Task<Result<Value>> BrowserSession::click(std::optional<QString> selector,
                                          std::optional<std::int64_t> x,
                                          std::optional<std::int64_t> y)
{
    if (selector) {
        // Scrolling comes before measuring, since getBoundingClientRect() and the mouse events
        // both count from the viewport's corner. A box with left 100 and width 51 has its centre
        // at 125.5, sent as 126.
        auto finding = evaluate(
            QStringLiteral("(function(){var e=document.querySelector(") + jsonString(*selector) +
            QStringLiteral(");if(!e)return null;e.scrollIntoView({block:\"center\",inline:\"center\"});"
                           "var b=e.getBoundingClientRect();return {x: Math.round(b.left + b.width/2), "
                           "y: Math.round(b.top + b.height/2)};})()"));
        const Result<Value> found = co_await std::move(finding);
        if (!found)
            co_return tl::unexpected(found.error());
        const ValueMap* centre = mapOf(*found);
        if (!centre || field(*centre, u"x").isNull())
            co_return tl::unexpected(
                cdpError(kClick, QStringLiteral("на странице нет элемента по селектору ") + *selector));
        x = roundedOr0(field(*centre, u"x"));
        y = roundedOr0(field(*centre, u"y"));
    }
    if (!x || !y)
        co_return tl::unexpected(cdpError(kClick, QStringLiteral("нажатию нужен selector или пара x/y")));
    // A click is a press followed by a release at the same point. "buttons" tells which buttons
    // are down after the event: 1 for the left one, then 0.
    for (const bool press : {true, false}) {
        auto clicking = command(kClick, mapWith({{u"type"_qs, press ? u"mousePressed"_qs : u"mouseReleased"_qs},
                                                 {u"x"_qs, *x},
                                                 {u"y"_qs, *y},
                                                 {u"button"_qs, u"left"_qs},
                                                 {u"buttons"_qs, press ? 1 : 0},
                                                 {u"clickCount"_qs, 1}}));
        const Result<Value> clicked = co_await std::move(clicking);
        if (!clicked)
            co_return tl::unexpected(clicked.error());
    }
    // Described afresh because the click may have changed the page; the viewport size is left out
    // of the answer.
    auto describing = snapshot();
    const Result<Value> page = co_await std::move(describing);
    if (!page)
        co_return tl::unexpected(page.error());
    const ValueMap& described = *page->toMap();
    co_return mapWith({{u"title"_qs, field(described, u"title")},
                       {u"url"_qs, field(described, u"url")},
                       {u"documentHeight"_qs, field(described, u"documentHeight")}});
}

Task<Result<QByteArray>> BrowserSession::screenshot(bool fullPage)
{
    auto params = std::make_shared<ValueMap>();
    params->insert(u"format"_qs, u"png"_qs);
    if (fullPage) {
        auto measuring = evaluate(QStringLiteral("Math.round(document.documentElement.scrollHeight)"));
        const Result<Value> measured = co_await std::move(measuring);
        if (!measured)
            co_return tl::unexpected(measured.error());
        // Limits the image: a page 12000 high is captured down to 8000. The lower bound turns an
        // unmeasurable height, which arrives as 0, into 1 so that the clip is not empty.
        const std::int64_t height = std::clamp<std::int64_t>(roundedOr0(*measured), 1, 8000);
        // Lets the clip reach below the visible part of the page. Without fullPage neither entry
        // is set and the viewport alone is captured.
        params->insert(u"captureBeyondViewport"_qs, true);
        params->insert(u"clip"_qs, mapWith({{u"x"_qs, 0},
                                            {u"y"_qs, 0},
                                            {u"width"_qs, m_width},
                                            {u"height"_qs, height},
                                            {u"scale"_qs, 1}}));
    }
    auto capturing = command(QStringLiteral("Page.captureScreenshot"), Value(params));
    const Result<Value> captured = co_await std::move(capturing);
    if (!captured)
        co_return tl::unexpected(captured.error());
    // The image arrives as Base64 text; a reply without "data" gives an empty array.
    co_return QByteArray::fromBase64(
        textOr(field(*captured->toMap(), u"data"), QString()).toLatin1());
}

Task<Result<QString>> BrowserSession::text(std::optional<QString> selector)
{
    const QString element = selector ? QStringLiteral("document.querySelector(") +
                                           jsonString(*selector) + u')'
                                     : QStringLiteral("document.body");
    // A selector without a match gives an empty text, unlike click(), which reports an error.
    auto asking = evaluate(QStringLiteral("(function(){var e=") + element +
                           QStringLiteral(";return e?e.innerText:\"\";})()"));
    const Result<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return tl::unexpected(answer.error());
    co_return textOr(*answer, QString());
}

// ---- BrowserControl

BrowserControl::BrowserControl(Options options)
    : m_options(std::move(options))
{}

BrowserControl::~BrowserControl()
{
    close();
}

int BrowserControl::viewportSize(const Value& value, int fallback)
{
    const std::optional<std::int64_t> number = truncatedInteger(value);
    // A missing or unusable number gives the fallback as it stands; others are limited, so 50
    // becomes 100 and 10000 becomes 7680. Limiting comes before the cast to int, which large
    // 64-bit values would not fit.
    if (!number)
        return fallback;
    return int(std::clamp<std::int64_t>(*number, 100, 7680));
}

void BrowserControl::close()
{
    // The session works through the browser's transport, so it goes first. Emptying m_browser
    // before stop() makes a further close() do nothing, which open() and the destructor rely on.
    m_session.reset();
    if (auto browser = std::exchange(m_browser, nullptr))
        browser->stop();
}

std::optional<QString> BrowserControl::refusal(const QString& address) const
{
    std::optional<QString> previewOrigin;
    if (m_options.previewSite)
        if (const std::optional<QString> site = m_options.previewSite())
            previewOrigin = QUrl(*site).adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString();
    // A list in the options replaces the one from the environment instead of adding to it. The
    // variable is read at each check.
    return browserUrlRefusal(address, m_options.projectRoot ? m_options.projectRoot() : std::nullopt,
                             previewOrigin, m_options.allowedHosts.value_or(hostsFromEnvironment()));
}

// Has three outcomes: the operation's answer, a map with "error" for a failure, or nothing when
// the operation needs a page and none is open. Arguments that are not a map count as empty.
Task<std::optional<Value>> BrowserControl::handle(QString operation, Value arguments)
{
    const ValueMap empty;
    auto running = run(operation, arguments.isMap() ? *arguments.toMap() : empty);
    const Result<std::optional<Value>> answer = co_await std::move(running);
    if (answer)
        co_return *answer;
    const Error& error = answer.error();
    // Protocol errors keep their own message and a timeout gets a fixed one; other kinds are
    // marked with the "browser: " prefix.
    if (error.kind == QLatin1String(kCdpErrorKind))
        co_return mapWith({{u"error"_qs, error.message}});
    if (error.kind == QLatin1String(kBrowserTimeoutKind))
        co_return mapWith({{u"error"_qs, u"the browser did not answer in time"_qs}});
    co_return mapWith({{u"error"_qs, QString(u"browser: "_qs + error.message)}});
}

Task<Result<Value>> BrowserControl::open(ValueMap arguments)
{
    QString address;
    // "preview" takes precedence over "url".
    if (field(arguments, u"preview") == Value(true)) {
        const std::optional<QString> site =
            m_options.previewSite ? m_options.previewSite() : std::nullopt;
        // Given as an ordinary answer, not as a failed Result, so handle() passes the text on
        // without its prefix.
        if (!site || site->isEmpty())
            co_return mapWith({{u"error"_qs,
                                u"No site is being served: open a `kind:website` configuration in "
                                u"the web preview first, or pass a `url`."_qs}});
        address = *site;
    } else {
        const Value url = field(arguments, u"url");
        // A value that is not text is turned into JSON so that the refusal can quote it: 42
        // becomes "42", which has no scheme. A missing url becomes an empty text and is refused
        // too.
        address = url.isString() ? url.toString() : url.isNull() ? QString() : encodeJson(url).value_or(QString());
    }
    if (const std::optional<QString> refused = refusal(address))
        co_return mapWith({{u"error"_qs, *refused}});
    // Comes after the address check, so a refused address leaves the present browser and page
    // running. From here on the old browser is gone, even if the launch fails.
    close();
    auto launching = HeadlessBrowser::launch(m_options.browser);
    Result<std::unique_ptr<HeadlessBrowser>> launched = co_await std::move(launching);
    if (!launched)
        co_return tl::unexpected(launched.error());
    m_browser = std::move(*launched);
    // The session is built on the transport of m_browser, so the browser must be stored first.
    m_session = std::make_unique<BrowserSession>(m_browser->transport());
    auto opening = m_session->open(viewportSize(field(arguments, u"width"), 1280),
                                   viewportSize(field(arguments, u"height"), 900));
    const Result<void> opened = co_await std::move(opening);
    if (!opened)
        co_return tl::unexpected(opened.error());
    // Trimmed because browserUrlRefusal() judged the trimmed text.
    auto going = m_session->navigate(address.trimmed());
    co_return co_await std::move(going);
}

// "open" and "close" work without a session. For the rest, an unknown name is reported before the
// session is looked for, so a misspelt operation gets its error even when no page is open.
Task<Result<std::optional<Value>>> BrowserControl::run(QString operation, ValueMap arguments)
{
    if (operation == u"open") {
        auto opening = open(arguments);
        Result<Value> opened = co_await std::move(opening);
        if (!opened)
            co_return tl::unexpected(opened.error());
        co_return std::optional<Value>(*opened);
    }
    if (operation == u"close") {
        close();
        co_return std::optional<Value>(mapWith({{u"closed"_qs, true}}));
    }
    // Must agree with the branches below: the last else takes whatever remains as "text", so a
    // name added here without its own branch would read the page's text.
    static const QStringList kSessionOperations = {u"navigate"_qs, u"resize"_qs, u"scroll"_qs,
                                                   u"click"_qs,    u"screenshot"_qs, u"text"_qs};
    if (!kSessionOperations.contains(operation))
        co_return std::optional<Value>(
            mapWith({{u"error"_qs, QString(u"unknown browser op `"_qs + operation + u'`')}}));
    // An empty optional means that no page is open, which handle() passes on as it is.
    if (!m_session)
        co_return std::optional<Value>();
    BrowserSession& session = *m_session;
    Result<Value> answer = Value();
    if (operation == u"navigate") {
        const QString url = textOr(field(arguments, u"url"), QString());
        // Checked again here, since "navigate" takes a new address into a browser that is already
        // running.
        if (const std::optional<QString> refused = refusal(url))
            co_return std::optional<Value>(mapWith({{u"error"_qs, *refused}}));
        auto going = session.navigate(url.trimmed());
        answer = co_await std::move(going);
    } else if (operation == u"resize") {
        auto resizing = session.resize(viewportSize(field(arguments, u"width"), 1280),
                                       viewportSize(field(arguments, u"height"), 900));
        answer = co_await std::move(resizing);
    } else if (operation == u"scroll") {
        auto scrolling = session.scroll(field(arguments, u"toBottom") == Value(true),
                                        truncatedInteger(field(arguments, u"y")));
        answer = co_await std::move(scrolling);
    } else if (operation == u"click") {
        auto clicking = session.click(textOf(field(arguments, u"selector")),
                                      truncatedInteger(field(arguments, u"x")),
                                      truncatedInteger(field(arguments, u"y")));
        answer = co_await std::move(clicking);
    } else if (operation == u"screenshot") {
        auto capturing = session.screenshot(field(arguments, u"fullPage") == Value(true));
        const Result<QByteArray> png = co_await std::move(capturing);
        if (!png)
            co_return tl::unexpected(png.error());
        // Bytes travel as Base64 text in the answer map.
        answer = mapWith({{u"png"_qs, QString::fromLatin1(png->toBase64())}});
    } else {
        auto reading = session.text(textOf(field(arguments, u"selector")));
        const Result<QString> text = co_await std::move(reading);
        if (!text)
            co_return tl::unexpected(text.error());
        answer = mapWith({{u"text"_qs, *text}});
    }
    // Shared exit for the branches that store their Result in answer; "screenshot" and "text" have
    // returned their own errors by now.
    if (!answer)
        co_return tl::unexpected(answer.error());
    co_return std::optional<Value>(*answer);
}

} // namespace quorl
