// A fixture app signs in, loads data and uploads a file through the application's HTTP stack,
// against a real local server (Python's http.server) that checks the token and records what
// it receives.

#include "async/event_waits.h"
#include "shell/common_http.h"
#include "shell/http_transport.h"

#include "common/app_logger.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "render/document_render.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Port 0 lets the system pick a free port, and the script prints it as its first output line,
// flushed at once because SetUp blocks on reading it. Requests are recorded before they are
// answered, so a refused one is in the log too, and /log lists its own GET. The test compares
// pieces of that JSON as text, so the order of the keys in the recorded dictionaries matters. The
// script travels as a Latin-1 string and should stay plain ASCII.
constexpr char kServerScript[] = R"(
import http.server, json, sys
received = []
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def answer(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def signed_in(self):
        return self.headers.get('Authorization') == 'Bearer tok-1'
    def do_GET(self):
        received.append({'method': 'GET', 'path': self.path,
                         'authorization': self.headers.get('Authorization')})
        if self.path == '/log':
            self.answer(200, received)
        elif self.path == '/me':
            self.answer(200, {'name': 'Ann'}) if self.signed_in() else self.answer(401, {})
        elif self.path == '/orders':
            self.answer(200, {'count': 3}) if self.signed_in() else self.answer(401, {})
        else:
            self.answer(404, {})
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        received.append({'method': 'POST', 'path': self.path,
                         'type': self.headers.get('Content-Type'),
                         'name': self.headers.get('X-File-Name'), 'size': len(body)})
        if self.path == '/login':
            sent = json.loads(body)
            if sent == {'email': 'ann@example.org', 'password': 'pw'}:
                self.answer(200, {'access_token': 'tok-1', 'refresh_token': 'ref-1',
                                  'expires_in': 3600})
            else:
                self.answer(401, {})
        elif self.path == '/files':
            self.answer(201, {'id': 7}) if self.signed_in() else self.answer(401, {})
        else:
            self.answer(404, {})
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Stands in for the file dialog: it answers at once with one file of 2048 bytes. The space in the
// name is deliberate, since it shows how the name is encoded in a request header.
class OneFilePicker final : public QuorlFilePickerInterface {
public:
    Task<std::vector<QuorlPickedFile>> pickFiles(QuorlFilePickRequest) override
    {
        // The declared size has to equal what openRead delivers, because the test looks for 2048
        // as the size the server counted.
        QuorlPickedFile file{.name = u"receipt 1.txt"_qs, .mimeType = u"text/plain"_qs,
                             .size = 2048,
                             .openRead = []() -> std::unique_ptr<QIODevice> {
                                 // Each call builds a new buffer, so the file can be opened more
                                 // than once and the reader owns its device. The data is set
                                 // before opening because QBuffer does not accept setData while it
                                 // is open.
                                 auto buffer = std::make_unique<QBuffer>();
                                 buffer->setData(QByteArray(2048, 'r'));
                                 buffer->open(QIODevice::ReadOnly);
                                 return buffer;
                             }};
        co_return std::vector<QuorlPickedFile>{file};
    }
};

class DataAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        m_server.start(QStringLiteral(PYTHON3_PROGRAM),
                       {QStringLiteral("-c"), QString::fromLatin1(kServerScript)});
        // The port line is the server's sign that it is listening, as the socket is bound before
        // the print. Without this wait readLine could return nothing and the base address would
        // lack its port.
        ASSERT_TRUE(m_server.waitForReadyRead(20000));
        m_base = u"http://127.0.0.1:"_qs + QString::fromLatin1(m_server.readLine().trimmed());

        // One headers object is shared by the HTTP client and the headers hook, so both adapters
        // work on the same state.
        auto headers = std::make_shared<CommonHttpHeaders>(QString(), u"test"_qs, u"en"_qs);
        auto client = std::make_shared<CommonHttpClient>(std::make_shared<NetworkHttpClient>());
        m_http = std::make_shared<AdapterQuorlHttpClient>(headers, client, QSet<QString>{});
        // The hooks are filled before the test parses and shows its page, so the page finds this
        // client, storage and file picker when its actions run.
        QuorlHostHooks& hooks = QuorlRegister::hooks();
        hooks.httpClient = m_http;
        hooks.httpHeaders = std::make_shared<AdapterQuorlHttpHeaders>(headers);
        hooks.storage = std::make_shared<KeptValues>();
        hooks.filePicker = std::make_shared<OneFilePicker>();
    }
    void TearDown() override
    {
        // The script serves forever and has no way to stop itself, so it is killed. Waiting
        // afterwards lets the process end before QProcess is destroyed.
        m_server.kill();
        m_server.waitForFinished();
    }

    // Storage in memory whose values stay public, so the test can walk through everything the app
    // stored. A key that was never set reads as a default Value.
    class KeptValues final : public QuorlStorageInterface {
    public:
        Value getValue(const QString& key) override { return values.value(key); }
        void setValue(const QString& key, const Value& value) override
        {
            // Setting null removes the key instead of storing a null entry, so the final walk
            // meets just the values still kept.
            if (value.isNull())
                values.remove(key);
            else
                values.insert(key, value);
        }
        QHash<QString, Value> values;
    };

    Value valueOf(const QString& name) const
    {
        // The result of the lookup is used without a check, so the name must be one of the page's
        // variables.
        return quorlVariableOf(m_root->params().value(Value(name)))->value();
    }
    // Serves the network and the views until the condition holds (20 s at most).
    bool waitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer waited;
        waited.start();
        // The condition is tested before any waiting, so one that already holds returns at once.
        // Each round handles network events first and then pumps the views, so text that depends
        // on a reply is rebuilt before the next test. The check after the loop still counts a
        // condition met in the last round.
        while (!condition() && waited.elapsed() < 20000) {
            processEventsOrWait(20);
            m_tester.pump();
        }
        return condition();
    }
    bool shows(const QString& text) { return !m_tester.findAll(tk::Finder::byText(text)).empty(); }
    void call(const QString& action, MapRef arguments = nullptr)
    {
        // A failed assertion here leaves just this helper, and the test goes on. The callback's
        // result is dropped, so callers must wait for a visible effect before they check anything.
        auto callback = valueOf(action).hostAs<QuorlCallbackVariable>();
        ASSERT_TRUE(callback) << action.toStdString();
        (void)callback->call(arguments);
    }
    // What the server received, as JSON text.
    QString received()
    {
        std::optional<QuorlHttpResponse> log;
        // The coroutine takes everything as parameters and captures nothing: parameters live in
        // its own frame, while captures would vanish with the temporary lambda at the end of this
        // statement. The waitFor below turns the event loop until the reply has been written
        // through the pointer.
        [](std::shared_ptr<QuorlHttpClientInterface> http, QString url,
           std::optional<QuorlHttpResponse>* out) -> Task<> {
            auto getting = http->get(url);
            *out = co_await std::move(getting);
        }(m_http, m_base + u"/log"_qs, &log);
        waitFor([&log] { return log.has_value(); });
        // A request that never finished gives an empty string, so the log checks in the test then
        // fail instead of reading an absent reply.
        return log ? log->body : QString();
    }

    tk::ViewTester m_tester;
    QProcess m_server;
    QString m_base;
    std::shared_ptr<QuorlHttpClientInterface> m_http;
    std::shared_ptr<QuorlRootElement> m_root;
};

