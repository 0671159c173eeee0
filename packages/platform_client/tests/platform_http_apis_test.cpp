/*
 * Checks which requests the HTTP client sends and how it turns the replies into results or errors.
 * The port looks answers up by path and query instead of taking them in order, so a test fills the
 * table first and may then call in any sequence. The recorded calls show the method, host, headers
 * and body of what went out. The push test follows a whole upload from negotiation through storage
 * to commit, including its retry. The limit on the size of a snapshot declaration is tested as a
 * plain function, without client or engine.
 */
#include "platform_client/platform_http_apis.h"

#include "platform_client/fake/fake_platform.h"
#include "platform_client/platform_error.h"
#include "platform_client_test_support.h"

namespace quorl {
namespace {

using platform_client_test::EngineTest;
using platform_client_test::finish;

// A port that answers from a table of paths and records what was asked.
class TablePort {
public:
    // Keyed by path, plus "?" and the query if there is one. Host and method are not part of the
    // key, so an upload to a storage host is answered from the same table. An answer stays in
    // place after use, so a repeated request gets it again.
    QHash<QString, PlatformHttpAnswer> answers;
    std::vector<PlatformHttpCall> calls;

    // The returned function points back to this object, which must therefore outlive the client
    // and stay where it is.
    PlatformHttpPort port()
    {
        return [this](PlatformHttpCall call) -> Task<Result<PlatformHttpAnswer>> {
            calls.push_back(call);
            // path() returns the decoded form, so an escaped slash looks like a real one in the
            // key.
            const QString key = call.url.path() + (call.url.hasQuery() ? u'?' + call.url.query() : QString());
            // An unknown path is a proper refusal by the server, not a broken connection. Tests
            // rely on this where they leave a path out on purpose.
            if (!answers.contains(key))
                co_return PlatformHttpAnswer{404, R"({"code": "not_found"})"};
            co_return answers.value(key);
        };
    }
};

class PlatformHttpApisTest : public EngineTest {
protected:
    TablePort table;
    // The base ends in a slash here and has none in other tests; the paths sent must have a single
    // leading slash either way.
    PlatformHttpApis apis{{.baseUrl = u"https://api.example.org/"_qs,
                           .token = "secret-token",
                           .send = table.port()}};
};

TEST_F(PlatformHttpApisTest, ReadsTheDocumentedPathsWithTheBearerToken)
{
    // Organizations come as a bare array, while snapshots are wrapped in an object with "items";
    // both shapes are read here.
    table.answers[u"/api/v1/organizations"_qs] = {200, R"([{"orgId": "o1", "name": "Studio"}])"};
    table.answers[u"/api/v1/organizations/o1/projects"_qs] = {200, ""};
    // The limit is part of the key, so a request without "?limit=50" would get the 404 and fail
    // the test.
    table.answers[u"/api/v1/projects/p1/snapshots?limit=50"_qs] = {200, R"({"items": []})"};
    const auto orgs = finish(*clock, apis.list());
    ASSERT_TRUE(orgs);
    EXPECT_EQ(orgs->front().name, u"Studio"_qs);
    EXPECT_TRUE(finish(*clock, apis.listInOrg(u"o1"_qs))->empty()) << "an empty body is no project";
    EXPECT_TRUE(finish(*clock, apis.history(u"p1"_qs))->empty());

    ASSERT_EQ(table.calls.size(), 3u);
    for (const PlatformHttpCall& call : table.calls) {
        EXPECT_EQ(call.method, u"GET"_qs);
        EXPECT_EQ(call.url.host(), u"api.example.org"_qs);
        EXPECT_TRUE(call.headers.contains({u"Authorization"_qs, u"Bearer secret-token"_qs}));
    }
}

TEST_F(PlatformHttpApisTest, NoCurrentRevisionIsNoneAndOtherRefusalsAreErrors)
{
    // The table has no entry for p1, so the answer is 404. The client reads this as success with
    // an empty optional: a project that has no revision yet is not an error.
    const auto none = finish(*clock, apis.current(u"p1"_qs));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    // The body has neither code nor title, so the detail becomes the message of the error.
    table.answers[u"/api/v1/projects/p2/snapshots/current"_qs] = {403, R"({"detail": "not yours"})"};
    const auto refused = finish(*clock, apis.current(u"p2"_qs));
    ASSERT_FALSE(refused);
    const auto refusal = PlatformApiException::from(refused.error());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->status, 403);
    EXPECT_EQ(refused.error().message, u"not yours"_qs);

    // Cut off in the middle of a key. A 200 that cannot be parsed must be an error; taken as "no
    // revision", it would make a damaged answer look like an empty project.
    table.answers[u"/api/v1/projects/p3/snapshots/current"_qs] = {200, R"({"revisionId": "r", "fil)"};
    const auto cut = finish(*clock, apis.current(u"p3"_qs));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().kind, QLatin1StringView(kPlatformFormatErrorKind));
}

TEST_F(PlatformHttpApisTest, IdentifiersAreEscapedAndTheTokenStaysOnItsServer)
{
    (void)finish(*clock, apis.getRevision(u"p1"_qs, u"../../x"_qs));
    ASSERT_EQ(table.calls.size(), 1u);
    // Each slash of the identifier is sent as %2F, so it stays one segment and cannot climb out of
    // the project's path. The check needs the encoded form, because decoding would turn %2F back
    // into slashes.
    EXPECT_EQ(table.calls[0].url.path(QUrl::FullyEncoded), u"/api/v1/projects/p1/snapshots/..%2F..%2Fx"_qs);

    const PlatformHttpCall elsewhere = PlatformHttpApis({.baseUrl = u"https://api.example.org"_qs,
                                                         .token = "t",
                                                         .send = table.port()})
                                           .callFor(u"GET"_qs, u"@evil.example/x"_qs, 0);
    for (const auto& header : elsewhere.headers)
        EXPECT_NE(header.first, u"Authorization"_qs) << elsewhere.url.toString().toStdString();
}

