// The agents' tool server on the loopback address, measured with a C++ client as an agent uses
// it: one POST per tool call on a new connection, the reply read from the session's event stream.
//   BM_ToolCallRoundTrip/N     a no-op tools/call with N sessions calling in turn; p50 and p95
//   BM_InProcessCallTool       the same call through the composite tool set, without the wire
//   BM_ToolsList               tools/list answered and encoded; its size and the largest entries
//   BM_ImageResult8MB          an 8 MB image result from the call to the last byte on the stream
//   BM_ImageParts              of that: the result's Base64 and the message's JSON encoding

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"
#include "engine_host/bytes_value.h"
#include "mcp_tools/composite_tool_set.h"
#include "mcp_tools/embedded_mcp_server.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace quorl {
namespace {

// One engine, one server, for all the benchmarks: a no-op tool, an image tool.
struct Host {
    // The handlers are set before the server starts. One of them captures `this`, so the Host must
    // stay at its address.
    Host()
    {
        // Answers at once with an empty map, so the time measured is that of the path to the
        // handler and back.
        registry->handlers().editorNav = [](QString, Value) -> Task<std::optional<Value>> {
            co_return Value::map();
        };
        registry->handlers().browserControl = [this](QString, Value) -> Task<std::optional<Value>> {
            Value answer = Value::map();
            answer.toMap()->insert(Value(u"png"), bytesValue(image));
            co_return answer;
        };
        (void)server.start(composite, 0);
    }

    // Members are built in this order: the engine takes the clock and the composite takes the
    // registry, so each must follow what it uses.
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("mcp bench")}};
    EngineContext::Scope scope{engine};
    // Filler bytes, not a real picture. Base64 turns every 3 bytes into 4 characters, so 8,000,000
    // bytes become 10,666,668 characters.
    QByteArray image = QByteArray(8 * 1000 * 1000, '\x7f');
    std::shared_ptr<ToolRegistry> registry = std::make_shared<ToolRegistry>(u"/tmp"_qs);
    std::shared_ptr<CompositeToolSet> composite =
        std::make_shared<CompositeToolSet>(std::vector<std::shared_ptr<McpToolSet>>{registry},
                                           std::make_shared<StreamController<ToolCallEvent>>());
    EmbeddedMcpServer server{u"127.0.0.1"_qs, [](const QString&) {}};
};

// Made on first use, which falls after main has created the application object. It is never
// deleted, so no socket or engine is torn down at exit once that object is gone.
Host& host()
{
    static Host* made = new Host();
    return *made;
}

