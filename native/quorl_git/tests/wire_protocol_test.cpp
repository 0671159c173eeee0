// The engine's wire behaviour: hello, bad lines, unknown ops, configure, cancel, shutdown.

#include "engine_fixture.h"

#include "git/testing/loopback_git_servers.h"

#include <gtest/gtest.h>

namespace quorl::git_engine::testing {
namespace {

class WireProtocolTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any test starts an engine process.
    static void SetUpTestSuite() { useTestHome(); }
};

TEST_F(WireProtocolTest, VersionPrintsTheHelloLine)
{
    ProcessResult result = runProgram({QUORL_GIT_PROGRAM, "--version"});
    ASSERT_EQ(result.exitCode, 0);
    // Only the text before the first newline is parsed. If there is no newline, find returns npos
    // and substr takes the whole output.
    Json hello = Json::parse(result.out.substr(0, result.out.find('\n')));
    EXPECT_EQ(hello["event"], "hello");
    EXPECT_EQ(hello["protocol"], 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "1.9.0" gives 0, while "0.1.1" gives npos and fails.
    EXPECT_EQ(hello["libgit2"].get<std::string>().rfind("1.", 0), 0u);
    EXPECT_TRUE(hello["features"].is_array());
    EXPECT_TRUE(hello["pid"].is_number());
}

TEST_F(WireProtocolTest, StartSaysHelloFirst)
{
    EngineProcess engine;
    EXPECT_EQ(engine.hello()["event"], "hello");
    EXPECT_EQ(engine.hello()["protocol"], 1);
}

TEST_F(WireProtocolTest, BadLinesGetClearFailuresAndTheEngineGoesOn)
{
    EngineProcess engine;
    struct Case {
        const char* name;
        std::string line;
        std::string code;
        // Whether the reply must carry a numeric id. It is false for the rows whose line holds no
        // id to send back, where the reply's id must be null.
        bool idBack;
    };
    const Case cases[] = {
        {"not json", "this is not json\n", "invalid_request", false},
        {"not an object", "[1,2]\n", "invalid_request", false},
        {"no id",
         R"({"op":"status","args":{}})"
         "\n",
         "invalid_request", false},
        {"unknown op",
         R"({"id":50,"op":"frobnicate","args":{}})"
         "\n",
         "unsupported_op", true},
        {"args not an object",
         R"({"id":51,"op":"status","repo":"/x","args":[]})"
         "\n",
         "invalid_request", true},
        {"wrong-typed argument",
         R"({"id":52,"op":"log","repo":"/tmp","args":{"limit":"ten"}})"
         "\n",
         "invalid_request", true},
    };
    // All rows go to the same engine process, so each one also shows that the bad line before it
    // did not put requests and replies out of step.
    for (const Case& c : cases) {
        engine.writeRaw(c.line);
        auto reply = engine.nextReply(std::chrono::seconds(10));
        // This has to be an ASSERT, because the lines below dereference the reply.
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ((*reply)["ok"], false) << c.name;
        EXPECT_EQ((*reply)["error"]["code"], c.code) << c.name << ": " << reply->dump();
        EXPECT_TRUE((*reply)["error"]["message"].is_string()) << c.name;
        EXPECT_TRUE((*reply)["error"]["detail"].is_object()) << c.name;
        if (c.idBack)
            EXPECT_TRUE((*reply)["id"].is_number()) << c.name;
        else
            EXPECT_TRUE((*reply)["id"].is_null()) << c.name;
    }
    EXPECT_EQ(engine.ok("ping", std::nullopt)["pong"], true);
}

TEST_F(WireProtocolTest, AHundredMegabyteLineIsRefusedWithoutBeingRead)
{
    EngineProcess engine;
    // 104,857,600 bytes without a line break. The newline added next ends the oversized line, so
    // the ping further down starts on a line of its own.
    std::string huge(100u * 1024u * 1024u, 'x');
    huge += "\n";
    engine.writeRaw(huge);
    auto reply = engine.nextReply(std::chrono::seconds(30));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["error"]["code"], "invalid_request");
    EXPECT_EQ(engine.ok("ping", std::nullopt)["pong"], true);
}

TEST_F(WireProtocolTest, ConfigureValidatesItsShape)
{
    EngineProcess engine;
    // Null is accepted for both settings, whereas a plain string for ssh is refused.
    EXPECT_TRUE(engine.ok("configure", std::nullopt, Json{{"ssh", nullptr}, {"identity", nullptr}})
                    .is_object());
    EXPECT_EQ(
        engine.failCode("configure", std::nullopt, Json{{"ssh", "ssh"}, {"identity", nullptr}}),
        "invalid_request");
    EXPECT_EQ(engine.failCode("configure", std::nullopt, Json{{"ssh", Json{{"keyPath", "/k"}}}}),
              "invalid_request");
}

TEST_F(WireProtocolTest, ShutdownRepliesAndExitsWhileARequestIsStuck)
{
    EngineProcess engine;
    git_testing::SilentServer silent;
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/stuck.git";
    // The request is sent without waiting for its reply, so it is still outstanding when shutdown
    // goes out.
    const std::int64_t stuck = engine.send("ls_remote", ".", Json{{"url", url}});
    EXPECT_TRUE(engine.ok("shutdown", std::nullopt).is_object());
    auto code = engine.waitExit(std::chrono::seconds(5));
    // An empty result means the time ran out, so it is ruled out before the exit code is read.
    ASSERT_TRUE(code) << "the engine did not exit";
    EXPECT_EQ(*code, 0);
    (void)stuck;
}

TEST_F(WireProtocolTest, ClosedInputEndsTheEngine)
{
    EngineProcess engine;
    engine.closeInput();
    // Closing the input is enough to end the process without a shutdown request. The exit code is
    // not checked here.
    EXPECT_TRUE(engine.waitExit(std::chrono::seconds(2)));
}

TEST_F(WireProtocolTest, CancelOfAnUnknownRequestSaysSo)
{
    EngineProcess engine;
    // An unknown target is still a successful reply, with cancelled set to false. Only a target of
    // the wrong type is a failure.
    EXPECT_EQ(engine.ok("cancel", std::nullopt, Json{{"target", 999}})["cancelled"], false);
    EXPECT_EQ(engine.failCode("cancel", std::nullopt, Json{{"target", "x"}}), "invalid_request");
}

} // namespace
} // namespace quorl::git_engine::testing
