// The agents' git tool over repositories made by the git CLI and the real engine, with the
// window's consent gate answering for the person: the answers of the eight operations, their
// argument checks, and push, pull and clone that run only after the person agrees.

#include "git_session/agent_git_tools.h"

#include "git_session_fixture.h"

#include "base/value_map.h"
#include "editor_core/project_consent_gate.h"

#include <QRegularExpression>

namespace quorl {
namespace {

using git_session_testing::GitSessionFixture;
using git_testing::runCommand;

// Calls the tools directly, without a server. `call` runs one operation to its end; a network
// operation ends there with a pending consent, and its real work waits in `gate` until `decide`.
// The callbacks read the members at each call, so a test can change them midway.
class AgentGitToolsTest : public GitSessionFixture {
protected:
    // Optional so that a test can reset it and see the answer given without a working folder;
    // `projects` serves the clone test in the same way.
    std::optional<QString> workingRoot = folder;
    std::optional<QString> projects = dir.path() + u"/projects"_qs;
    std::vector<AgentProjectConsent> shown;
    QStringList delivered;
    ProjectConsentGate gate{{
        .show =
            [this](const AgentProjectConsent& consent) {
                shown.push_back(consent);
                return true;
            },
        .lock = [](const QString&, bool) {},
        .deliver = [this](const QString& text) { delivered << text; },
    }};
    QList<GitNetworkAct> asked;
    AgentGitTools tools{{
        .engineOf = [this] { return engine; },
        .workingRoot = [this] { return workingRoot; },
        .deferNetwork =
            [this](GitNetworkAct act, QString target, std::optional<QString> destination,
                   AgentGitTools::NetworkRun run) {
                asked << act;
                // Whatever is neither push nor pull becomes a clone consent, so a further kind of
                // network act would need its own branch here.
                const ConsentAct consent = act == GitNetworkAct::push   ? ConsentAct::push
                                           : act == GitNetworkAct::pull ? ConsentAct::pull
                                                                        : ConsentAct::clone;
                return gate.ask(consent, target, std::move(run), std::nullopt, std::nullopt,
                                std::move(destination));
            },
        .projectsFolder = [this] { return projects; },
    }};

    // Decodes the JSON arguments and drives the task with the fixture's clock. If no answer comes,
    // the result is a null value, which `text` turns into "<not a map>".
    Value call(const QString& op, const char* arguments = "{}")
    {
        const Result<Value> given = decodeJsonUtf8(QByteArray(arguments));
        EXPECT_TRUE(given);
        std::optional<Value> answer;
        EXPECT_TRUE(git_session_testing::finish(
            clock, tools.call(op, *given).then([&](Value value) { answer = std::move(value); })));
        return answer.value_or(Value());
    }
    // A missing or non-text entry gives a marker starting with "<" instead of a crash, so a failed
    // comparison shows what was absent. The push test relies on that first character to tell a
    // real sha from an error answer.
    static QString text(const Value& answer, const char* key)
    {
        if (!answer.isMap())
            return u"<not a map>"_qs;
        const Value value = answer.toMap()->value(QString::fromUtf8(key));
        return value.isString() ? value.toString() : u"<" + QString::fromUtf8(key) + u" absent>";
    }
    // Comparing the encoded text also pins the order of the keys, not just their values.
    static QString json(const Value& answer)
    {
        return QString::fromUtf8(*encodeJsonUtf8(answer, JsonStyle::Compact));
    }
    // Needs an open card; without one the assertion ends the helper and nothing is decided.
    void decide(bool accepted)
    {
        const std::optional<QString> id = gate.pendingId();
        ASSERT_TRUE(id);
        run(gate.decide(*id, accepted));
    }
    std::string bare() const { return dir.path().toStdString() + "/remote.git"; }
};

// The steps build on one another: the commit made here gives the log its second entry, and the
// branches are created on top of it.
TEST_F(AgentGitToolsTest, StatusLogCommitBranchAndRemoteAnswerWithTheirMaps)
{
    makeRepository();
    write(u"page.txt"_qs, "page\n");
    write(u"README.md"_qs, "changed\n");
    // README.md is written second but listed first, so the order of the changes does not follow
    // the order of writing.
    EXPECT_EQ(json(call(u"status"_qs)),
              uR"({"branch":"main","ahead":0,"behind":0,"state":"clean","changes":[{"path":"README.md","status":"modified"},{"path":"page.txt","status":"untracked"}]})"_qs);

    // A message of blanks alone counts as missing.
    EXPECT_EQ(text(call(u"commit"_qs, R"({"message":"  "})"), "error"),
              u"a commit message is required — say what changed and why"_qs);
    EXPECT_EQ(text(call(u"commit"_qs, R"({"message":"Add","paths":[1]})"), "error"),
              u"\"paths\" must be a list of texts"_qs);
    // The message is trimmed, and only the listed path is committed: README.md must still show as
    // modified in the status below.
    const Value made = call(u"commit"_qs, R"({"message":" Add the page ","paths":["page.txt"]})");
    ASSERT_TRUE(made.isMap()) << json(made).toStdString();
    EXPECT_EQ(made.toMap()->value(u"files"_qs).toInt(), 1) << json(made).toStdString();
    EXPECT_EQ(text(made, "sha").size(), 7);
    EXPECT_EQ(git({"log", "-1", "--format=%s"}), "Add the page\n");
    EXPECT_EQ(git({"status", "--porcelain"}), " M README.md\n");
    EXPECT_EQ(runCommand({"git", "fsck", "--no-progress"}, path).exitCode, 0);

    struct Limit {
        const char* arguments;
        std::size_t commits;
    };
    // The repository has two commits. A limit of 0 still gives one, 500 gives both, and values
    // that are not whole numbers, 5.5 and the text "5", are not refused but give both.
    for (const Limit& c : {Limit{R"({"limit":0})", 1}, Limit{R"({"limit":500})", 2},
                           Limit{R"({"limit":5.5})", 2}, Limit{R"({"limit":"5"})", 2},
                           Limit{R"({"limit":1})", 1}}) {
        SCOPED_TRACE(c.arguments);
        const Value log = call(u"log"_qs, c.arguments);
        ASSERT_TRUE(log.isMap()) << json(log).toStdString();
        EXPECT_EQ(log.toMap()->value(u"commits"_qs).toList()->size(), c.commits);
    }
    // The newest commit comes first.
    const Value first = call(u"log"_qs).toMap()->value(u"commits"_qs).toList()->front();
    EXPECT_EQ(text(first, "message"), u"Add the page"_qs);
    EXPECT_EQ(text(first, "author"), u"T"_qs);
    // Dates are in UTC with three digits of milliseconds and a closing Z, whatever the time zone
    // of the machine.
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"_qs)
                    .match(text(first, "date"))
                    .hasMatch())
        << text(first, "date").toStdString();

