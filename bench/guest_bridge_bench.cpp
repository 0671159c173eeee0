// The preview guest's transport: a frame's hand-over through the shared segment (the guest
// publishing, the editor taking the newest slot as its texture's frame) at 1280x800 logical
// pixels, dpr 1 and 2; bridge throughput for frames of 1, 16 and 64 MiB; and a 100-step resize
// storm, counting the segments it makes (the size classes keep that small).

#include "guest_view_plugin/bridge_link.h"
#include "guest_view_plugin/shared_surface.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// The 95th percentile of per-frame times, in milliseconds.
double percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::size_t(double(values.size() - 1) * 0.95)];
}

void BM_FrameHandOver(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const QSize size(int(1280 * dpr), int(800 * dpr));
    auto writer = SurfaceWriter::create(size.width(), size.height(), dpr, 1);
    auto reader =
        SurfaceReader::map(OwnedFd(::fcntl(writer->fd(), F_DUPFD_CLOEXEC, 3)), writer->info());
    QImage frames[2] = {QImage(size, QImage::Format_ARGB32_Premultiplied),
                        QImage(size, QImage::Format_ARGB32_Premultiplied)};
    frames[0].fill(Qt::white);
    frames[1].fill(Qt::darkBlue);
    std::uint64_t sequence = 0;
    std::vector<double> perFrame;
    for (auto _ : state) {
        // Frames whose whole picture changed: the worst case of the damage copy.
        const auto started = std::chrono::steady_clock::now();
        const QImage& frame = frames[sequence % 2];
        writer->publish(frame, ++sequence, QRegion(frame.rect()));
        std::optional<QImage> shown = reader->takeNewest();
        benchmark::DoNotOptimize(shown);
        perFrame.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
    }
    state.counters["p95_ms"] = percentile95(perFrame);
    state.counters["max_ms"] = *std::max_element(perFrame.begin(), perFrame.end());
    state.SetLabel(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
}
BENCHMARK(BM_FrameHandOver)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BridgeThroughput(benchmark::State& state)
{
    const std::int64_t bytes = state.range(0) * 1024 * 1024;
    const QByteArray payload(bytes, 'p');
    for (auto _ : state) {
        auto ends = UnixSocket::pair();
        OwnedFd peer = ends->second.take();
        std::atomic<std::int64_t> received{0};
        std::thread drain([&] {
            std::vector<char> buffer(1 << 20);
            ::fcntl(peer.get(), F_SETFL, 0);
            while (received < bytes + 4) {
                const ssize_t got = ::read(peer.get(), buffer.data(), buffer.size());
                if (got <= 0)
                    break;
                received += got;
            }
        });
        BridgeLink link(std::move(ends->first), {});
        link.send(payload);
        link.flush(60000);
        drain.join();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_BridgeThroughput)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_ResizeStorm(benchmark::State& state)
{
    int segments = 0;
    for (auto _ : state) {
        segments = 0;
        std::unique_ptr<SurfaceWriter> writer;
        for (int step = 0; step < 100; ++step) {
            // A window dragged from 800x600 to 1280x800.
            const int width = 800 + step * 480 / 99;
            const int height = 600 + step * 200 / 99;
            if (!writer || !writer->fits(width, height)) {
                writer = std::make_unique<SurfaceWriter>(
                    std::move(*SurfaceWriter::create(width, height, 1.0, ++segments)));
            }
            QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::gray);
            writer->publish(frame, std::uint64_t(step + 1), QRegion(frame.rect()));
        }
    }
    state.counters["segments"] = segments;
}
BENCHMARK(BM_ResizeStorm)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
