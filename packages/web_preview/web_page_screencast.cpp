/*
 * Runs a page in a headless browser and turns its screencast frames into an external image, while
 * sizes, addresses and input go the other way as DevTools commands. start launches the browser,
 * opens the session and listens for frames before it asks for any; without a session, send drops
 * its command. Commands that go through send also ignore their answer. Each wait is guarded by or
 * checked against m_lifetime, so that a coroutine resumed after the object's end touches no
 * member.
 */
#include "web_preview/web_page_screencast.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "web_preview/value_maps.h"
#include "web_preview/web_page_keys.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace quorl {
using namespace value_fields;

namespace {


// The offset is in bytes, and the buffer must already reach four bytes past it, as nothing here
// grows it.
void put32(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian(value, reinterpret_cast<uchar*>(bytes.data()) + at);
}

} // namespace

// rgba must hold width * height * 4 bytes with no padding between rows, for it is appended as it
// is. A 2 by 2 picture has 16 bytes of pixels and makes a file of 138.
QByteArray bmpFromRgba(const QByteArray& rgba, int width, int height)
{
    constexpr int kHeader = 122;
    QByteArray bmp(kHeader, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp, 2, quint32(kHeader + rgba.size()));
    // Pixels start after the 14-byte file header and the 108-byte information header, 122 bytes
    // in.
    put32(bmp, 10, kHeader);
    put32(bmp, 14, 108);
    put32(bmp, 18, quint32(width));
    // A negative height marks the rows as top-down, the order QImage holds them in, so they need
    // no flipping.
    put32(bmp, 22, quint32(-height));
    qToLittleEndian(quint16(1), reinterpret_cast<uchar*>(bmp.data()) + 26);
    qToLittleEndian(quint16(32), reinterpret_cast<uchar*>(bmp.data()) + 28);
    put32(bmp, 30, 3);
    put32(bmp, 34, quint32(rgba.size()));
    // The masks put red in the lowest byte of each little-endian pixel, which matches R, G, B, A
    // in memory, so the pixels need no reordering.
    put32(bmp, 54, 0x000000FF);
    put32(bmp, 58, 0x0000FF00);
    put32(bmp, 62, 0x00FF0000);
    put32(bmp, 66, 0xFF000000);
    // "BGRs": the sRGB colour space tag.
    bmp[70] = 'B';
    bmp[71] = 'G';
    bmp[72] = 'R';
    bmp[73] = 's';
    return bmp + rgba;
}

QString scrollbarStyle(bool mobile)
{
    const QString width = mobile ? QStringLiteral("12") : QStringLiteral("22");
    // The transparent border leaves 22 - 2 * 3 = 16 pixels of a desktop thumb visible. The hover
    // rule repeats it because the background shorthand resets background-clip.
    const QString extra =
        mobile ? QString()
               : QStringLiteral("border:3px solid transparent;background-clip:padding-box;");
    return QStringLiteral("::-webkit-scrollbar{width:") + width + QStringLiteral("px;height:") +
           width +
           QStringLiteral("px;background:transparent}::-webkit-scrollbar-track{background:"
                          "transparent}::-webkit-scrollbar-thumb{background:rgba(205,205,215,.42);"
                          "border-radius:6px;") +
           extra +
           QStringLiteral("}::-webkit-scrollbar-thumb:hover{background:rgba(205,205,215,.66);") +
           extra + u'}';
}

WebPageScreencast::WebPageScreencast(HeadlessBrowser::Options options)
    : m_options(std::move(options))
    , m_image(tk::ExternalImages::current().registerImage())
{}

WebPageScreencast::~WebPageScreencast()
{
    // Ending the lifetime first keeps pending coroutines from resuming into a half-destroyed
    // object. Frames stop next, then the session goes before the browser whose transport it was
    // built on, and the image is released once nothing can push to it.
    m_lifetime.end();
    m_frameEvents.cancel();
    m_session.reset();
    if (m_browser)
        m_browser->stop();
    tk::ExternalImages::current().unregisterImage(m_image);
}

Task<> WebPageScreencast::send(QString method, Value params)
{
    if (!m_session)
        co_return;
    auto sending = m_lifetime.guard(m_session->command(std::move(method), std::move(params)));
    (void)co_await std::move(sending);
}

