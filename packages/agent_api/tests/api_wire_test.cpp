/*
 * Checks the path of an API exchange: building the request body, splitting the streamed bytes into
 * payloads, decoding payloads into events, and deciding what follows an error. Further tests cover
 * which host a cancel request goes to and which identity headers describe the project. Most checks
 * compare whole encoded strings, so key order and event order count as part of the result. Only
 * the parser keeps state between calls, which is why the tests create a new one for each stream.
 */
#include "agent_api/api_sse_parser.h"
#include "agent_api/api_wire.h"
#include "agent_api/tests/api_event_text.h"

#include "base/json.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorl {
namespace {

QString compact(const Value& value)
{
    return encodeJson(value).value_or(QString());
}

// ---- SSE

QStringList feedAll(ApiSseParser& parser, const QList<QByteArray>& pieces)
{
    // Gathers payloads across calls in arrival order. A failed piece is reported and adds nothing,
    // and the loop goes on to the next one.
    QStringList payloads;
    for (const QByteArray& piece : pieces) {
        const Result<QStringList> done = parser.addBytes(piece);
        EXPECT_TRUE(done) << piece.toStdString();
        if (done)
            payloads += *done;
    }
    return payloads;
}

TEST(ApiSseParser, PayloadsSurviveAnyCutOfTheBytes)
{
    // A blank line ends an event. Two data lines in one event are joined by a newline, with or
    // without a space after the colon, and both line endings work. Comments, other fields and
    // extra blank lines yield nothing, and the last line has no blank line after it, so it stays
    // out of the result.
    const QByteArray stream = "data: {\"a\":\"\xc3\xa9\xe2\x82\xac\"}\n\n"
                              ": comment\r\n"
                              "event: x\r\nid: 7\r\nretry: 10\r\n"
                              "data:one\r\ndata: two\r\n\r\n"
                              "\n\n"
                              "data: [DONE]\n\n"
                              "data: left over";
    const QStringList expected = {u"{\"a\":\"é€\"}"_qs, u"one\ntwo"_qs, u"[DONE]"_qs};
    // Whole, byte by byte, and cut at every position (inside "data:", inside a character).
    ApiSseParser whole;
    EXPECT_EQ(feedAll(whole, {stream}), expected);
    ApiSseParser bytes;
    QList<QByteArray> single;
    for (char c : stream)
        single.push_back(QByteArray(1, c));
    EXPECT_EQ(feedAll(bytes, single), expected);
    // Cuts run from 1 to size - 1, so both pieces hold at least one byte. Some cuts fall inside
    // the two bytes of é or the three of €, so decoding has to wait for the rest of the character.
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        ApiSseParser parser;
        EXPECT_EQ(feedAll(parser, {stream.left(cut), stream.mid(cut)}), expected) << cut;
    }
}

TEST(ApiSseParser, APieceEndingInsideALineCompletesNothing)
{
    ApiSseParser parser;
    EXPECT_EQ(*parser.addBytes("data: {\"x\":1}"), QStringList());
    // The first newline only ends the data line; the second makes the blank line that completes
    // the event.
    EXPECT_EQ(*parser.addBytes("\n"), QStringList());
    EXPECT_EQ(*parser.addBytes("\n"), QStringList{u"{\"x\":1}"_qs});
}

TEST(ApiSseParser, MalformedUtf8AndEndlessLinesAreErrors)
{
    ApiSseParser parser;
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so this is an error rather than a character
    // still waiting for more bytes.
    const Result<QStringList> bad = parser.addBytes("data: \xff\xfe\n\n");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, u"api.sse");

    // With a limit of 64, a finished line of 60 bytes passes. The 65 bytes after it fail without
    // any newline, so an unending line is stopped before it can fill memory.
    ApiSseParser bounded(64);
    EXPECT_TRUE(bounded.addBytes(QByteArray(QByteArray(60, 'a') + "\n")));
    const Result<QStringList> endless = bounded.addBytes(QByteArray(65, 'b'));
    ASSERT_FALSE(endless);
    EXPECT_TRUE(endless.error().message.contains(u"longer than 64"));
}

// ---- Payloads

struct PayloadCase {
    const char* name;
    const char* payload;
    const char* events;
};

class ApiPayloadTest : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(ApiPayloadTest, DecodesIntoEventsInOrder)
{
    EXPECT_EQ(describe(decodeApiPayload(QString::fromUtf8(GetParam().payload))),
              QString::fromUtf8(GetParam().events));
}

