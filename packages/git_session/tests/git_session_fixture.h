/*
 * Gives each test a git session whose collaborators it can set and inspect. The fixture owns the
 * session and all that it is built on, and the session reaches the buffers and the engine through
 * lambdas that read the fixture's members. Nothing runs by itself: `run` drives a task to its end
 * and `waitUntil` waits for a condition, both by flushing the fake clock and handling Qt events in
 * turn. A test prepares the repository and the manifest first and then calls `open`. At the end
 * the session is disposed before the engine it uses.
 */
#pragma once

// A git session over a repository made by the git CLI in a temporary folder, the real engine
// process, a fake clock for the debounce, and small fakes for the project, the SSH key, the open
// documents and the secret storage.

#include "git_session/git_session.h"

#include "git/testing/loopback_git_servers.h"

#include "async/event_waits.h"
#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::git_session_testing {

using git_testing::runCommand;

// Runs `task` to its end, pumping the engine's process I/O and the fake clock's microtasks.
template <class T> bool finish(std::shared_ptr<FakeClock> clock, Task<T> task)
{
    bool done = false;
    // The handler takes any arguments, so the same code serves tasks with and without a result.
    auto marking = std::move(task).then([&done](auto&&...) { done = true; });
    QElapsedTimer waited;
    waited.start();
    // The limit is 30 seconds of real time. The fake clock is flushed but not moved forward, so a
    // debounce does not come due merely because the test waits.
    while (!done && waited.elapsed() < 30000) {
        clock->flush();
        processEventsOrWait(10);
    }
    // One more flush runs what the finished task has just queued, so the caller sees its effects.
    clock->flush();
    return done;
}

// Tests set `current` directly to play the manifest on disk and read it back to see what the
// session saved.
class FakeProject final : public GitProjectAccess {
public:
    explicit FakeProject(QString folder)
        : m_folder(std::move(folder))
    {}
    std::optional<ProjectManifest> current;
    bool failSaves = false;
    int saves = 0;

    std::optional<ProjectManifest> manifest() const override { return current; }
    Task<Result<void>> saveManifest(ProjectManifest manifest) override
    {
        // A refused save returns before anything changes: it is not counted, and `current` keeps
        // the old manifest.
        if (failSaves)
            co_return tl::unexpected(Error(u"fs.write"_qs, u"project.json is read-only"_qs));
        ++saves;
        current = manifest;
        const Result<QByteArray> bytes = encodeJsonUtf8(manifest.toJson(), JsonStyle::Pretty);
        // The manifest is also written into the project folder, so a save shows up as a changed
        // file there.
        QFile file(m_folder + u"/project.json");
        if (file.open(QIODevice::WriteOnly))
            file.write(*bytes);
        co_return Result<void>{};
    }
    std::optional<GitIdentity> suggestedIdentity() const override { return std::nullopt; }

private:
    QString m_folder;
};

// Plays a computer without SSH: no program, no key, and an error when a key is asked for.
class FakeSsh final : public GitSshAccess {
public:
    bool hasKey() const override { return false; }
    std::optional<QString> publicKey() const override { return std::nullopt; }
    Task<Result<QString>> ensureKey() override
    {
        co_return tl::unexpected(Error(u"SshKeygen"_qs, u"no ssh-keygen on this computer"_qs));
    }
    bool sshFound() const override { return false; }
};

// There are no open documents, so both tasks end at once and only count how often the session
// asked.
class CountingBuffers final : public WorktreeBuffers {
public:
    int flushes = 0;
    int reconciles = 0;
    Task<> flushAll() override
    {
        ++flushes;
        co_return;
    }
    Task<> reconcileAll() override
    {
        ++reconciles;
        co_return;
    }
};