Task<Result<void>> WebPageScreencast::start(QString url, int width, int height, bool mobile)
{
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    auto launching = m_lifetime.guard(HeadlessBrowser::launch(m_options));
    std::optional<Result<std::unique_ptr<HeadlessBrowser>>> launched = co_await std::move(launching);
    // An empty outer optional means that the object ended during the launch, so the coroutine
    // leaves with a plain success and touches no member.
    if (!launched)
        co_return Result<void>();
    if (!*launched)
        co_return tl::unexpected(launched->error());
    m_browser = std::move(**launched);
    m_session = std::make_unique<BrowserSession>(m_browser->transport());
    auto opening = m_lifetime.guard(m_session->open(m_width, m_height));
    const std::optional<Result<void>> opened = co_await std::move(opening);
    if (!opened)
        co_return Result<void>();
    if (!*opened)
        co_return tl::unexpected(opened->error());
    m_frameEvents = m_browser->transport().events().listen([this](const CdpEvent& event) {
        if (event.method != u"Page.screencastFrame")
            return;
        // The acknowledgement goes out before the picture is decoded, because Chromium holds
        // frames back until earlier ones are acknowledged; a frame that fails to decode must not
        // stall the stream.
        const ValueMap* params = mapOf(event.params);
        if (!params)
            return;
        (void)send(QStringLiteral("Page.screencastFrameAck"),
                   mapWith({{u"sessionId"_qs, field(*params, u"sessionId")}}));
        QImage frame;
        if (!frame.loadFromData(QByteArray::fromBase64(
                textOr(field(*params, u"data"), QString()).toLatin1())))
            return;
        ++m_frames;
        tk::ExternalImages::current().pushFrame(
            m_image, frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        if (m_onFrame)
            m_onFrame();
    });
    // setMobile comes before load because the scrollbar script works only on documents created
    // after it is registered.
    setMobile(mobile);
    startScreencast();
    load(url);
    co_return Result<void>();
}

void WebPageScreencast::injectScrollbars()
{
    // The style sheet is embedded as a JSON string, which is also a valid script literal, so its
    // contents cannot end the literal early. The element's id stops a second copy in one document.
    const QString style = scrollbarStyle(m_mobile.value_or(false));
    const QString script =
        QStringLiteral("(function(){function add(){if(document.getElementById('__quorl_sb'))return;"
                       "var s=document.createElement('style');s.id='__quorl_sb';s.textContent=") +
        encodeJson(Value(style)).value_or(QStringLiteral("''")) +
        QStringLiteral(";(document.head||document.documentElement).appendChild(s);}"
                       "if(document.readyState==='loading')document.addEventListener("
                       "'DOMContentLoaded',add);else add();})();");
    // A script left registered would run first in each new document, and the id check would then
    // keep the old style.
    if (m_scrollbarScript)
        (void)send(QStringLiteral("Page.removeScriptToEvaluateOnNewDocument"),
                   mapWith({{u"identifier"_qs, *m_scrollbarScript}}));
    // The lambda captures nothing, because the coroutine may outlive the lambda object; its
    // arguments are copied into the coroutine's frame. After the wait, alive is asked before self
    // is used.
    auto adding = [](WebPageScreencast* self, QString source, LifetimeWatch alive) -> Task<> {
        auto sending = self->m_session->command(u"Page.addScriptToEvaluateOnNewDocument"_qs,
                                                mapWith({{u"source"_qs, source}}));
        const Result<Value> added = co_await std::move(sending);
        if (alive.alive() && added)
            self->m_scrollbarScript = textOf(field(*added->toMap(), u"identifier"));
    };
    (void)adding(this, script, m_lifetime.watch());
}

void WebPageScreencast::startScreencast()
{
    (void)send(QStringLiteral("Page.startScreencast"), mapWith({{u"format"_qs, u"jpeg"_qs},
                                                                {u"quality"_qs, 85},
                                                                {u"maxWidth"_qs, m_width},
                                                                {u"maxHeight"_qs, m_height},
                                                                {u"everyNthFrame"_qs, 1}}));
}

void WebPageScreencast::setMobile(bool mobile)
{
    if (m_mobile == mobile)
        return;
    // The first choice has no earlier style to replace, so only a later change reloads the page.
    const bool reload = m_mobile.has_value();
    m_mobile = mobile;
    if (!m_session)
        return;
    injectScrollbars();
    if (reload)
        (void)send(QStringLiteral("Page.reload"), Value::map());
}

void WebPageScreencast::resize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    if (!m_session)
        return;
    (void)send(QStringLiteral("Emulation.setDeviceMetricsOverride"),
               mapWith({{u"width"_qs, width},
                        {u"height"_qs, height},
                        {u"deviceScaleFactor"_qs, 1},
                        {u"mobile"_qs, false}}));
    (void)send(QStringLiteral("Page.stopScreencast"), Value::map());
    // The frame limits are given when a screencast starts, so a new size needs a stop and a fresh
    // start.
    startScreencast();
}

