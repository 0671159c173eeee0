/*
 * Drives the build calls of the HTTP client, the artifact download, the in-memory platform and the
 * pure build rules without a network. A test queues canned answers, runs a call to its end with
 * finish on the fixture's fake clock, then checks both the decoded result and the recorded
 * requests. Answers are used up in order, so they must be queued in the order of the calls. The
 * download tests share that queue and write into a temporary folder. The fake platform holds its
 * own state instead, and the rule tests need no engine.
 */
#include "platform_client/artifact_download.h"
#include "platform_client/fake/fake_platform.h"
#include "platform_client/platform_error.h"
#include "platform_client/platform_http_apis.h"
#include "platform_client_test_support.h"

#include "fs/files.h"

#include <QTemporaryDir>

namespace quorl {
namespace {

using platform_client_test::EngineTest;
using platform_client_test::finish;

// A port that answers one call at a time from a queue and records what was asked.
class QueuePort {
public:
    // Used up from the front. Tests assign the whole deque, which also drops what an earlier case
    // left over, such as the answer queued for an address that was refused before any request.
    std::deque<PlatformHttpAnswer> answers;
    // Grows by one per call, including a call that finds no answer left, because recording comes
    // before the check for an empty queue.
    std::vector<PlatformHttpCall> calls;

    // The returned function holds a pointer to this object, so the queue must outlive every client
    // built on it and must not move.
    PlatformHttpPort port()
    {
        // A coroutine lambda reads its captures from the closure, not from the coroutine frame, so
        // the closure must also live until the task has ended.
        return [this](PlatformHttpCall call) -> Task<Result<PlatformHttpAnswer>> {
            calls.push_back(call);
            // An empty queue plays a broken connection: an error of kind "http" with no status,
            // unlike a refusal, which is an answer with a status such as 404.
            if (answers.empty())
                co_return fail(u"http"_qs, u"no answer"_qs);
            // Copied out first, since pop_front destroys the element.
            PlatformHttpAnswer answer = answers.front();
            answers.pop_front();
            co_return answer;
        };
    }
};

class PlatformBuildsApiTest : public EngineTest {
protected:
    // Declared before the client, whose initializer calls queue.port(); members are also destroyed
    // in reverse order, so the client goes first.
    QueuePort queue;
    PlatformHttpApis apis{{.baseUrl = u"https://api.example.org"_qs,
                           .token = "secret-token",
                           .send = queue.port()}};

    // The value of the first header whose name matches exactly, including case. A missing header
    // gives a null string, which compares equal to an empty one, so absence itself is checked on
    // the header list instead.
    [[nodiscard]] QString header(const PlatformHttpCall& call, const QString& name) const
    {
        for (const auto& [key, value] : call.headers)
            if (key == name)
                return value;
        return {};
    }
};

TEST_F(PlatformBuildsApiTest, BuildRequestsGoToTheirPathsWithTokenAndKey)
{
    // One answer per call below, in the same order, so queue.calls[i] is the request that answer i
    // replied to. For example, the answer with task t1 belongs to the history request and
    // calls[0].
    queue.answers = {{200, R"({"items": [{"taskId": "t1", "status": "succeeded", "revision": 3.9}]})"},
                     {201, R"({"taskId": "t2", "status": "queued"})"},
                     {200, R"({"taskId": "t2", "status": "running"})"},
                     {201, R"({"projectId": "p9", "slug": "acme-shop-2", "name": "Acme"})"}};
    const auto history = finish(*clock, apis.buildHistory(u"p1"_qs));
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ(history->front().revision, 3) << "the fraction is cut off";
    const auto started = finish(*clock, apis.enqueue({.projectId = u"p1"_qs,
                                                      .revisionId = u"r7"_qs,
                                                      .configurationName = u"android"_qs,
                                                      .target = u"android"_qs,
                                                      .idempotencyKey = u"p1:r7:android:android"_qs}));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->status, u"queued"_qs);
    EXPECT_EQ(finish(*clock, apis.task(u"t2"_qs))->status, u"running"_qs);
    const auto created = finish(*clock, apis.create(u"o1"_qs, u"Acme"_qs, u"acme-shop-2"_qs));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->projectId, u"p9"_qs);