class GitSessionFixture : public ::testing::Test {
protected:
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The context needs the clock, the paths need `dir`, and the session needs all that
    // stands above it.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engineContext{{clock, {}}};
    EngineContext::Scope scope{engineContext};
    QTemporaryDir dir;
    QString folder = dir.path() + u"/site";
    std::string path = folder.toStdString();
    std::shared_ptr<FakeProject> project = std::make_shared<FakeProject>(folder);
    std::shared_ptr<CountingBuffers> buffers = std::make_shared<CountingBuffers>();
    QHash<QString, QString> secrets;
    std::shared_ptr<SecureGitCredentialStore> credentials =
        std::make_shared<SecureGitCredentialStore>(SecureGitCredentialStore::Storage{
            [this](const QString& key) -> std::optional<QString> {
                if (!secrets.contains(key))
                    return std::nullopt;
                return secrets.value(key);
            },
            [this](const QString& key, const std::optional<QString>& value) -> Result<void> {
                // A value of nullopt means that the key is to be forgotten.
                if (value)
                    secrets.insert(key, *value);
                else
                    secrets.remove(key);
                return {};
            }});
    int engineUses = 0;
    std::shared_ptr<SidecarGitEngine> engine =
        std::make_shared<SidecarGitEngine>(QStringLiteral(QUORL_GIT_PROGRAM));
    std::shared_ptr<GitSession> session = GitSession::create({
        nullptr,
        [this]() -> std::shared_ptr<WorktreeBuffers> { return buffers; },
        credentials,
        [this] {
            ++engineUses;
            return engine;
        },
        project,
        std::make_shared<FakeSsh>(),
    });

    void SetUp() override { QDir().mkpath(folder); }
    void TearDown() override
    {
        session->dispose();
        // The draft writer's last write ends before the folder goes.
        waitUntil([&] { return !session->draftPumping(); });
        bool disposed = false;
        // The callback writes to a local variable, so the loop below waits for it, for ten seconds
        // at most.
        engine->dispose([&] { disposed = true; });
        QElapsedTimer waited;
        waited.start();
        while (!disposed && waited.elapsed() < 10000) {
            clock->flush();
            processEventsOrWait(10);
        }
        // What the engine's end answered (its refused requests) arrives through the engine's
        // clock: let the session's work see those answers and end, as the engine's loop would.
        for (int round = 0; round < 50 && clock->pendingTimers() > 0; ++round) {
            clock->advanceMillis(100);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // A failed ASSERT returns from `run` only; the test itself goes on with its next line.
    template <class T> void run(Task<T> task) { ASSERT_TRUE(finish(clock, std::move(task))); }
    // Pumps until `done` holds: for work the session starts without awaiting (facts, file views).
    bool waitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 30000) {
            clock->flush();
            processEventsOrWait(10);
        }
        return done();
    }
    bool factsOf(const QString& path)
    {
        // While the path has no row the answer is false, so this waits both for the row to appear
        // and for its facts.
        return waitUntil([&] {
            for (const GitChangeRow& row : session->changes())
                if (row.path == path)
                    return row.facts.has_value();
            return false;
        });
    }

    std::string git(const std::vector<std::string>& args, const std::string& where = {})
    {
        // The author is given on the command line, so a commit works even where no configuration
        // names one. Only the output is returned: a failed command shows up as unexpected text,
        // not as an error.
        std::vector<std::string> argv{"git", "-c", "user.name=T", "-c", "user.email=t@x"};
        argv.insert(argv.end(), args.begin(), args.end());
        return runCommand(argv, where.empty() ? path : where).out;
    }
    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString file = folder + u'/' + relative;
        // Missing parent folders are made, and an existing file is replaced as a whole.
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    void commitAll(const std::string& message)
    {
        git({"add", "-A"});
        git({"commit", "-q", "-m", message});
    }
    // A repository with one commit of "README.md" and a complete ".gitignore" on main, and an
    // author for the engine's commits.
    void makeRepository()
    {
        // The branch name is given explicitly, so the machine's default branch setting does not
        // matter.
        runCommand({"git", "init", "-q", "-b", "main", path});
        git({"config", "user.name", "T"});
        git({"config", "user.email", "t@x"});
        write(u"README.md"_qs, "hello\n");
        write(u".gitignore"_qs, ".quorl/\n.claude/skills/quorl-*/\n.claude/rules/quorl-*.md\n"
                               ".claude/agents/quorl-*.md\n.mcp.json\n");
        commitAll("first");
    }
    void useManifest(const char* gitSection)
    {
        // With {"defaultBranch":"main"} the text becomes
        // {"name":"Site","git":{"defaultBranch":"main"}}; with nullptr the section is left out
        // altogether. Only `current` is set and no file is written, so an open session must be
        // given the project root again to take it up.
        QByteArray text = R"({"name":"Site","git":)" + QByteArray(gitSection) + "}";
        if (!gitSection)
            text = R"({"name":"Site"})";
        const Result<Value> value = decodeJsonUtf8(text);
        const Result<ProjectManifest> manifest = ProjectManifest::fromJson(*value->toMap());
        ASSERT_TRUE(manifest) << manifest.error().message.toStdString();
        project->current = *manifest;
    }
    void open() { run(session->onProjectRoot(folder)); }
};

} // namespace quorl::git_session_testing