void WebPageScreencast::load(const QString& url)
{
    (void)send(QStringLiteral("Page.navigate"), mapWith({{u"url"_qs, url}}));
}

void WebPageScreencast::mouse(Mouse kind, double x, double y, int buttons)
{
    const QString type = kind == Mouse::moved     ? QStringLiteral("mouseMoved")
                         : kind == Mouse::pressed ? QStringLiteral("mousePressed")
                                                  : QStringLiteral("mouseReleased");
    const bool click = kind != Mouse::moved;
    auto params = std::make_shared<ValueMap>();
    params->insert(u"type"_qs, type);
    params->insert(u"x"_qs, x);
    params->insert(u"y"_qs, y);
    // A move with a button held is sent as a left drag; a release reports no held buttons.
    params->insert(u"button"_qs, click || buttons ? u"left"_qs : u"none"_qs);
    params->insert(u"buttons"_qs, kind == Mouse::released ? 0 : buttons);
    if (click)
        params->insert(u"clickCount"_qs, 1);
    (void)send(QStringLiteral("Input.dispatchMouseEvent"), Value(params));
}

void WebPageScreencast::wheel(double x, double y, double deltaX, double deltaY)
{
    (void)send(QStringLiteral("Input.dispatchMouseEvent"), mapWith({{u"type"_qs, u"mouseWheel"_qs},
                                                                    {u"x"_qs, x},
                                                                    {u"y"_qs, y},
                                                                    {u"deltaX"_qs, deltaX},
                                                                    {u"deltaY"_qs, deltaY}}));
}

bool WebPageScreencast::key(const tk::KeyEvent& event)
{
    std::optional<Value> params = cdpKeyEventParams(event);
    if (!params)
        return false;
    (void)send(QStringLiteral("Input.dispatchKeyEvent"), std::move(*params));
    return true;
}

Task<Result<std::optional<QByteArray>>> WebPageScreencast::capture(double pixelRatio, bool lossy)
{
    if (lossy || pixelRatio <= 0)
        pixelRatio = 1;
    if (lossy) {
        // The lossy path reads the latest pushed frame and asks the browser nothing; before the
        // first frame it succeeds with no picture.
        const QImage* frame = tk::ExternalImages::current().frame(m_image);
        if (!frame || frame->isNull())
            co_return std::optional<QByteArray>();
        const QImage rgba = frame->convertToFormat(QImage::Format_RGBA8888);
        co_return std::optional<QByteArray>(bmpFromRgba(
            QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes()),
            rgba.width(), rgba.height()));
    }
    if (!m_session)
        co_return std::optional<QByteArray>();
    // The scale enlarges the clip: a 400 by 300 view at ratio 2 is asked for as 800 by 600 pixels.
    auto capturing = m_lifetime.guard(m_session->command(
        QStringLiteral("Page.captureScreenshot"),
        mapWith({{u"format"_qs, u"png"_qs},
                 {u"clip"_qs, mapWith({{u"x"_qs, 0},
                                       {u"y"_qs, 0},
                                       {u"width"_qs, m_width},
                                       {u"height"_qs, m_height},
                                       {u"scale"_qs, pixelRatio}})}})));
    const std::optional<Result<Value>> captured = co_await std::move(capturing);
    if (!captured)
        co_return std::optional<QByteArray>();
    if (!*captured)
        co_return tl::unexpected(captured->error());
    const QByteArray png =
        QByteArray::fromBase64(textOr(field(*(*captured)->toMap(), u"data"), QString()).toLatin1());
    if (png.isEmpty())
        co_return std::optional<QByteArray>();
    co_return std::optional<QByteArray>(png);
}

} // namespace quorl