    ASSERT_EQ(queue.calls.size(), 4u);
    EXPECT_EQ(queue.calls[0].url.path(), u"/api/v1/projects/p1/builds"_qs);
    EXPECT_EQ(queue.calls[1].method, u"POST"_qs);
    EXPECT_EQ(queue.calls[1].url.path(), u"/api/v1/quorl/builds"_qs);
    // The key travels as a header and arrives unchanged, colons included.
    EXPECT_EQ(header(queue.calls[1], u"Idempotency-Key"_qs), u"p1:r7:android:android"_qs);
    // Compared as raw text without a space after the colon, so this also fixes the compact form of
    // the JSON that the client writes.
    EXPECT_TRUE(queue.calls[1].body.contains(R"("revisionId":"r7")")) << queue.calls[1].body.constData();
    EXPECT_EQ(queue.calls[2].url.path(), u"/api/v1/quorl/builds/t2"_qs);
    EXPECT_EQ(queue.calls[3].url.path(), u"/api/v1/organizations/o1/projects"_qs);
    // The caller of create passes neither a region nor a tier; the client adds both to the body
    // itself.
    EXPECT_TRUE(queue.calls[3].body.contains(R"("region":"ru-central1")"));
    EXPECT_TRUE(queue.calls[3].body.contains(R"("tier":"free")"));
    for (const PlatformHttpCall& call : queue.calls)
        EXPECT_EQ(header(call, u"Authorization"_qs), u"Bearer secret-token"_qs);
}

