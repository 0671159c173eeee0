// A 1 GiB file uploaded through the application's HTTP stack to a local server that reads and
// drops the body: how much the process's resident memory grows while it goes (the body must be
// read from the file as it is sent, never held whole). One run; the counters are the figures.

#include "shell/common_http.h"
#include "shell/http_transport.h"

#include "common/app_logger.h"
#include "engine/engine_context.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

using namespace quorl;

// Starts a Python server as a child process, learns its port from its output, then posts a file to
// it while pumping the Qt event loop in this thread. Between event passes it samples the resident
// size from the proc filesystem, and the highest sample minus the one taken before the request
// becomes the reported growth. The server's own memory stays out of that figure because it is a
// separate process.
constexpr qint64 kFileBytes = 1LL << 30;

// Port 0 lets the system pick a free port. The flush matters because output to a pipe is buffered,
// and the parent waits for that line.
constexpr char kSinkScript[] = R"(
import http.server
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def do_POST(self):
        left = int(self.headers.get('Content-Length', 0))
        while left > 0:
            chunk = self.rfile.read(min(left, 1 << 20))
            if not chunk: break
            left -= len(chunk)
        body = b'{"id":1}'
        self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Returns -1 when the file cannot be opened or has no such line. From "VmRSS:   51200 kB",
// dropping six characters and trimming leaves "51200 kB", whose first word gives 51200.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void BM_UploadOneGibibyte(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    initializeAppLogger({false, {}});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.bin"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // Sets the length without writing data from memory; the enclosing block closes the file
        // before the upload opens it again.
        file.resize(kFileBytes);
    }
    QProcess sink;
    sink.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kSinkScript)});
    sink.waitForReadyRead(20000);
    const QString url =
        QStringLiteral("http://127.0.0.1:%1/files").arg(QString::fromLatin1(sink.readLine().trimmed()));
    auto headers = std::make_shared<CommonHttpHeaders>(QString(), QStringLiteral("bench"), QString());
    AdapterQuorlHttpClient client(
        headers, std::make_shared<CommonHttpClient>(std::make_shared<NetworkHttpClient>(
                     NetworkHttpClient::Options{Duration::fromMilliseconds(600000), 1 << 20})),
        {});
    long grown = 0;
    int status = 0;
    for (auto _ : state) {
        const long before = residentKilobytes();
        long peak = before;
        auto file = std::make_shared<QFile>(path);
        file->open(QIODevice::ReadOnly);
        QuorlHttpRequestOptions options;
        options.bodyStream = file;
        options.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream"));
        std::optional<QuorlHttpResponse> response;
        // The lambda captures nothing: its object dies at the end of this statement, while
        // parameters live on in the coroutine frame. `response` must outlive the task, which the
        // loop below ensures by waiting for it.
        [](AdapterQuorlHttpClient* http, QString address, QuorlHttpRequestOptions sent,
           std::optional<QuorlHttpResponse>* out) -> Task<> {
            auto posting = http->send(QStringLiteral("POST"), address, std::move(sent));
            *out = co_await std::move(posting);
        }(&client, url, options, &response);
        while (!response) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // A spike that rises and falls within one event pass is missed.
            peak = std::max(peak, residentKilobytes());
        }
        grown = peak - before;
        status = response->statusCode;
    }
    // Kilobytes to MiB: a growth of 20480 is reported as 20.
    state.counters["rss_growth_MiB"] = double(grown) / 1024.0;
    state.counters["status"] = status;
    // The script serves forever, so it has to be killed.
    sink.kill();
    sink.waitForFinished();
}
BENCHMARK(BM_UploadOneGibibyte)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before the benchmark runs, since the process and event
    // handling depend on it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
