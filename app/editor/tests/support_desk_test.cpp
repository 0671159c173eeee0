// The support client against a local stand-in of the support service (Python's http.server) that
// answers by a script of statuses and bodies and records what it received.

#include "editor/support_desk.h"

#include "shell/http_transport.h"

#include "ai_ui/support/support_controller.h"
#include "editor_core/file_picker.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Each request takes the next answer of the script file ("status body" per line) and is written
// to the journal as one JSON line: path, headers and body.
constexpr char kSupportServerScript[] = R"(
import http.server, json, sys
script, journal = sys.argv[1], sys.argv[2]
answers = [line.rstrip('\n').split(' ', 1) for line in open(script, encoding='utf-8')]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with open(journal, 'a', encoding='utf-8') as out:
            out.write(json.dumps({'path': self.path, 'auth': self.headers.get('Authorization'),
                                  'type': self.headers.get('Content-Type'),
                                  'name': self.headers.get('X-File-Name'),
                                  'body': body.decode('utf-8', 'replace')}) + '\n')
        status, text = answers.pop(0) if answers else ('500', '')
        data = text.encode('utf-8')
        self.send_response(int(status))
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Each test first calls serve with the answers it needs, then sends through client() and waits for
// the result, and last reads journal() to see what arrived. The tokens list feeds the client's
// token callback, and tokenCalls keeps what that callback was asked.
class SupportDeskTest : public ::testing::Test {
protected:
    void serve(const QStringList& answers)
    {
        QFile script(m_folder.filePath(u"script"_qs));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(answers.join(u'\n').toUtf8() + '\n');
        script.close();
        // With -c, Python puts the two paths that follow the code into sys.argv[1] and
        // sys.argv[2], where the script looks for them.
        m_server.start(QStringLiteral(PYTHON3_PROGRAM),
                       {u"-c"_qs, QString::fromLatin1(kSupportServerScript), script.fileName(),
                        m_folder.filePath(u"journal"_qs)});
        ASSERT_TRUE(m_server.waitForReadyRead(20000));
        m_port = m_server.readLine().trimmed().toInt();
        // A line that is not a number turns into 0, so this also catches a server that printed
        // something else. A failed ASSERT here leaves only serve, not the test that called it.
        ASSERT_GT(m_port, 0);
    }
    void TearDown() override
    {
        // The server loops forever and has to be killed. Waiting for its end keeps QProcess from
        // being destroyed while the process runs, and lets it go before the folder with its files
        // is removed.
        m_server.kill();
        m_server.waitForFinished();
    }

    SupportClient client()
    {
        // A default environment is empty, so a support address set on the machine running the
        // tests has no influence.
        QProcessEnvironment environment;
        // A path in the base address is replaced by the endpoints' own.
        environment.insert(u"QUORL_SUPPORT_URL"_qs,
                           u"http://127.0.0.1:"_qs + QString::number(m_port) + u"/ignored/path");
        return SupportClient(
            supportBaseUrl(environment),
            [this](std::optional<QString> stale) -> Task<Result<std::optional<QString>>> {
                // "-" marks a call without a refused token, which is the first request for one;
                // other entries are the token the server has just turned down.
                tokenCalls << stale.value_or(u"-"_qs);
                // Each call uses up one token. With none left the callback still succeeds but
                // holds no token, which differs from an error.
                co_return tokens.isEmpty() ? std::optional<QString>() : tokens.takeFirst();
            },
            std::make_shared<NetworkHttpClient>());
    }