TEST_F(PlatformHttpApisTest, BlobReadsPassTheirByteLimitToTheClient)
{
    table.answers[u"/api/v1/projects/p1/blobs/abc"_qs] = {200, "bytes"};
    EXPECT_EQ(finish(*clock, apis.read(u"p1"_qs, u"abc"_qs, 99)).value(), QByteArray("bytes"));
    // The port does not enforce the limit; what counts is that 99 reaches the call, where the real
    // transport can apply it.
    EXPECT_EQ(table.calls.back().maxBodyBytes, 99);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// One entry per length. Path, digest and size are plain ASCII, so a path of n characters adds n
// bytes, and everything else in an entry has a fixed length.
std::vector<SnapshotFile> entriesWithPathBytes(std::initializer_list<int> pathLengths)
{
    std::vector<SnapshotFile> entries;
    for (int length : pathLengths)
        entries.push_back({QString(length, u'p'), QString(64, u'a'), 1});
    return entries;
}

TEST(SnapshotDeclaration, IsRefusedOnlyPastFourMebibytesWithTheNumberOfAllFiles)
{
    EXPECT_FALSE(refuseIfDeclarationTooLarge(std::vector<SnapshotFile>(
        100, SnapshotFile{QString(40, u'p'), QString(64, u'a'), 1})));
    // 2 + (path + 100) reaches 4,194,304 exactly with one path of 4,194,202 bytes.
    EXPECT_FALSE(refuseIfDeclarationTooLarge(entriesWithPathBytes({4'194'202})));
    // The first path alone gives 2 + 4,194,203 + 100 = 4,194,305, one byte past the limit. The
    // second entry must still be counted, since the message names 2 files.
    const std::optional<Error> refused = refuseIfDeclarationTooLarge(entriesWithPathBytes({4'194'203, 1}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, QLatin1StringView(kSnapshotTooLargeKind));
    EXPECT_TRUE(refused->message.contains(u"в проекте 2 файлов"_qs)) << refused->message.toStdString();
    EXPECT_TRUE(refused->message.contains(u"4 МиБ"_qs));
}

TEST_F(PlatformHttpApisTest, APushNegotiatesUploadsWithoutTheTokenAndCommitsOnceMoreWhenIncomplete)
{
    // Asks for two digests: that of "A", which the project has, and "other", which no file of it
    // has and which therefore cannot be uploaded.
    table.answers[u"/api/v1/projects/p1/snapshots:negotiate"_qs] = {
        200, R"({"revisionId": "r9", "upload": [{"sha256": ")" + sha256Hex("A").toLatin1() +
                 R"(", "uploadUrl": "https://storage.example/put/a"}, {"sha256": "other", "uploadUrl": "https://storage.example/x"}]})"};
    table.answers[u"/put/a"_qs] = {200, ""};
    // Stays in the table, so the retry is refused in the same way.
    table.answers[u"/api/v1/projects/p1/snapshots/r9:commit"_qs] = {
        409, R"({"code": "incomplete_snapshot"})"};
    // Two paths with the same bytes share one digest. The readers can be called again, which a
    // second round of the push needs.
    std::vector<SyncFile> files{{u"a.quorl"_qs, [] { return Result<QByteArray>(QByteArray("A")); }},
                                {u"b.quorl"_qs, [] { return Result<QByteArray>(QByteArray("A")); }}};
    const auto failed = finish(*clock, apis.push(u"p1"_qs, files));
    ASSERT_FALSE(failed);
    EXPECT_EQ(PlatformApiException::from(failed.error())->code, u"incomplete_snapshot"_qs);
    QStringList asked;
    for (const PlatformHttpCall& call : table.calls)
        asked << call.method + u' ' + call.url.host() + call.url.path();
    // The retry starts over with the negotiation instead of repeating just the commit, so the
    // server can ask again for what it lacks. After the second 409 the push gives up and returns
    // that refusal.
    EXPECT_EQ(asked, (QStringList{u"POST api.example.org/api/v1/projects/p1/snapshots:negotiate"_qs,
                                  u"PUT storage.example/put/a"_qs,
                                  u"POST api.example.org/api/v1/projects/p1/snapshots/r9:commit"_qs,
                                  u"POST api.example.org/api/v1/projects/p1/snapshots:negotiate"_qs,
                                  u"PUT storage.example/put/a"_qs,
                                  u"POST api.example.org/api/v1/projects/p1/snapshots/r9:commit"_qs}))
        << "the unknown digest is skipped; one retry";
    const PlatformHttpCall& put = table.calls[1];
    EXPECT_EQ(put.body, QByteArray("A")) << "two files of one digest go up once";
    // The upload address belongs to a storage host, which must not receive the platform's token.
    for (const auto& header : put.headers)
        EXPECT_NE(header.first, u"Authorization"_qs);

    // Starts the count afresh, so the three calls expected below are negotiation, upload and
    // commit, without a retry.
    table.calls.clear();
    table.answers[u"/api/v1/projects/p1/snapshots/r9:commit"_qs] = {
        200, R"({"revisionId": "r9", "revision": 3, "fileCount": 2})"};
    const auto pushed = finish(*clock, apis.push(u"p1"_qs, files));
    ASSERT_TRUE(pushed) << pushed.error().message.toStdString();
    EXPECT_EQ(pushed->revision, 3);
    EXPECT_EQ(table.calls.size(), 3u);
}

} // namespace
} // namespace quorl
