/*
 * Tests how the Claude command line program is found and how its features are read from its help
 * and version texts. For the search, a fixture replaces the environment lookup and the does-it-run
 * check with in-memory functions, so the order of candidates can be tested without starting a
 * process. Other tests run small scripts from a temporary folder to cover real exit codes, start
 * errors and output streams. The resolver and the probe both keep their first answer, so each
 * search case builds a fresh resolver, while the tests of that rule ask the same object twice.
 */
#include "agent_cli/cli_binary_resolver.h"
#include "agent_cli/cli_capabilities.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace quorl {
namespace {

using testing_support::runToEnd;
using testing_support::writeScript;

class CliBinaryResolverTest : public ::testing::Test {
protected:
    // Only builds the name and creates nothing, so a test can also use it for a file that must be
    // missing.
    QString path(const QString& relative) const
    {
        return folder.path() + QLatin1Char('/') + relative;
    }

    // The returned resolver holds a callback that captures the fixture, so it must not outlive the
    // test. Resolvers built in the same test share the list of asked candidates, which is not
    // cleared between them.
    CliBinaryResolver resolverOver(std::map<QString, QString> variables,
                                   std::function<bool(const QString&)> invocable)
    {
        CliBinaryResolver::Options options;
        // The map is captured by copy because this function's parameter is gone by the time the
        // resolver reads a variable. An absent name gives nullopt, which keeps unset apart from
        // set but empty.
        options.environment = [variables](const QString& name) -> std::optional<QString> {
            auto found = variables.find(name);
            if (found == variables.end())
                return std::nullopt;
            return found->second;
        };
        // This lambda is a coroutine: its captures live in the closure, not in the coroutine
        // frame, so the closure must stay alive until the task finishes. The candidate is taken by
        // value so that the frame owns its copy.
        options.isInvocable = [this, invocable](QString candidate) -> Task<bool> {
            asked << candidate;
            co_return invocable(candidate);
        };
        return CliBinaryResolver(std::move(options));
    }

    // Declared before the scope that refers to it, so the scope is closed first on destruction.
    EngineContext engine;
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;
    // Candidates in the order the resolver asked about them, including the refused ones.
    QStringList asked;
};

TEST_F(CliBinaryResolverTest, SearchOrderAndSwitches)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("bin"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("alt"))));
    const QString onPath = writeScript(path(QStringLiteral("bin/claude")), "exit 0\n");
    const QString openOnPath = writeScript(path(QStringLiteral("alt/openclaude")), "exit 0\n");
    const QString home = path(QStringLiteral("home"));
    // The folder with claude stands before the one with openclaude. Where the predicate accepts
    // everything, the expected answer is therefore bin/claude.
    const QString searchPath =
        path(QStringLiteral("bin")) + QLatin1Char(':') + path(QStringLiteral("alt"));
    const auto all = [](const QString&) { return true; };
    const auto none = [](const QString&) { return false; };

    struct Case {
        const char* name;
        std::map<QString, QString> variables;
        std::function<bool(const QString&)> invocable;
        std::optional<QString> expected;
    };
    // A predicate that accepts a single path makes the search pass over the other candidates until
    // it asks about that one. In the openclaude case, bin/claude exists on the search path but is
    // refused, and so are the home locations, which leaves alt/openclaude as the answer.
    const Case cases[] = {
        {"only \"1\" disables the search",
         {{QStringLiteral("QUORL_FORCE_NO_AGENT"), QStringLiteral("1")},
          {QStringLiteral("PATH"), searchPath}},
         all,
         std::nullopt},
        {"\"true\" does not",
         {{QStringLiteral("QUORL_FORCE_NO_AGENT"), QStringLiteral("true")},
          {QStringLiteral("PATH"), searchPath}},
         all,
         onPath},
        {"the override comes first",
         {{QStringLiteral("CLAUDE_BIN"), QStringLiteral("/opt/x/claude")},
          {QStringLiteral("PATH"), searchPath}},
         all,
         QStringLiteral("/opt/x/claude")},
        {"an override that does not run is skipped",
         {{QStringLiteral("CLAUDE_BIN"), QStringLiteral("/missing/claude")},
          {QStringLiteral("PATH"), searchPath}},
         [](const QString& p) { return !p.startsWith(QLatin1String("/missing")); },
         onPath},
        {"the home locations follow the search path",
         {{QStringLiteral("HOME"), home}, {QStringLiteral("PATH"), path(QStringLiteral("alt"))}},
         [home](const QString& p) { return p == home + QStringLiteral("/.bun/bin/claude"); },
         home + QStringLiteral("/.bun/bin/claude")},
        {"the npm prefix in home is the last of them",
         {{QStringLiteral("HOME"), home}},
         [home](const QString& p) { return p == home + QStringLiteral("/.npm-global/bin/claude"); },
         home + QStringLiteral("/.npm-global/bin/claude")},
        {"openclaude comes last",
         {{QStringLiteral("HOME"), home}, {QStringLiteral("PATH"), searchPath}},
         [openOnPath](const QString& p) { return p == openOnPath; },
         openOnPath},
        {"nothing invocable",
         {{QStringLiteral("HOME"), home}, {QStringLiteral("PATH"), searchPath}},
         none,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // A new resolver for each row, since a kept answer from the previous row would hide the
        // effect of the new variables.
        CliBinaryResolver resolver = resolverOver(c.variables, c.invocable);
        EXPECT_EQ(runToEnd(resolver.resolve()).value(), c.expected) << c.name;
        // Holds for the rows that expect nullopt too: resolved means that the search has been
        // done, not that it found something.
        EXPECT_TRUE(resolver.resolved()) << c.name;
    }
}