    // Runs the event loop until the task answers, for at most 20 seconds. On a timeout it returns
    // a made-up error, so T has to be a Result type; the caller then fails on its own check
    // instead of reading an empty optional.
    template <class T> T wait(Task<T> task)
    {
        std::optional<T> result;
        auto done = task.then([&](T value) { result = std::move(value); });
        QElapsedTimer waited;
        waited.start();
        while (!result && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_TRUE(result) << "no answer";
        return result ? std::move(*result) : T(tl::unexpected(Error(u"test"_qs, u"none"_qs)));
    }

    // Reads what the server has received, in order of arrival. The server creates the file with
    // its first request, so a file that cannot be opened gives an empty list, meaning that nothing
    // was sent. The server writes a request down before it answers, so the entry is there once the
    // client has its result.
    std::vector<ValueMap> journal() const
    {
        std::vector<ValueMap> lines;
        QFile file(m_folder.filePath(u"journal"_qs));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines.push_back(*decodeJsonUtf8(line)->toMap());
        return lines;
    }

    SupportTicketRequest ticket() const
    {
        return {u"0123456789abcdef"_qs, u"Billing"_qs, u"Hello"_qs, {u"a1"_qs}, u"ru"_qs,
                supportContext({})};
    }

    EngineContext m_engine;
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_folder;
    QProcess m_server;
    int m_port = 0;
    QStringList tokens;
    QStringList tokenCalls;
};

TEST_F(SupportDeskTest, ARefusedTokenIsRenewedOnceWithTheRefusedTokenPassed)
{
    // The space after 401 is needed: the server splits each line at its first space into status
    // and body, and a line without one would not give two parts.
    serve({u"401 "_qs, u"200 {\"ticketId\": \"T-7\"}"_qs});
    tokens = QStringList{u"old"_qs, u"new"_qs};
    const Result<QString> number = wait(client().submit(ticket()));
    ASSERT_TRUE(number.has_value()) << number.error().message.toStdString();
    EXPECT_EQ(*number, u"T-7");
    // The first call names no refused token and the second passes "old", so the token source knows
    // which one to replace.
    EXPECT_EQ(tokenCalls, (QStringList{u"-"_qs, u"old"_qs}));
    const std::vector<ValueMap> requests = journal();
    ASSERT_EQ(requests.size(), 2u);
    // The base address carries /ignored/path, so this also shows that the endpoint's path replaces
    // it and is not appended to it.
    EXPECT_EQ(requests[0].value(u"path"_qs), Value(u"/v1/support/tickets"_qs));
    EXPECT_EQ(requests[1].value(u"auth"_qs), Value(u"Bearer new"_qs));
    EXPECT_EQ(requests[1].value(u"type"_qs), Value(u"application/json; charset=utf-8"_qs));
    const Result<Value> body = decodeJson(requests[1].value(u"body"_qs).toString());
    ASSERT_TRUE(body.has_value());
    // The keys are collected by walking the decoded map, so the comparison checks the order of the
    // members as well as their names.
    QStringList keys;
    for (const auto& [key, value] : *body->toMap())
        keys << key.toString();
    EXPECT_EQ(keys, (QStringList{u"requestId"_qs, u"source"_qs, u"locale"_qs, u"topic"_qs,
                                 u"message"_qs, u"attachments"_qs, u"context"_qs}));
    EXPECT_EQ(body->toMap()->value(u"source"_qs), Value(u"editor"_qs));
}

TEST_F(SupportDeskTest, StatusesAndBodiesBecomeTheirFailureKinds)
{
    struct Case {
        const char16_t* answer;
        QStringView kind;
        const char16_t* message;
    };
    // The message is checked with the kind because several answers share one kind: a 503, a body
    // that is not JSON and a body without a number all count as unavailable.
    const Case cases[] = {
        {u"403 ", support_failure::signedOut, u"HTTP 403"},
        {u"429 ", support_failure::rateLimited, u"HTTP 429"},
        {u"404 ", support_failure::rejected, u"HTTP 404"},
        {u"503 ", support_failure::unavailable, u"HTTP 503"},
        {u"401 ", support_failure::signedOut, u"HTTP 401"},
        {u"200 [1]", support_failure::unavailable, u"no ticket number in the answer"},
        {u"200 <html>", support_failure::unavailable, u"the answer is not JSON"},
        {u"200 {\"ticketId\": \"\"}", support_failure::unavailable,
         u"no ticket number in the answer"},
    };
    QStringList script;
    // Builds the server's script in the order of the cases, since answers are handed out one after
    // another. A 401 makes the client try again with a new token, so that case needs two lines:
    // eight cases give nine lines, and with one fewer each later case would get its neighbour's
    // answer.
    for (const Case& c : cases) {
        script << QString::fromUtf16(c.answer);
        // The second refusal of a 401 case.
        if (QString::fromUtf16(c.answer).startsWith(u"401"))
            script << QString::fromUtf16(c.answer);
    }
    serve(script);
    for (const Case& c : cases) {
        // Refilled for each case: most use one token and the 401 case uses both, so leftovers must
        // not pass into the next one.
        tokens = QStringList{u"t"_qs, u"t2"_qs};
        const Result<QString> number = wait(client().submit(ticket()));
        ASSERT_FALSE(number.has_value()) << QString::fromUtf16(c.answer).toStdString();
        EXPECT_EQ(number.error().kind, c.kind.toString())
            << QString::fromUtf16(c.answer).toStdString();
        EXPECT_EQ(number.error().message, QString::fromUtf16(c.message));
    }
}

TEST_F(SupportDeskTest, NoTokenFailsBeforeAnythingIsSentAndAClosedPortIsANetworkFailure)
{
    serve({});
    tokens = QStringList{u""_qs};
    const Result<QString> empty = wait(client().submit(ticket()));
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().kind, support_failure::signedOut.toString());
    // The server is running and would have written down a request, so an empty journal shows that
    // the client stopped before sending.
    EXPECT_TRUE(journal().empty());