TEST_F(DataAppTest, SignsInLoadsTheOrdersAndUploadsAFile)
{
    QFile fixture(QStringLiteral(DATA_APP_PAGE));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QString markup = QString::fromUtf8(fixture.readAll());
    // The page names a fixed local port, but the server has a different one on each run, so the
    // address is swapped in the text before it is parsed.
    markup.replace(u"http://127.0.0.1:8080"_qs, m_base);
    m_root = QuorlElementParser::fromString(markup);
    ASSERT_TRUE(m_root);
    m_tester.pumpView(tk::make<tk::AppRoot>({.child = quorlDocumentView(m_root)}),
                      tk::Size{390, 844});

    ASSERT_TRUE(waitFor([this] { return shows(u"Please sign in"_qs); }));
    auto credentials = std::make_shared<ValueMap>();
    credentials->insert(Value(u"email"_qs), Value(u"ann@example.org"_qs));
    credentials->insert(Value(u"password"_qs), Value(u"pw"_qs));
    call(u"signIn"_qs, credentials);
    // The server gives the count of 3 just to a request carrying the token from /login, so this
    // text proves the whole chain: credentials accepted, token kept, token sent.
    ASSERT_TRUE(waitFor([this] { return shows(u"Orders: 3"_qs); }));
    EXPECT_TRUE(shows(u"Hello, Ann"_qs));
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"signedIn"_qs));

    call(u"pick"_qs);
    // The id appears after the pick, the upload and the reply. Its presence also shows that the
    // upload carried the token, since /files answers 401 without it.
    ASSERT_TRUE(waitFor([this] {
        const Value ids = valueOf(u"ids"_qs);
        return ids.isList() && !ids.toList()->empty();
    }));
    // The server sends the number 7, but the page's list holds it as text.
    EXPECT_EQ(valueOf(u"ids"_qs).toList()->at(0), Value(u"7"_qs));

    const QString log = received();
    // Header values cannot carry the file name as it is, so "receipt 1.txt" arrives as
    // "receipt%201.txt". The size is counted from the body the server read, not from a header.
    EXPECT_TRUE(log.contains(u"{\"method\": \"POST\", \"path\": \"/files\", \"type\": "
                             u"\"text/plain\", \"name\": \"receipt%201.txt\", \"size\": 2048}"_qs))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"{\"method\": \"GET\", \"path\": \"/orders\", \"authorization\": "
                             u"\"Bearer tok-1\"}"_qs))
        << log.toStdString();
    // The tokens are kept apart from the app's storage.
    for (const Value& kept : static_cast<KeptValues&>(*QuorlRegister::hooks().storage).values)
        EXPECT_FALSE(kept.isString() && kept.toString().contains(u"tok-1"_qs));
}

} // namespace
} // namespace quorl