// Within one payload the order is reasoning, content, tools, finish, usage, whatever the order of
// the JSON keys. Empty reasoning still makes an event, empty content does not, and credits replace
// usage when both are present. Fractions are cut, so 7.9 prompt tokens count as 7, and absent
// counts are 0. Unusable JSON gives no events.
const PayloadCase kPayloads[] = {
    {"content", R"({"choices":[{"delta":{"content":"Hi"}}]})", "content:Hi"},
    {"empty content is no event", R"({"choices":[{"delta":{"content":""}}]})", ""},
    {"empty reasoning is an event", R"({"choices":[{"delta":{"reasoning_content":""}}]})",
     "reasoning:"},
    {"delta order then finish then usage",
     R"({"choices":[{"delta":{"tool_calls":[{"index":0}],"content":"c","reasoning_content":"r"},
        "finish_reason":"stop"}],"usage":{"prompt_tokens":10,"prompt_cache_hit_tokens":4,
        "prompt_cache_miss_tokens":6,"completion_tokens":3,
        "completion_tokens_details":{"reasoning_tokens":2}}})",
     "reasoning:r | content:c | tools:[{\"index\":0}] | finish:stop | usage:10/4/6/3/2"},
    {"credits win over usage",
     R"({"quorl":{"creditsSpent":0.5,"creditsBalance":12},"usage":{"prompt_tokens":1}})",
     "credits:0.5/12"},
    {"usage alone", R"({"choices":[],"usage":{"prompt_tokens":7.9}})", "usage:7/0/0/0/0"},
    {"not json", "garbage{", ""},
    {"not an object", "[1,2]", ""},
    {"null finish reason", R"({"choices":[{"delta":{},"finish_reason":null}]})", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, ApiPayloadTest, ::testing::ValuesIn(kPayloads),
                         [](const auto& info) {
                             // GoogleTest does not accept spaces in parameter names, so "not json"
                             // becomes not_json. Case names must still differ after this
                             // replacement, because duplicate names are rejected.
                             std::string name = info.param.name;
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// ---- Body

TEST(ApiBody, KeysInOrderForBothTransports)
{
    ApiConfig config;
    config.temperature = 0.5;
    const ValueList messages = {*decodeJson(uR"({"role":"user","content":"hi"})")};
    const ValueList tools = {*decodeJson(uR"({"type":"function","function":{"name":"t"}})")};
    // The comparison is on text, so it fixes the key order too: temperature and tools come after
    // stream_options and before thinking.
    EXPECT_EQ(compact(buildApiBody(config, messages, true, tools)),
              uR"({"model":"deepseek-v4-flash","messages":[{"role":"user","content":"hi"}],)"
              uR"("max_tokens":32768,"stream":true,"stream_options":{"include_usage":true},)"
              uR"("temperature":0.5,"tools":[{"type":"function","function":{"name":"t"}}],)"
              uR"("thinking":{"type":"enabled"},"reasoning_effort":"high"})");
    config.temperature.reset();
    // An unset temperature and an empty tool list drop their keys, while empty messages stay as
    // []. With reasoning off, thinking is sent as disabled and reasoning_effort is left out.
    EXPECT_EQ(compact(buildApiBody(config, {}, false, {})),
              uR"({"model":"deepseek-v4-flash","messages":[],"max_tokens":32768,"stream":true,)"
              uR"("stream_options":{"include_usage":true},"thinking":{"type":"disabled"}})");
    // With this transport, reasoning is requested by switching to the reasoner model, so neither
    // thinking nor reasoning_effort is sent.
    config.reasoningTransport = ReasoningTransport::model;
    config.reasonerModel = u"reasoner"_qs;
    EXPECT_EQ(compact(buildApiBody(config, {}, true, {})),
              uR"({"model":"reasoner","messages":[],"max_tokens":32768,"stream":true,)"
              uR"("stream_options":{"include_usage":true}})");
}

// ---- Errors and retries

TEST(ApiErrors, ClassificationCodeAndBalance)
{
    // The code in the body decides here; a status of 500 alone would not say that billing is the
    // cause.
    const ApiError billing = apiErrorOf(500, uR"({"code":"billing_unavailable"})"_qs, {});
    EXPECT_EQ(billing.kind, ApiErrorKind::billingUnavailable);
    const ApiError broke = apiErrorOf(402, uR"({"code":"no_money","balance":0})"_qs, {});
    EXPECT_EQ(broke.kind, ApiErrorKind::outOfBalance);
    EXPECT_EQ(broke.code, u"no_money"_qs);
    // A balance of 0 must come through as a number, not be mistaken for a missing one.
    EXPECT_EQ(broke.balance, 0.0);
    // A body that is not JSON gives no code, but its text is kept and shows up in toText(), while
    // the user's message carries only the status.
    const ApiError teapot = apiErrorOf(418, u"short and stout"_qs, {});
    EXPECT_EQ(teapot.kind, ApiErrorKind::other);
    EXPECT_FALSE(teapot.code);
    EXPECT_EQ(teapot.userMessage(), u"Запрос отклонён (418).");
    EXPECT_EQ(teapot.toText(), u"ApiException(418, ApiErrorKind.other): short and stout");
    // With empty bodies, the status alone has to decide the kind.
    EXPECT_EQ(apiErrorOf(401, {}, {}).kind, ApiErrorKind::unauthorized);
    EXPECT_EQ(apiErrorOf(429, {}, {}).kind, ApiErrorKind::rateLimited);
    EXPECT_EQ(apiErrorOf(503, {}, {}).kind, ApiErrorKind::upstream);
}

TEST(ApiErrors, RetryAfterTakesOnlyWholeSeconds)
{
    // Surrounding spaces are accepted. Signs, fractions and the date form of the header give no
    // value.
    EXPECT_EQ(parseRetryAfter(" 2 "), 2);
    EXPECT_EQ(parseRetryAfter("-1"), std::nullopt);
    EXPECT_EQ(parseRetryAfter("1.5"), std::nullopt);
    EXPECT_EQ(parseRetryAfter("Wed, 21 Oct 2026 07:28:00 GMT"), std::nullopt);
    EXPECT_EQ(parseRetryAfter(""), std::nullopt);
    EXPECT_EQ(parseRetryAfter("1000000000000"), 1000000000000);
    // A number too large for 64 bits is held at the maximum instead of wrapping or being treated
    // as absent, so it still reads as a very long wait.
    EXPECT_EQ(parseRetryAfter("99999999999999999999999"), INT64_MAX);
}

TEST(ApiErrors, PlanRetry)
{
    // Gives -1 for a plan that is not a wait, so a wrong kind of plan fails the comparison instead
    // of throwing from std::get.
    const auto waitOf = [](const RetryPlan& plan) {
        return std::holds_alternative<WaitThenRetry>(plan) ? std::get<WaitThenRetry>(plan).delayMs
                                                           : -1;
    };
    // The delay doubles with each attempt, counted from 0: 400, 800, then 1600 ms. Attempt 3 gives
    // up.
    EXPECT_EQ(waitOf(planRetry(0, false, {}, false, {}, 503)), 400);
    EXPECT_EQ(waitOf(planRetry(1, false, {}, false, {}, 503)), 800);
    EXPECT_EQ(waitOf(planRetry(2, false, {}, false, {}, 429)), 1600);
    EXPECT_TRUE(std::holds_alternative<SurfaceError>(planRetry(3, false, {}, false, {}, 503)));
    // A wait named by the server replaces the computed delay and is turned from seconds into
    // milliseconds, so 2 becomes 2000. 30 seconds is still waited out, while 45 surfaces the error
    // at once.
    EXPECT_EQ(waitOf(planRetry(0, false, {}, false, 2, 429)), 2000);
    EXPECT_EQ(waitOf(planRetry(0, false, {}, false, 30, 429)), 30000);
    EXPECT_TRUE(std::holds_alternative<SurfaceError>(planRetry(0, false, {}, false, 45, 429)));
    EXPECT_TRUE(
        std::holds_alternative<SurfaceError>(planRetry(0, false, {}, false, 1000000000000, 429)));
    // The same status without this code would be retried after 400 ms, so the code takes
    // precedence over the status.
    EXPECT_TRUE(std::holds_alternative<SurfaceError>(
        planRetry(0, false, u"billing_unavailable"_qs, false, {}, 503)));
    // A 401 leads to a token refresh on attempt 0 with the first flag set and the second clear. It
    // surfaces on attempt 1 with both flags set, and also when both are clear.
    EXPECT_TRUE(
        std::holds_alternative<RefreshTokenThenRetry>(planRetry(0, true, {}, false, {}, 401)));
    EXPECT_TRUE(std::holds_alternative<SurfaceError>(planRetry(1, true, {}, true, {}, 401)));
    EXPECT_TRUE(std::holds_alternative<SurfaceError>(planRetry(0, false, {}, false, {}, 401)));
    EXPECT_TRUE(std::holds_alternative<SurfaceError>(planRetry(0, true, {}, false, {}, 400)));
}

TEST(ApiCancelHost, OnlyTheConfiguredProxyOrAHostUnderItGetsTheToken)
{
    struct Case {
        const char16_t* base;
        std::optional<QString> reported;
        const char16_t* chosen;
        bool refused;
    };
    // An absent or empty host uses the configured base and is not a refusal. A host under the base
    // must follow a dot, so one that merely ends in the same letters is refused, as are a path or
    // a user part. Case is folded and a port is kept. With an http base even the same host is
    // refused, and each refusal falls back to the base.
    const Case cases[] = {
        {u"https://ai.quorl.app", std::nullopt, u"https://ai.quorl.app", false},
        {u"https://ai.quorl.app", u""_qs, u"https://ai.quorl.app", false},
        {u"https://ai.quorl.app", u"ai.quorl.app"_qs, u"https://ai.quorl.app", false},
        {u"https://ai.quorl.app", u"eu-1.AI.quorl.app"_qs, u"https://eu-1.ai.quorl.app", false},
        {u"https://ai.quorl.app", u"eu-1.ai.quorl.app:8443"_qs, u"https://eu-1.ai.quorl.app:8443",
         false},
        {u"https://ai.quorl.app", u"evil.example"_qs, u"https://ai.quorl.app", true},
        {u"https://ai.quorl.app", u"evilai.quorl.app"_qs, u"https://ai.quorl.app", true},
        {u"https://ai.quorl.app", u"ai.quorl.app.evil.example"_qs, u"https://ai.quorl.app", true},
        {u"https://ai.quorl.app", u"evil.example/ai.quorl.app"_qs, u"https://ai.quorl.app", true},
        {u"https://ai.quorl.app", u"user@ai.quorl.app"_qs, u"https://ai.quorl.app", true},
        {u"http://ai.quorl.app", u"ai.quorl.app"_qs, u"http://ai.quorl.app", true},
    };
    for (const Case& c : cases) {
        ApiConfig config;
        config.baseUrl = QString::fromUtf16(c.base);
        const ApiCancelTarget target = chooseCancelBase(config, c.reported);
        EXPECT_EQ(target.base, QString::fromUtf16(c.chosen))
            << c.reported.value_or(u"-"_qs).toStdString();
        EXPECT_EQ(bool(target.refusedHost), c.refused)
            << c.reported.value_or(u"-"_qs).toStdString();
    }
}

// ---- Project identity

TEST(ProjectIdentityTest, ReadsTheRemoteOrFallsBackToTheFolderName)
{
    QTemporaryDir root;
    const QString folder = root.path() + u"/My Project"_qs;
    QDir().mkpath(folder);
    // A folder without project.json gives the empty identity, without even the folder name.
    EXPECT_EQ(ProjectIdentity::read(folder), ProjectIdentity());
    EXPECT_EQ(ProjectIdentity::read(std::nullopt), ProjectIdentity());
    const auto write = [&](const QByteArray& bytes) {
        QFile file(folder + u"/project.json"_qs);
        // Truncation matters because the file is rewritten several times, and remains of a longer
        // earlier text would corrupt the JSON.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // The id is trimmed, the empty slug counts as absent, and the numeric name is ignored in
    // favour of the folder name.
    write(R"({"remote": {"projectId": " p1 ", "slug": "", "name": 3}})");
    // The trailing slash must not turn the folder name into an empty string.
    ProjectIdentity identity = ProjectIdentity::read(folder + u'/');
    EXPECT_EQ(identity.id, u"p1"_qs);
    EXPECT_EQ(identity.name, u"My Project"_qs);
    EXPECT_FALSE(identity.slug);
    EXPECT_EQ(identity.dir, u"My Project"_qs);
    // Unlike a missing file, a broken one still gives the folder name, only without an id.
    write("{broken");
    identity = ProjectIdentity::read(folder);
    EXPECT_FALSE(identity.id);
    EXPECT_EQ(identity.name, u"My Project"_qs);

    write(R"({"remote": {"name": "Café & co/1"}})");
    const auto headers = ProjectIdentity::read(folder).headers();
    // Without an id or slug only the name and folder headers remain, so absent values are left out
    // rather than sent empty.
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[0].first, "x-quorl-project-name");
    // Values are encoded as UTF-8 bytes: é becomes %C3%A9, a space %20, & %26 and / %2F, which
    // keeps the header plain ASCII.
    EXPECT_EQ(headers[0].second, "Caf%C3%A9%20%26%20co%2F1");
    EXPECT_EQ(headers[1].second, "My%20Project");
}

} // namespace
} // namespace quorl