TEST_F(CliBinaryResolverTest, WithoutHomeNoHomeLocationIsTried)
{
    // With an empty environment there is no override, search path or home. The list of asked names
    // must stay empty, which would catch a candidate such as /.bun/bin/claude built from an empty
    // home.
    CliBinaryResolver resolver = resolverOver({}, [](const QString&) { return false; });
    EXPECT_EQ(runToEnd(resolver.resolve()).value(), std::nullopt);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(',')).toStdString();
}

TEST_F(CliBinaryResolverTest, TheFirstAnswerStaysAbsentIncluded)
{
    // Captured by reference below, so the test can make the program appear between two calls on
    // the same resolver.
    bool installed = false;
    CliBinaryResolver resolver =
        resolverOver({{QStringLiteral("CLAUDE_BIN"), QStringLiteral("/x/claude")}},
                     [&](const QString&) { return installed; });
    EXPECT_EQ(runToEnd(resolver.resolve()).value(), std::nullopt);
    installed = true;
    EXPECT_EQ(runToEnd(resolver.resolve()).value(), std::nullopt);
    // One question for two calls: the second one returned the stored absence without checking the
    // candidate again.
    EXPECT_EQ(asked.size(), 1);

    CliBinaryResolver found =
        resolverOver({{QStringLiteral("CLAUDE_BIN"), QStringLiteral("/x/claude")}},
                     [](const QString&) { return true; });
    EXPECT_EQ(runToEnd(found.resolve()).value(), QStringLiteral("/x/claude"));
    EXPECT_EQ(runToEnd(found.resolve()).value(), QStringLiteral("/x/claude"));
    // The plain getter gives the stored result without running a task.
    EXPECT_EQ(found.path(), QStringLiteral("/x/claude"));
}

TEST_F(CliBinaryResolverTest, InvocableFollowsTheExitCodeAndTheStartError)
{
    // The last argument leaves out the execute permission. The file serves two rows: as a program
    // that may not be started, and as a parent that is not a folder in plain/claude.
    const QString plain = writeScript(path(QStringLiteral("plain")), "exit 0\n", false);
    struct Case {
        const char* name;
        QString program;
        bool expected;
    } const cases[] = {
        {"exit 0", writeScript(path(QStringLiteral("ok")), "exit 0\n"), true},
        {"\"--version\" failing with 1 still runs",
         writeScript(path(QStringLiteral("one")), "exit 1\n"), true},
        {"126", writeScript(path(QStringLiteral("e126")), "exit 126\n"), false},
        {"127", writeScript(path(QStringLiteral("e127")), "exit 127\n"), false},
        {"missing file", path(QStringLiteral("missing")), false},
        {"no permission", plain, false},
        {"not a folder", plain + QStringLiteral("/claude"), false},
        {"missing interpreter",
         [&] {
             // The execute bit is set so that the start fails because of the missing interpreter
             // and not because of the file mode, which has its own row.
             const QString p = path(QStringLiteral("badshebang"));
             QFile f(p);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("#!/nonexistent/interpreter\n");
             f.close();
             f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             return p;
         }(),
         false},
    };
    // By shell convention 126 means found but not executable and 127 means not found, so these two
    // count as a failed start. Exit code 1 comes from a program that did run, and is accepted.
    for (const Case& c : cases)
        EXPECT_EQ(runToEnd(CliBinaryResolver::runsAsProgram(c.program)).value(), c.expected)
            << c.name;
}