TEST_F(PlatformBuildsApiTest, BadAnswersFailWithTheirKinds)
{
    struct Case {
        const char* name;
        PlatformHttpAnswer answer;
        const char* kind;
        // 0 marks a case where no refusal is expected, so the loop below does not read a status or
        // code back from the error.
        int status;
        // None when the body carries no code, be it plain text such as "oops" or an object without
        // fields.
        std::optional<QString> code;
    };
    // A status outside success gives an API error whatever the body holds, while a 200 with an
    // unusable body gives a format error. One bad element, or one key of the wrong kind such as a
    // number in logsRef, fails the whole list instead of being skipped.
    const std::vector<Case> cases = {
        {"server error", {500, "oops"}, kPlatformApiErrorKind, 500, std::nullopt},
        {"signed out", {401, R"({"code": "unauthorized"})"}, kPlatformApiErrorKind, 401, u"unauthorized"_qs},
        {"subscription", {403, R"({"code": "subscription_required"})"}, kPlatformApiErrorKind, 403,
         u"subscription_required"_qs},
        {"problem without fields", {404, "{}"}, kPlatformApiErrorKind, 404, std::nullopt},
        {"not json", {200, "<html>"}, kPlatformFormatErrorKind, 0, std::nullopt},
        {"element not an object", {200, R"({"items": [1]})"}, kPlatformFormatErrorKind, 0, std::nullopt},
        {"checked key of another kind", {200, R"({"items": [{"taskId": "t", "logsRef": 5}]})"},
         kPlatformFormatErrorKind, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        queue.answers = {c.answer};
        const auto history = finish(*clock, apis.buildHistory(u"p1"_qs));
        ASSERT_FALSE(history) << c.name;
        EXPECT_EQ(history.error().kind, QLatin1StringView(c.kind)) << c.name;
        if (c.status != 0) {
            const auto refusal = PlatformApiException::from(history.error());
            ASSERT_TRUE(refusal) << c.name;
            EXPECT_EQ(refusal->status, c.status) << c.name;
            EXPECT_EQ(refusal->code, c.code) << c.name;
        }
    }
}

class ArtifactDownloadTest : public PlatformBuildsApiTest {
protected:
    QTemporaryDir dir;
    // The same path for the whole test, so a test can place a file there first and see what a
    // download does to it.
    QString target() const { return dir.filePath(u"shop.rev3.apk"_qs); }
};

TEST_F(ArtifactDownloadTest, SavesTheWholeArtifactWithoutTheToken)
{
    queue.answers = {{200, QByteArray(1000, 'a')}};
    std::vector<qint64> progress;
    const auto saved = finish(*clock, downloadArtifact(queue.port(), u"https://storage.example.net/a/1"_qs,
                                                       target(), [&](qint64 received, auto) {
                                                           // Keeps just the received count. The last report
                                                           // must equal the full 1000 bytes; how many reports
                                                           // come before it is left open.
                                                           progress.push_back(received);
                                                       }));
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    EXPECT_EQ(readFileBytes(target()).value(), QByteArray(1000, 'a'));
    EXPECT_EQ(progress.back(), 1000);
    ASSERT_EQ(queue.calls.size(), 1u);
    // The port is handed to the download directly, without the client that holds the token, and
    // the download must not add headers of its own.
    EXPECT_TRUE(queue.calls[0].headers.isEmpty()) << "no token goes to a storage address";
}

TEST_F(ArtifactDownloadTest, AFailedDownloadLeavesTheEarlierFileWhole)
{
    // Stands at the target before any case runs. Each failure must leave these bytes in place, so
    // a download may not open or truncate the target before it has succeeded.
    ASSERT_TRUE(writeFileAtomically(target(), "earlier"));
    struct Case {
        const char* name;
        QString url;
        // Empty means the connection breaks, see QueuePort.
        std::deque<PlatformHttpAnswer> answers;
        const char* kind;
    };
    // The cases with a refused address still queue a 200 answer: if the address were fetched after
    // all, the download would succeed and the test would notice. The host 127.example.net is an
    // ordinary DNS name that merely starts like a loopback address, so comparing the beginning of
    // the host is not enough.
    const std::vector<Case> cases = {
        {"404", u"https://storage.example.net/a"_qs, {{404, ""}}, kPlatformApiErrorKind},
        {"cut off in transit", u"https://storage.example.net/a"_qs, {}, "http"},
        {"plain http elsewhere", u"http://storage.example.net/a"_qs, {{200, "x"}}, "platform.artifact_url"},
        {"http on a name that looks loopback", u"http://127.example.net/a"_qs, {{200, "x"}},
         "platform.artifact_url"},
        {"another scheme", u"file:///etc/passwd"_qs, {{200, "x"}}, "platform.artifact_url"},
    };
    for (const Case& c : cases) {
        queue.answers = c.answers;
        // The empty progress function must be accepted; callers need not follow the progress.
        const auto saved = finish(*clock, downloadArtifact(queue.port(), c.url, target(), {}));
        ASSERT_FALSE(saved) << c.name;
        EXPECT_EQ(saved.error().kind, QLatin1StringView(c.kind)) << c.name;
        EXPECT_EQ(readFileBytes(target()).value(), QByteArray("earlier")) << c.name;
    }
    // Runs a 404 once more to read the refusal back from the error: its detail names the download,
    // as the answer's body is empty.
    queue.answers = {{404, ""}};
    const auto missing =
        finish(*clock, downloadArtifact(queue.port(), u"https://s.example.net/a"_qs, target(), {}));
    ASSERT_FALSE(missing);
    const auto refusal = PlatformApiException::from(missing.error());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->detail, u"artifact download"_qs);
    // The counterpart of the refused http cases above: plain http is accepted for a literal
    // loopback address, with any port and path not standing in the way here.
    EXPECT_TRUE(isFetchableArtifactUrl(QUrl(u"http://127.0.0.1:8123/artifacts/t1"_qs)));
}

TEST_F(EngineTest, FakeBuildsAdvanceToSucceededAndKeepOneTaskPerKey)
{
    FakePlatform platform;
    platform.addProject({.projectId = u"p1"_qs, .orgId = u"o1"_qs, .slug = u"acme-shop"_qs, .name = u"Acme"_qs});
    const RevisionSummary revision = platform.addRevision(u"p1"_qs, {{u"index.quorl"_qs, "page"}});
    platform.setArtifact(u"p1"_qs, "artifact bytes");
    const BuildRequest request{.projectId = u"p1"_qs,
                               .revisionId = revision.revisionId,
                               .configurationName = u"android"_qs,
                               .target = u"android"_qs,
                               .idempotencyKey = u"p1:k"_qs};
    const auto first = finish(*clock, platform.enqueue(request));
    // The same request again, as after a lost answer: the key finds the existing task, so no
    // second build starts.
    const auto again = finish(*clock, platform.enqueue(request));
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->taskId, again->taskId) << "one key, one build";
    // The request names the revision by its id alone; the platform looks up the number.
    EXPECT_EQ(first->revision, revision.revision);
    // Reading a task is what moves the fake build on: the first read gives running, the second
    // succeeded. An extra read between these lines would shift the states.
    EXPECT_EQ(finish(*clock, platform.task(first->taskId))->status, u"running"_qs);
    const auto done = finish(*clock, platform.task(first->taskId));
    EXPECT_EQ(done->status, u"succeeded"_qs);
    ASSERT_TRUE(done->artifactRef);
    EXPECT_EQ(platform.artifactOf(first->taskId), QByteArray("artifact bytes"));
    // Two enqueue calls with one key leave one entry in the history.
    EXPECT_EQ(finish(*clock, platform.buildHistory(u"p1"_qs))->size(), 1u);

    // This slug already belongs to p1, added at the start, so the creation is refused with 409
    // although the organization and name would do.
    const auto taken = finish(*clock, platform.create(u"o1"_qs, u"Acme"_qs, u"acme-shop"_qs));
    ASSERT_FALSE(taken);
    EXPECT_EQ(PlatformApiException::from(taken.error())->status, 409);
    EXPECT_TRUE(finish(*clock, platform.create(u"o1"_qs, u"Acme"_qs, u"acme-shop-2"_qs)));
    // p1 and the project just created; the refused creation left nothing behind.
    EXPECT_EQ(platform.projectsOf(u"o1"_qs).size(), 2u);
}

} // namespace
} // namespace quorl