    // The port number stays in m_port, so the next client connects to an address where nothing
    // listens any more.
    m_server.kill();
    m_server.waitForFinished();
    tokens = QStringList{u"t"_qs};
    const Result<QString> down = wait(client().submit(ticket()));
    ASSERT_FALSE(down.has_value());
    EXPECT_EQ(down.error().kind, support_failure::network.toString());
}

TEST_F(SupportDeskTest, AnAttachmentStreamsTheFileWithItsNamePercentEncoded)
{
    serve({u"200 {\"id\": \"att-1\"}"_qs});
    // Header values cannot carry Cyrillic letters or be relied on to keep spaces, so this name
    // makes the encoding visible: the first letter becomes its two UTF-8 bytes, %D0%BE, and a
    // space becomes %20.
    const QString path = m_folder.filePath(u"отчёт за май.txt"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("line one\nline two\n");
    file.close();
    const std::vector<SupportFile> picked = supportFilesOf({path});
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].name, u"отчёт за май.txt");
    // Nine bytes for each of the two lines, their line ends included.
    EXPECT_EQ(picked[0].size, 18);
    EXPECT_EQ(picked[0].mimeType, u"text/plain");
    tokens = QStringList{u"t"_qs};
    const Result<QString> id = wait(client().upload(picked[0]));
    ASSERT_TRUE(id.has_value()) << id.error().message.toStdString();
    EXPECT_EQ(*id, u"att-1");
    const std::vector<ValueMap> requests = journal();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value(u"path"_qs), Value(u"/v1/support/attachments"_qs));
    EXPECT_EQ(requests[0].value(u"name"_qs),
              Value(u"%D0%BE%D1%82%D1%87%D1%91%D1%82%20%D0%B7%D0%B0%20%D0%BC%D0%B0%D0%B9.txt"_qs));
    EXPECT_EQ(requests[0].value(u"type"_qs), Value(u"text/plain"_qs));
    // The body is the file's own text with nothing wrapped around it; the name and type travel in
    // the headers.
    EXPECT_EQ(requests[0].value(u"body"_qs), Value(u"line one\nline two\n"_qs));
}

