// 200 project thumbnails, each a 4000 x 3000 JPEG shown at 96 x 96 and decoded at that size on
// the decode pool: the first frame (which must not wait for any decode), a warm frame once every
// picture is there, and the re-decode after one file is evicted (one decode, not 200).
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "page_engine.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/project_image_provider.h"

#include "element_parser/markup/element_parser.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

using namespace quorl;

constexpr int kThumbnails = 200;

QByteArray largeJpeg()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Every project path reads as the same JPEG; reads are counted.
class ThumbnailFiles final : public QuorlDataLoaderInterface, public QuorlBytesLoaderInterface {
public:
    QByteArray jpeg = largeJpeg();
    std::atomic<int> reads{0};

    Task<std::optional<QString>> loadString(QString) override { co_return std::nullopt; }
    Task<std::optional<QByteArray>> loadBytes(QString) override
    {
        ++reads;
        // A copy: co_return of a member would move it out.
        QByteArray copy = jpeg;
        co_return copy;
    }
};

QString thumbnailsDocument()
{
    QString text = u"Wrap spacing:4 runSpacing:4\n"_qs;
    for (int i = 0; i < kThumbnails; ++i)
        text += u"  Image src:'img/p%1.jpg' width:96 height:96 fit:cover\n"_qs.arg(i);
    return text;
}

struct ThumbnailPage {
    ThumbnailPage()
    {
        QuorlRegister::hooks().dataLoader = files;
        QuorlProjectImageProvider::install();
        tk::ImageServices services = tk::ImageCache::current().services();
        services.decodePool = QThreadPool::globalInstance();
        tk::ImageCache::current().setServices(services);
    }
    // Serves the event loop until no picture is loading, drawing frames as they arrive.
    void settle()
    {
        QDeadlineTimer deadline(120'000);
        while (tk::ImageCache::current().pendingCount() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        e.frame();
    }

    BenchPageEngine e;
    std::shared_ptr<ThumbnailFiles> files = std::make_shared<ThumbnailFiles>();
    std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(thumbnailsDocument());
};

void BM_ThumbnailsFirstFrame(benchmark::State& state)
{
    ThumbnailPage page;
    for (auto _ : state) {
        state.PauseTiming();
        QuorlProjectImageProvider::evictAll();
        page.e.binding().attachRootView(tk::SizedBox::shrink());
        page.e.frame();
        state.ResumeTiming();
        page.e.show(page.root->children().back());
        state.PauseTiming();
        state.counters["pendingAfterFrame"] = tk::ImageCache::current().pendingCount();
        page.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThumbnailsFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ThumbnailsWarmFrame(benchmark::State& state)
{
    ThumbnailPage page;
    page.e.show(page.root->children().back());
    page.settle();
    for (auto _ : state) {
        state.PauseTiming();
        // A new document each time, so the whole page is built, laid out and painted again over
        // the decoded pictures (not kept as it was).
        auto root = QuorlElementParser::fromString(thumbnailsDocument());
        state.ResumeTiming();
        page.e.show(root->children().back());
    }
}
BENCHMARK(BM_ThumbnailsWarmFrame)->Unit(benchmark::kMillisecond);

void BM_ThumbnailsEvictOnePath(benchmark::State& state)
{
    ThumbnailPage page;
    page.e.show(page.root->children().back());
    page.settle();
    int reads = 0;
    for (auto _ : state) {
        const int before = page.files->reads;
        QuorlProjectImageProvider::evictPath(u"img/p7.jpg"_qs);
        page.e.frame();
        page.settle();
        reads += page.files->reads - before;
    }
    state.counters["readsPerEviction"] = double(reads) / double(state.iterations());
}
BENCHMARK(BM_ThumbnailsEvictOnePath)->Unit(benchmark::kMillisecond);

} // namespace
