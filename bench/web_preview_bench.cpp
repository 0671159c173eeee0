// The web preview on loopback: a 50-element page asked of the preview server over HTTP, cold (a
// site loaded again, and a page whose buffer changed) and warm (under 20 ms); an edit to the
// first screencast frame of the reloaded page in headless Chromium (under 500 ms); a message
// broadcast to 10 pages over "/_bridge"; the screencast's frames a second on an animated page
// and the latency from a click to the frame that shows its effect (reported).
//
// The Chromium cases need Debian's Chromium: CHROME_EXECUTABLE, else /usr/bin/chromium (as root
// through a wrapper that turns its sandbox off, as the tests do). Without one they are skipped.
//   build/release/bench/web_preview_bench

#include "web_preview/web_preview_server.h"
#include "web_preview/web_page_screencast.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"
#include "fs/files.h"

#include "toolkit/images/external_images.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace quorl {
namespace {
using namespace value_fields;
using BenchClock = std::chrono::steady_clock;

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
const QString kRed = u"#FFCC3333"_qs;
const QString kBlue = u"#FF3333CC"_qs;

// The page of the cases: a box whose colour the edits change, a button that switches the colour
// of a second box, and rows of text; 50 elements in all.
QString mainPage(const QString& editedColour)
{
    QString text = u"Column @on:false\n"
                   "  #web tag:main\n"
                   "  Text 'Web preview bench'\n"
                   "  SizedBox width:400 height:120\n"
                   "    ColoredBox color:'"_qs +
                   editedColour +
                   u"'\n"
                   "  ElevatedButton onPressed:() {on = on ? false : true}\n"
                   "    Text 'Toggle'\n"
                   "  SizedBox width:400 height:60\n"
                   "    ColoredBox color:{on ? '#FF33AA33' : '#FFAA33AA'}\n"_qs;
    for (int i = 0; i < 14; ++i)
        text += u"  Row\n    Text 'Row "_qs + QString::number(i) +
                u"'\n    Text 'with a few more words on it'\n"_qs;
    return text;
}

// A page that never stops moving: its screencast sends frames as fast as the browser paints.
QString motionPage()
{
    return u"Column @pulse:0\n"
           "  #web tag:main\n"
           "  Animated loop:true value:$pulse duration:1000\n"
           "    AnimatedOpacity opacity:{0.2 + pulse * 0.8}\n"
           "      SizedBox width:400 height:300\n"
           "        ColoredBox color:'#FF6750A4'\n"_qs;
}

struct Project {
    Project()
    {
        (void)writeTextFileAtomically(
            folder.filePath(u"project.json"_qs),
            u"{\"title\": \"Bench\", \"locales\": {\"default\": \"en\"}, \"configurations\": "
            "[{\"name\": \"site\", \"target\": \"web\", \"kind\": \"website\"}]}"_qs);
        (void)writeTextFileAtomically(mainFile(), mainPage(kRed));
        (void)writeTextFileAtomically(folder.filePath(u"quorl/motion.quorl"_qs), motionPage());
    }
    QString mainFile() const { return folder.filePath(u"quorl/main.quorl"_qs); }
    QTemporaryDir folder;
};

// Serves the event loop until `done` holds, sleeping while nothing happens; false at the deadline.
bool pumpUntil(const std::function<bool()>& done, int timeoutMillis = 30'000)
{
    QDeadlineTimer deadline(timeoutMillis);
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// One request on a connection of its own, read until the server closes it.
Answer exchange(quint16 port, const QByteArray& target, const QByteArray& cookie)
{
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { closed = true; });
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: localhost:" +
                         QByteArray::number(port) + "\r\nConnection: close\r\n";
    if (!cookie.isEmpty())
        request += "Cookie: " + cookie + "\r\n";
    socket.write(request + "\r\n");
    pumpUntil([&] { return closed; }, 10'000);
    received += socket.readAll();
    Answer answer;
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return answer;
    answer.head = received.left(headEnd);
    answer.body = received.mid(headEnd + 4);
    const QList<QByteArray> status = answer.head.left(answer.head.indexOf("\r\n")).split(' ');
    answer.status = status.size() > 1 ? status[1].toInt() : 0;
    return answer;
}

// The preview server on the bench project, with the access cookie a browser would hold.
struct Served {
    Served()
    {
        ok = bool(server.start(project.folder.path(), u"site"_qs));
        const std::optional<QString> open = server.openUrl(u"/"_qs);
        if (!ok || !open)
            return;
        const QUrl address(*open);
        port = quint16(address.port());
        const Answer opened =
            exchange(port, address.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toUtf8(), {});
        for (const QByteArray& line : opened.head.split('\n'))
            if (line.toLower().startsWith("set-cookie:"))
                cookie = line.mid(11).trimmed().split(';').first();
        ok = opened.status == 302 && !cookie.isEmpty();
    }
    int page()
    {
        const Answer answer = exchange(port, "/", cookie);
        pageBytes = answer.body.size();
        return answer.status;
    }

    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("web-preview-bench")}};
    EngineContext::Scope scope{engine};
    Project project;
    WebPreviewServer server;
    quint16 port = 0;
    QByteArray cookie;
    qsizetype pageBytes = 0;
    bool ok = false;
};

// A site loaded again, then its page; `firstMs` is the process's first page (the compiler's own
// start included).
void BM_PageRequestColdSite(benchmark::State& state)
{
    Served served;
    if (!served.ok) {
        state.SkipWithError("the preview server did not start");
        return;
    }
    const BenchClock::time_point first = BenchClock::now();
    if (served.page() != 200) {
        state.SkipWithError("the page did not come");
        return;
    }
    state.counters["firstMs"] =
        std::chrono::duration<double, std::milli>(BenchClock::now() - first).count();
    for (auto _ : state) {
        state.PauseTiming();
        (void)served.server.reload();
        state.ResumeTiming();
        if (served.page() != 200) {
            state.SkipWithError("the page did not come");
            break;
        }
    }
}
BENCHMARK(BM_PageRequestColdSite)->Unit(benchmark::kMillisecond);

// What a keystroke in the page's buffer costs the next request: the page compiled again.
void BM_PageRequestAfterAnEdit(benchmark::State& state)
{
    Served served;
    if (!served.ok) {
        state.SkipWithError("the preview server did not start");
        return;
    }
    int edit = 0;
    for (auto _ : state) {
        served.server.setOverrides(
            {{served.project.mainFile(),
              mainPage(kRed) + u"  Text 'Edit "_qs + QString::number(++edit) + u"'\n"_qs}});
        if (served.page() != 200) {
            state.SkipWithError("the page did not come");
            break;
        }
    }
}
BENCHMARK(BM_PageRequestAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_PageRequestWarm(benchmark::State& state)
{
    Served served;
    if (!served.ok || served.page() != 200) {
        state.SkipWithError("the preview server did not start");
        return;
    }
    for (auto _ : state)
        if (served.page() != 200) {
            state.SkipWithError("the page did not come");
            break;
        }
    state.counters["pageBytes"] = double(served.pageBytes);
}
BENCHMARK(BM_PageRequestWarm)->Unit(benchmark::kMillisecond);

// One message to 10 pages connected over "/_bridge", until the last of them has it.
void BM_BroadcastToTenPages(benchmark::State& state)
{
    Served served;
    if (!served.ok) {
        state.SkipWithError("the preview server did not start");
        return;
    }
    const QString origin = u"http://localhost:"_qs + QString::number(served.port);
    std::vector<std::unique_ptr<QWebSocket>> pages;
    int received = 0;
    for (int i = 0; i < 10; ++i) {
        auto page = std::make_unique<QWebSocket>(origin);
        QObject::connect(page.get(), &QWebSocket::textMessageReceived,
                         [&received](const QString&) { ++received; });
        QNetworkRequest request(QUrl(u"ws://localhost:"_qs + QString::number(served.port) +
                                     u"/_bridge"_qs));
        request.setRawHeader("Cookie", served.cookie);
        page->open(request);
        pages.push_back(std::move(page));
    }
    if (!pumpUntil([&] { return served.server.pageCount() == 10; })) {
        state.SkipWithError("the pages did not connect");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        received = 0;
        served.server.setVariable(u"count"_qs, QString::number(++round));
        if (!pumpUntil([&] { return received == 10; })) {
            state.SkipWithError("a page did not get the message");
            break;
        }
    }
}
BENCHMARK(BM_BroadcastToTenPages)->Unit(benchmark::kMicrosecond);

// ---- In headless Chromium

QString chromium(const QTemporaryDir& tools)
{
    const QString configured = qEnvironmentVariable("CHROME_EXECUTABLE");
    if (!configured.isEmpty())
        return configured;
    const QString installed = u"/usr/bin/chromium"_qs;
    if (!QFile::exists(installed) || ::getuid() != 0)
        return installed;
    const QString wrapper = tools.filePath(u"chromium-no-sandbox"_qs);
    QFile file(wrapper);
    if (!file.open(QIODevice::WriteOnly))
        return installed;
    file.write("#!/bin/sh\nexec " + installed.toUtf8() + " --no-sandbox \"$@\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return wrapper;
}

// Whether the colour of the frame's pixel is near "#AARRGGBB" (the frames are JPEG).
bool near(const QImage& frame, QPoint at, const QString& colour)
{
    if (!frame.rect().contains(at))
        return false;
    const QColor want(u'#' + colour.mid(3));
    const QColor seen = frame.pixelColor(at);
    return std::abs(seen.red() - want.red()) < 40 && std::abs(seen.green() - want.green()) < 40 &&
           std::abs(seen.blue() - want.blue()) < 40;
}

// The bench project's page in a screencast of the view's size, as the panel shows it.
struct Screencast {
    Screencast()
    {
        if (!served.ok)
            return;
        const QString executable = chromium(tools);
        if (!QFile::exists(executable))
            return;
        screencast = std::make_unique<WebPageScreencast>(
            HeadlessBrowser::Options{.executable = executable, .temporaryFolder = profiles.path()});
        screencast->onFrame([this] {
            if (onFrame)
                onFrame();
        });
        trees = served.server.messages().listen([this](const Value& message) {
            const ValueMap* map = mapOf(message);
            if (map && textOf(field(*map, u"type")) == u"tree"_qs)
                ++treesSent;
        });
        std::optional<Result<void>> started;
        auto starting = [&]() -> Task<> {
            auto launching =
                screencast->start(*served.server.openUrl(u"/"_qs), kViewWidth, kViewHeight, false);
            started = co_await std::move(launching);
        };
        (void)starting();
        ok = pumpUntil([&] { return started.has_value(); }, 60'000) && *started &&
             pumpUntil([&] { return treesSent > 0 && screencast->framesShown() > 0; }, 60'000);
    }
    ~Screencast() { trees.cancel(); }

    const QImage* frame() const { return tk::ExternalImages::current().frame(screencast->image()); }

    // The centre of the first element the expression finds in the page, in CSS pixels.
    std::optional<QPoint> centreOf(const QString& finder)
    {
        std::optional<Result<Value>> read;
        auto reading = [&]() -> Task<> {
            auto evaluating = screencast->session()->evaluate(
                u"(function(){var e="_qs + finder +
                u";if(!e)return '';var r=e.getBoundingClientRect();"
                "return Math.round(r.x+r.width/2)+','+Math.round(r.y+r.height/2);})()"_qs);
            read = co_await std::move(evaluating);
        };
        (void)reading();
        if (!pumpUntil([&] { return read.has_value(); }) || !*read)
            return std::nullopt;
        const QStringList parts = textOr(read->value(), QString()).split(u',');
        if (parts.size() != 2)
            return std::nullopt;
        return QPoint(parts[0].toInt(), parts[1].toInt());
    }
    // The centre of the area of the colour once a frame shows it.
    std::optional<QPoint> centreOfColour(const QString& colour)
    {
        std::optional<QPoint> found;
        pumpUntil([&] { return (found = centreOnFrame(colour)).has_value(); }, 20'000);
        return found;
    }
    std::optional<QPoint> centreOnFrame(const QString& colour) const
    {
        const QImage* shown = frame();
        if (!shown)
            return std::nullopt;
        QRect area;
        for (int y = 0; y < shown->height(); y += 4)
            for (int x = 0; x < shown->width(); x += 4)
                if (near(*shown, {x, y}, colour))
                    area |= QRect(x, y, 1, 1);
        if (area.isEmpty())
            return std::nullopt;
        return area.center();
    }
    // Waits for the first frame on which the point has the colour; its time since `from`.
    std::optional<double> frameShowing(QPoint at, const QString& colour, BenchClock::time_point from)
    {
        std::optional<BenchClock::time_point> shown;
        onFrame = [&] {
            if (!shown && frame() && near(*frame(), at, colour))
                shown = BenchClock::now();
        };
        const bool came = pumpUntil([&] { return shown.has_value(); }, 20'000);
        onFrame = nullptr;
        if (!came)
            return std::nullopt;
        return std::chrono::duration<double>(*shown - from).count();
    }

    Served served;
    QTemporaryDir tools;
    QTemporaryDir profiles;
    std::unique_ptr<WebPageScreencast> screencast;
    std::function<void()> onFrame;
    Subscription trees;
    int treesSent = 0;
    bool ok = false;
};

// An edit of the page's buffer (what the panel does: the overrides, then "reload" over the
// bridge) until the screencast shows the reloaded page with the edit.
void BM_EditToFirstScreencastFrame(benchmark::State& state)
{
    Screencast cast;
    if (!cast.ok) {
        state.SkipWithError("no Chromium to run, or the page did not show");
        return;
    }
    const std::optional<QPoint> box = cast.centreOfColour(kRed);
    if (!box) {
        state.SkipWithError("the edited box is not on the page");
        return;
    }
    int edit = 0;
    for (auto _ : state) {
        const QString colour = ++edit % 2 ? kBlue : kRed;
        const int trees = cast.treesSent;
        const BenchClock::time_point from = BenchClock::now();
        cast.served.server.setOverrides({{cast.served.project.mainFile(), mainPage(colour)}});
        cast.served.server.notifyReload();
        const std::optional<double> took = cast.frameShowing(*box, colour, from);
        if (!took) {
            state.SkipWithError("no frame showed the edit");
            break;
        }
        state.SetIterationTime(*took);
        // The next edit goes to the reloaded page once its bridge is open.
        if (!pumpUntil([&] { return cast.treesSent > trees; })) {
            state.SkipWithError("the reloaded page did not connect");
            break;
        }
    }
}
BENCHMARK(BM_EditToFirstScreencastFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A click on the page's button until the frame shows the colour it switched to.
void BM_ClickToFrame(benchmark::State& state)
{
    Screencast cast;
    if (!cast.ok) {
        state.SkipWithError("no Chromium to run, or the page did not show");
        return;
    }
    const std::optional<QPoint> button = cast.centreOf(
        u"[].slice.call(document.querySelectorAll('button')).find(function(e){return "
        "e.textContent.indexOf('Toggle')>=0})"_qs);
    const std::optional<QPoint> box = cast.centreOfColour(u"#FFAA33AA"_qs);
    if (!button || !box) {
        state.SkipWithError("the button or its box is not on the page");
        return;
    }
    bool on = false;
    for (auto _ : state) {
        on = !on;
        const BenchClock::time_point from = BenchClock::now();
        cast.screencast->mouse(WebPageScreencast::Mouse::pressed, button->x(), button->y(), 1);
        cast.screencast->mouse(WebPageScreencast::Mouse::released, button->x(), button->y(), 0);
        const std::optional<double> took =
            cast.frameShowing(*box, on ? u"#FF33AA33"_qs : u"#FFAA33AA"_qs, from);
        if (!took) {
            state.SkipWithError("no frame showed the click");
            break;
        }
        state.SetIterationTime(*took);
    }
}
BENCHMARK(BM_ClickToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Frames the screencast shows in a second of an animated page.
void BM_ScreencastFramesASecond(benchmark::State& state)
{
    Screencast cast;
    if (!cast.ok) {
        state.SkipWithError("no Chromium to run, or the page did not show");
        return;
    }
    cast.screencast->load(*cast.served.server.openUrl(u"/motion"_qs));
    // Until the motion page runs: a few of its frames come in.
    const int before = cast.screencast->framesShown();
    pumpUntil([&] { return cast.screencast->framesShown() > before + 10; });
    double frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const int first = cast.screencast->framesShown();
        const BenchClock::time_point from = BenchClock::now();
        pumpUntil([] { return false; }, 2'000);
        const double took = std::chrono::duration<double>(BenchClock::now() - from).count();
        frames += cast.screencast->framesShown() - first;
        seconds += took;
        state.SetIterationTime(took);
    }
    state.counters["framesPerSecond"] = seconds > 0 ? frames / seconds : 0;
}
BENCHMARK(BM_ScreencastFramesASecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quorl