    // When both arguments are given, `create` wins: the new branch becomes the current one and
    // `switch` is ignored.
    EXPECT_EQ(json(call(u"branch"_qs, R"({"create":"feature/a","switch":"main"})")),
              uR"({"current":"feature/a","created":true})"_qs);
    EXPECT_EQ(git({"rev-parse", "--abbrev-ref", "HEAD"}), "feature/a\n");
    EXPECT_EQ(json(call(u"branch"_qs)), uR"({"current":"feature/a","branches":["feature/a","main"]})"_qs);
    EXPECT_EQ(json(call(u"branch"_qs, R"({"switch":"main"})")),
              uR"({"current":"main","created":false})"_qs);
    EXPECT_EQ(text(call(u"branch"_qs, R"({"create":7})"), "error"), u"\"create\" must be a text"_qs);

    // Having no remote is a normal answer with an empty list, not an error.
    EXPECT_EQ(json(call(u"remote"_qs)), uR"({"remotes":[]})"_qs);
    // A local path, an `ext::` address, which makes git run a command, and an https address
    // carrying a password are all refused with the same text.
    for (const char* refused : {R"({"url":"/etc"})", R"({"url":"ext::sh -c x"})",
                                R"({"url":"https://me:pw@example.org/x.git"})"})
        EXPECT_EQ(text(call(u"remote"_qs, refused), "error"),
                  u"the remote must be an https or ssh address"_qs)
            << refused;
    EXPECT_EQ(json(call(u"remote"_qs, R"({"url":"https://example.org/a.git"})")),
              uR"({"remotes":[{"name":"origin","url":"https://example.org/a.git"}]})"_qs);
    // A second address replaces the one of `origin` instead of adding a remote. The short
    // `user@host:path` form counts as ssh.
    EXPECT_EQ(json(call(u"remote"_qs, R"({"url":"git@example.org:o/b.git"})")),
              uR"({"remotes":[{"name":"origin","url":"git@example.org:o/b.git"}]})"_qs);

    EXPECT_EQ(text(call(u"rebase"_qs), "error"), u"unknown git op: rebase"_qs);
}

// The same unknown operation that is named as unknown inside a repository answers `notARepo` here,
// so the repository is checked before the operation's name. The working folder is needed earlier
// still.
TEST_F(AgentGitToolsTest, WithoutARepositoryOrWorkingFolderTheAnswerSaysSo)
{
    EXPECT_TRUE(text(call(u"rebase"_qs), "error").startsWith(u"notARepo: "_qs))
        << text(call(u"rebase"_qs), "error").toStdString();
    workingRoot.reset();
    EXPECT_TRUE(text(call(u"status"_qs), "error").startsWith(u"The agent has no working directory"_qs));
}

TEST_F(AgentGitToolsTest, PushWaitsForThePersonAndTheBareRepositoryGainsTheCommitOnlyAfterYes)
{
    makeRepository();
    runCommand({"git", "init", "-q", "--bare", "-b", "main", bare()});
    git({"remote", "add", "origin", bare()});
    // The remote starts at "first" and `main` gets its upstream, so the push under test has a
    // destination and exactly one new commit to carry.
    git({"push", "-q", "-u", "origin", "main"});
    write(u"page.txt"_qs, "page\n");
    ASSERT_FALSE(text(call(u"commit"_qs, R"({"message":"Add the page"})"), "sha").startsWith(u'<'));

    // The call ends at once with a pending answer; the destination in its text is the address of
    // the bare repository.
    const Value pending = call(u"push"_qs);
    EXPECT_EQ(text(pending, "consent"), u"pending"_qs) << json(pending).toStdString();
    EXPECT_TRUE(text(pending, "text").contains(u" → " + QString::fromStdString(bare())));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().action, u"push"_qs);
    // One card at a time: even a different operation is refused while the push waits.
    EXPECT_EQ(text(call(u"pull"_qs), "error"),
              u"A consent card is already on screen — the person has not answered it yet."_qs);
    EXPECT_EQ(runCommand({"git", "-C", bare(), "log", "-1", "--format=%s", "main"}).out, "first\n");

    // `decide` runs the accepted push to its end, so the bare repository can be read on the next
    // lines. Success sends no message to the agent.
    decide(true);
    EXPECT_TRUE(delivered.isEmpty()) << delivered.join(u'\n').toStdString();
    EXPECT_EQ(runCommand({"git", "-C", bare(), "log", "-1", "--format=%s", "main"}).out,
              "Add the page\n");

    // A refusal is told to the agent and nothing moves.
    write(u"more.txt"_qs, "more\n");
    call(u"commit"_qs, R"({"message":"More"})");
    call(u"push"_qs);
    decide(false);
    // The accepted push delivered nothing, so the single message here belongs to the refusal.
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.front(), consentDeclinedText(ConsentAct::push, QString()));
    EXPECT_EQ(runCommand({"git", "-C", bare(), "log", "-1", "--format=%s", "main"}).out,
              "Add the page\n");
}

TEST_F(AgentGitToolsTest, CloneTakesOnlyNetworkAddressesIntoAPlainFolder)
{
    struct Case {
        const char* url;
        const char* folder;
    };
    // The folder is the last part of the address without ".git", as in "app.git" to "app". A
    // trailing slash, "..", a space or a bare ".git" leaves no plain name, and the result is
    // "repository", so none of these addresses leads out of the projects folder.
    const Case folders[] = {
        {"https://h.example/owner/app.git", "app"},  {"git@h.example:owner/tool", "tool"},
        {"https://h.example/owner/", "repository"}, {"https://h.example/..", "repository"},
        {"https://h.example/a b", "repository"},     {"ssh://git@h.example/x/.git", "repository"},
    };
    for (const Case& c : folders)
        EXPECT_EQ(AgentGitTools::folderFor(QString::fromUtf8(c.url)), QString::fromUtf8(c.folder))
            << c.url;

    // "git@h:" is refused because no path follows the colon, and plain http is refused although
    // https is accepted.
    for (const char* refused : {R"({"url":"ext::x"})", R"({"url":"/etc"})",
                                R"({"url":"file:///etc"})", R"({"url":"git@h:"})",
                                R"({"url":"http://h.example/x.git"})"})
        EXPECT_EQ(text(call(u"clone"_qs, refused), "error"),
                  u"a repository url must be https or ssh"_qs)
            << refused;
    EXPECT_EQ(text(call(u"clone"_qs, R"({"url":" "})"), "error"), u"a repository url is required"_qs);
    EXPECT_EQ(text(call(u"clone"_qs, R"({"url":5})"), "error"), u"\"url\" must be a text"_qs);
    // The refused addresses were stopped before the gate, so no card was shown for them.
    EXPECT_TRUE(shown.empty());

    // Only the card is checked: its path is the projects folder plus the derived name. The clone
    // is never accepted, so the test needs no network.
    const Value pending = call(u"clone"_qs, R"({"url":"https://h.example/owner/app.git"})");
    EXPECT_EQ(text(pending, "consent"), u"pending"_qs) << json(pending).toStdString();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().action, u"clone"_qs);
    EXPECT_TRUE(shown.front().path.endsWith(u"/projects/app"_qs)) << shown.front().path.toStdString();
    gate.abandon();

    // Without a projects folder a valid address is still refused, since there is no place for the
    // copy.
    projects.reset();
    EXPECT_EQ(text(call(u"clone"_qs, R"({"url":"https://h.example/owner/app.git"})"), "error"),
              u"there is nowhere to put it — the projects folder is not available"_qs);
}

} // namespace
} // namespace quorl