// The host and the client sockets are made on the same thread, so waiting has to turn the event
// loop; a blocking wait would hold up both ends. Gives false once the time has run out.
bool serveUntil(const std::function<bool()>& done, int millis = 10'000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > millis)
            return false;
        // Returns at once when nothing is pending, so the loop spins instead of sleeping and adds
        // no wake-up delay to the measured times.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// An agent's session: its event stream, and posts on new connections.
class Session {
public:
    Session()
    {
        // The server was started on port 0, which lets the system choose, so the real number is
        // read back here.
        const quint16 port = *host().server.port();
        m_port = port;
        QObject::connect(&m_stream, &QTcpSocket::readyRead,
                         [this] { m_received += m_stream.readAll(); });
        m_stream.connectToHost(QHostAddress::LocalHost, port);
        serveUntil([this] { return m_stream.state() == QAbstractSocket::ConnectedState; });
        m_stream.write("GET /quorl-mcp HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                       "\r\nAuthorization: Bearer " + host().server.token() + "\r\n\r\n");
        serveUntil([this] { return m_received.contains("sessionId="); });
        // 10 is the length of "sessionId=", and the id is taken as the 32 characters after it.
        const qsizetype at = m_received.indexOf("sessionId=") + 10;
        m_id = m_received.mid(at, 32);
        // Drops the opening event, so that call() finds only reply frames in the buffer.
        m_received.clear();
    }

    // Posts the message and waits for its reply frame; gives the reply's size.
    qsizetype call(const QByteArray& message)
    {
        // A new connection for each call, closed on return. Its own HTTP response is not read,
        // since the tool's reply arrives on m_stream.
        QTcpSocket post;
        post.connectToHost(QHostAddress::LocalHost, m_port);
        // The socket buffers this while it is still connecting; it goes out as serveUntil below
        // turns the event loop.
        post.write("POST /quorl-mcp/message?sessionId=" + m_id +
                   " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) +
                   "\r\nAuthorization: Bearer " + host().server.token() +
                   "\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(message.size()) + "\r\n\r\n" + message);
        // Looks only at what arrived since the last look, so that a large frame costs one pass.
        qsizetype start = -1;
        qsizetype end = -1;
        qsizetype scanned = 0;
        serveUntil([&] {
            if (start < 0) {
                start = m_received.indexOf("event: message");
                if (start < 0)
                    return false;
                scanned = start;
            }
            // Steps back one byte because the two newlines may arrive in separate reads. With 500
            // bytes scanned and the first newline at 499, a search from 500 would miss the pair.
            end = m_received.indexOf("\n\n", std::max(scanned - 1, start));
            scanned = m_received.size();
            return end >= 0;
        });
        const qsizetype size = end - start;
        // Removes the frame and its two closing newlines, so the next call cannot take this reply
        // for its own.
        m_received.remove(0, end + 2);
        return size;
    }

private:
    QTcpSocket m_stream;
    QByteArray m_received;
    QByteArray m_id;
    quint16 m_port = 0;
};

// Sorts the caller's samples in place. With 100 samples p50 is the one at index 50 and p95 the one
// at index 95.
void reportPercentiles(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p95_us"] = micros[std::min(micros.size() - 1, micros.size() * 95 / 100)];
}

// Every call carries the same id. Replies are told apart by order alone, which holds because a
// session waits for each reply before it posts again.
const QByteArray kNoOpCall = QByteArrayLiteral(
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"quorl_close_tab","arguments":{}}})");

void BM_ToolCallRoundTrip(benchmark::State& state)
{
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < state.range(0); ++i)
        sessions.push_back(std::make_unique<Session>());
    std::vector<double> micros;
    std::size_t next = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The sessions take turns with one call in flight at a time, so N shows the cost of open
        // sessions, not of parallel calls.
        benchmark::DoNotOptimize(sessions[next++ % sessions.size()]->call(kNoOpCall));
        micros.push_back(timer.nsecsElapsed() / 1000.0);
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_ToolCallRoundTrip)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_InProcessCallTool(benchmark::State& state)
{
    Host& h = host();
    for (auto _ : state) {
        std::optional<Value> answer;
        auto calling = h.composite->call(u"quorl_close_tab"_qs, Value::map());
        auto done = std::move(calling).then([&](std::optional<Value> value) { answer = value; });
        // An answer that is already there skips the event loop, so the time is then the bare call.
        if (!answer)
            serveUntil([&] { return answer.has_value(); });
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_InProcessCallTool)->Unit(benchmark::kMicrosecond);

void BM_ToolsList(benchmark::State& state)
{
    McpProtocol protocol(host().composite);
    // Decoded once outside the loop; only the handling and the encoding of the reply are timed.
    const Value message = *decodeJsonUtf8(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    qsizetype bytes = 0;
    for (auto _ : state) {
        std::optional<Value> reply;
        auto handling = protocol.handle(message);
        auto done = std::move(handling).then([&](std::optional<Value> value) { reply = value; });
        // Read without turning the event loop, so tools/list must have been answered by the time
        // then() returns.
        bytes = encodeJsonUtf8(*reply).value_or(QByteArray()).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
    // The ten largest entries, once.
    static bool printed = false;
    // The library may run this function several times to settle the iteration count; the static
    // flag keeps the list from being printed each time.
    if (!printed) {
        printed = true;
        std::vector<std::pair<qsizetype, QString>> sizes;
        for (const Value& tool : host().registry->definitions()) {
            sizes.emplace_back(encodeJsonUtf8(tool).value_or(QByteArray()).size(),
                               tool.toMap()->value(Value(u"name")).toString());
        }
        // Sorting through reverse iterators puts the largest size first.
        std::sort(sizes.rbegin(), sizes.rend());
        std::fprintf(stderr, "tools/list: %lld bytes; largest entries:\n", (long long)bytes);
        for (std::size_t i = 0; i < 10 && i < sizes.size(); ++i)
            std::fprintf(stderr, "  %6lld  %s\n", (long long)sizes[i].first,
                         qPrintable(sizes[i].second));
    }
}
BENCHMARK(BM_ToolsList)->Unit(benchmark::kMicrosecond);

void BM_ImageResult8MB(benchmark::State& state)
{
    Session session;
    const QByteArray call = QByteArrayLiteral(
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"quorl_browser_screenshot","arguments":{}}})");
    qsizetype size = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(size = session.call(call));
    // The size of the last frame, which includes the event lines and the JSON around the image.
    state.counters["frame_bytes"] = double(size);
}
// A fixed count, so the library does not search for one with calls this large.
BENCHMARK(BM_ImageResult8MB)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace quorl

namespace quorl {
namespace {
void BM_ImageParts(benchmark::State& state)
{
    const QByteArray image(8 * 1000 * 1000, '\x7f');
    double base64 = 0, encode = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const Value result = mdImageResult(image);
        // Read before the restart, so each sum holds only its own step. Dividing by 1e6 turns
        // nanoseconds into milliseconds.
        base64 += t.nsecsElapsed() / 1e6;
        t.restart();
        benchmark::DoNotOptimize(encodeJsonUtf8(result));
        encode += t.nsecsElapsed() / 1e6;
    }
    // The sums cover all iterations, so dividing gives the mean time of one image.
    state.counters["base64_ms"] = base64 / state.iterations();
    state.counters["encode_ms"] = encode / state.iterations();
}
BENCHMARK(BM_ImageParts)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    // The sockets and the event processing need the application object, so it is made before any
    // benchmark runs and outlives them all.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