TEST_F(SupportDeskTest, TheHelpScreensRequestUploadsItsFileAndGetsATicketNumber)
{
    // The answers follow the order of the requests: the upload's id first, then the ticket's
    // number. If the controller sent the ticket first, it would receive a body without a ticketId.
    serve({u"200 {\"id\": \"att-1\"}"_qs, u"200 {\"ticketId\": \"T-9\"}"_qs});
    // One token for the upload and one for the ticket, since the client asks the token source for
    // each request.
    tokens = {u"tok"_qs, u"tok"_qs};
    QFile attached(m_folder.filePath(u"report.log"_qs));
    ASSERT_TRUE(attached.open(QIODevice::WriteOnly));
    attached.write("line one\n");
    attached.close();
    auto desk = std::make_shared<SupportClient>(client());
    // Joins the controller to the real client through the desk's callbacks, so this test covers
    // the path from a picked file to the sent ticket.
    SupportController support(SupportDesk{
        .identity = [] { return SupportIdentity{.email = u"me@b.c"_qs, .signedIn = true}; },
        .offered = {},
        .context = [] { return supportContext({}); },
        .pickFiles = [path = attached.fileName()]() -> Task<std::vector<QuorlPickedFile>> {
            co_return std::vector<QuorlPickedFile>{pickedFileAt(path)};
        },
        .upload =
            [desk](QuorlPickedFile file) {
                // Hands over the function that opens the file and not its bytes, so the content is
                // read when the upload runs.
                return desk->upload({file.name, file.size, file.mimeType, file.openRead});
            },
        .submit =
            [desk](SupportTicket t) {
                return desk->submit({t.requestId, t.topic, t.message, t.attachmentIds, t.locale,
                                     t.context});
            },
        .newRequestId = [] { return newSupportRequestId(); }});
    // Two levels: the outer optional tells whether the flow has finished, and the inner one
    // whether it ended with a ticket number.
    std::optional<std::optional<QString>> ticket;
    // The lambda is kept in a named variable because its coroutine reads the captured references
    // from the lambda object while it is suspended; calling a temporary one would leave it reading
    // a destroyed object.
    auto flow = [&]() -> Task<> {
        auto attaching = support.attach();
        // The attachment must be complete before sending, since the ticket carries the id that the
        // upload returned.
        co_await std::move(attaching);
        auto sending = support.send(u"en"_qs, {}, u" Hello "_qs, u"Billing"_qs);
        ticket = co_await std::move(sending);
    };
    auto running = flow();
    QElapsedTimer waited;
    waited.start();
    // Waits on the outer optional, so a flow that ends without a number also stops the loop and
    // fails at the comparison below.
    while (!ticket && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(ticket);
    EXPECT_EQ(*ticket, u"T-9");
    const std::vector<ValueMap> seen = journal();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].value(Value(u"path"_qs)).toString(), u"/v1/support/attachments");
    EXPECT_EQ(seen[0].value(Value(u"body"_qs)).toString(), u"line one\n");
    EXPECT_EQ(seen[1].value(Value(u"auth"_qs)).toString(), u"Bearer tok");
    const Value body = *decodeJson(seen[1].value(Value(u"body"_qs)).toString());
    // The id from the first answer appears in the second request, which ties the two steps
    // together.
    EXPECT_EQ(*encodeJson(body.toMap()->value(Value(u"attachments"_qs))), u"[\"att-1\"]");
    // The message was entered as " Hello ", so the spaces around it are removed before it is sent.
    EXPECT_EQ(body.toMap()->value(Value(u"message"_qs)).toString(), u"Hello");
    EXPECT_EQ(support.sentTicketId(), u"T-9");
    // The list is emptied once the ticket is accepted, so a following message does not carry the
    // same file again.
    EXPECT_TRUE(support.attachments().empty());
}

TEST(SupportRequestId, SixteenLowerCaseHexDigitsWithLeadingZeros)
{
    const QRegularExpression hex(u"^[0-9a-f]{16}$"_qs);
    // Random draws are only likely to include an id that starts with zero, so the fixed bytes
    // below cover the leading zeros for certain.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(hex.match(newSupportRequestId()).hasMatch());
    // The source fills each byte with its index, so the eight bytes 0 to 7 become two digits each:
    // 00, 01 and on to 07. Without padding each would give a single digit.
    EXPECT_EQ(newSupportRequestId([](std::uint8_t* bytes, std::size_t size) {
                  for (std::size_t i = 0; i < size; ++i)
                      bytes[i] = std::uint8_t(i);
              }),
              u"0001020304050607");
}

TEST(SupportContext, ThreeNullsWithoutAProjectAndMembersInTheirOrder)
{
    // Only the system version is given. Unknown members stay in the text as null instead of being
    // left out, so the receiver sees the same structure each time, and the exact comparison also
    // fixes their order.
    const Value context = supportContext({.osVersion = u"Debian 12"_qs});
    const Result<QString> text = encodeJson(context);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, u"{\"user\":{\"id\":null,\"email\":null},\"workspace\":{\"id\":null,"
                     u"\"name\":null},\"plan\":null,\"project\":{\"id\":null,\"name\":null,"
                     u"\"dir\":null},\"editor\":{\"version\":null,\"build\":null},\"os\":{"
                     u"\"name\":\"linux\",\"version\":\"Debian 12\"}}");
    // Only the folder is given, and the project's name is filled from it.
    const Value named = supportContext({.projectDir = u"shop"_qs});
    EXPECT_EQ(named.toMap()->value(u"project"_qs).toMap()->value(u"name"_qs), Value(u"shop"_qs));
}

TEST(SupportBaseUrl, TheBuiltInAddressWhenTheVariableIsEmptyOrNoAddress)
{
    QProcessEnvironment empty;
    empty.insert(u"QUORL_SUPPORT_URL"_qs, u""_qs);
    EXPECT_EQ(supportBaseUrl(empty), QUrl(kBuiltInSupportUrl.toString()));
    QProcessEnvironment relative;
    // Text that is no full address falls back to the built-in one instead of giving a client that
    // cannot reach anything.
    relative.insert(u"QUORL_SUPPORT_URL"_qs, u"not an address"_qs);
    EXPECT_EQ(supportBaseUrl(relative), QUrl(kBuiltInSupportUrl.toString()));
}

} // namespace
} // namespace quorl