TEST_F(CliBinaryResolverTest, AVersionRunPastThreeSecondsIsNotInvocable)
{
    // With exec the shell is replaced by sleep, so stopping the started process stops the sleep
    // itself and leaves no child behind.
    const QString hanging = writeScript(path(QStringLiteral("hang")), "exec sleep 30\n");
    EXPECT_EQ(runToEnd(CliBinaryResolver::runsAsProgram(hanging), 10000).value(), false);
}

TEST(CliCapabilitiesTest, ReadFromHelpAndVersionTexts)
{
    struct Case {
        const char* name;
        std::optional<QString> help;
        std::optional<QString> version;
        CliCapabilities expected;
    };
    // The resume flag is not set here although the matching help text contains --resume: the
    // expected value for that case is the default one.
    CliCapabilities full;
    full.supportsAdditionalDirectories = true;
    full.supportsAllowedTools = true;
    full.supportsSettingSources = true;
    full.version = QStringLiteral("2.1.358");
    CliCapabilities continueOnly;
    continueOnly.resumeFlag = QStringLiteral("--continue");
    CliCapabilities sessionId;
    sessionId.resumeFlag = QStringLiteral("--session-id");
    sessionId.supportsAllowedTools = true;
    // The first row shows that a version is not taken over when the help is absent. In the second,
    // only 2.1.358 is kept from the longer line. In the last, --session-id wins although
    // --continue stands before it in the text, so the choice follows a fixed preference and not
    // the position.
    const Case cases[] = {
        {"no help: defaults", std::nullopt, QStringLiteral("1.2.3"), CliCapabilities{}},
        {"every flag", QStringLiteral("--add-dir --resume --allowedTools --setting-sources"),
         QStringLiteral("2.1.358 (Claude Code)\n"), full},
        {"--continue alone", QStringLiteral("-c, --continue"), std::nullopt, continueOnly},
        {"--session-id before --continue, kebab-case tools",
         QStringLiteral("--continue --session-id --allowed-tools"), QStringLiteral("no version"),
         sessionId},
    };
    for (const Case& c : cases)
        EXPECT_EQ(capabilitiesFrom(c.help, c.version), c.expected) << c.name;
}

TEST(CliCapabilityProbeTest, AHelpTimeOutGivesTheDefaultsWithoutAskingTheVersion)
{
    EngineContext engine;
    EngineContext::Scope scope{engine};
    QStringList asked;
    // Stands in for running the program. An absent text for --help plays the time-out, and the
    // version answer is there so that a wrongly asked version would show in the result as well as
    // in the list.
    CliCapabilityProbe probe([&](QString, QString argument) -> Task<std::optional<QString>> {
        asked << argument;
        if (argument == QLatin1String("--help"))
            co_return std::nullopt;
        co_return QStringLiteral("9.9.9");
    });
    EXPECT_EQ(runToEnd(probe.probe(QStringLiteral("/x"))).value(), CliCapabilities{});
    EXPECT_EQ(asked, QStringList{QStringLiteral("--help")});
}

TEST(CliCapabilityProbeTest, RunsTheRealExecutableOnceAndKeepsTheFirstAnswer)
{
    EngineContext engine;
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;
    // The script prints one flag to standard error and ends --version with code 3. The checks
    // below thus also require that both streams are read and that a non-zero exit code does not
    // discard the version text.
    const QString cli =
        writeScript(folder.path() + QStringLiteral("/cli"),
                    "case \"$1\" in\n"
                    "--help) echo 'Usage: --resume --add-dir'; echo '--setting-sources' >&2 ;;\n"
                    "--version) echo '2.1.358 (Claude Code)'; exit 3 ;;\n"
                    "esac\n");
    CliCapabilityProbe probe;
    const CliCapabilities first = runToEnd(probe.probe(cli)).value();
    EXPECT_TRUE(first.supportsAdditionalDirectories);
    EXPECT_TRUE(first.supportsSettingSources) << "standard error is read too";
    EXPECT_EQ(first.version, QStringLiteral("2.1.358"));
    // The path differs and is never run: the stored answer belongs to the probe object, not to the
    // path it was asked about.
    EXPECT_EQ(runToEnd(probe.probe(QStringLiteral("/elsewhere"))).value(), first);
}

} // namespace
} // namespace quorl