#include "platform_client/build_rules.h"

namespace quorl {
namespace {

TEST(BuildRules, AccessFollowsTheRefusal)
{
    // Packs the refusal into a general Error, the same form in which the client's callers receive
    // it, so the rule has to unpack it again.
    const auto refusedWith = [](int status, std::optional<QString> code) {
        return PlatformApiException{.status = status, .code = std::move(code)}.toError();
    };
    struct Case {
        Error failure;
        BuildsAccess expected;
    };
    // The status alone does not decide. A 403 means a reached limit with one code, forbidden
    // without a code, and no change from ok with a code the rule does not know. Server errors and
    // broken connections say nothing about access, so they leave it at ok too.
    const std::vector<Case> cases = {
        {refusedWith(402, u"subscription_required"_qs), BuildsAccess::subscriptionRequired},
        {refusedWith(403, u"publication_limit_reached"_qs), BuildsAccess::publicationLimitReached},
        {refusedWith(401, std::nullopt), BuildsAccess::signedOut},
        {refusedWith(403, std::nullopt), BuildsAccess::forbidden},
        {refusedWith(403, u"other"_qs), BuildsAccess::ok},
        {refusedWith(500, std::nullopt), BuildsAccess::ok},
        {fail(u"http"_qs, u"no answer"_qs).value(), BuildsAccess::ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildsAccessAfter(c.failure, BuildsAccess::ok), c.expected) << c.failure.message.toStdString();
}

TEST(BuildRules, KeysAndFileNames)
{
    // The last argument tells repeated builds of one revision apart: 0 adds nothing, 2 adds "#2".
    // The same inputs give the same key, which is what lets a repeated request find its task.
    EXPECT_EQ(buildIdempotencyKey(u"p1"_qs, u"r7"_qs, u"android"_qs, u"android"_qs, 0),
              u"p1:r7:android:android"_qs);
    EXPECT_EQ(buildIdempotencyKey(u"p1"_qs, u"r7"_qs, u"android"_qs, u"android"_qs, 2),
              u"p1:r7:android:android#2"_qs);
    EXPECT_EQ(buildIdempotencyKey(u"p1"_qs, u"r7"_qs, u"app"_qs, u"app_content"_qs, 0),
              u"p1:r7:app:app_content"_qs);
    // An extension that is passed in wins, so "aab" replaces the default "apk" for android.
    // Without one the target decides: linux gives "zip", and web gives no extension at all.
    EXPECT_EQ(artifactFileNameFor(u"shop"_qs, 12, {}, u"android"_qs), u"shop.rev12.apk"_qs);
    EXPECT_EQ(artifactFileNameFor(u"shop"_qs, 12, u"aab"_qs, u"android"_qs), u"shop.rev12.aab"_qs);
    // Without a slug the name starts with "artifact", and without a revision the ".rev" part is
    // left out.
    EXPECT_EQ(artifactFileNameFor({}, std::nullopt, {}, u"linux"_qs), u"artifact.zip"_qs);
    EXPECT_EQ(artifactFileNameFor(u"shop"_qs, 3, {}, u"web"_qs), u"shop.rev3"_qs);
}

} // namespace
} // namespace quorl
