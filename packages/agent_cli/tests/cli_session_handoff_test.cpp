/*
 * Moves a conversation from a scratch folder to a project folder inside a temporary directory and
 * checks what is left on both sides. The fixture creates the config, scratch and project folders,
 * then derives transcript paths from the config folder, the working folder and one session id. A
 * test writes source files, runs the handoff task to its end through `carry`, and compares the
 * outcome, the files and the project's session registry. Passing a rename callback lets a test
 * choose the error code that moving a file meets. The sweep test deletes scratch transcripts
 * without a handoff.
 */
#include "agent_cli/cli_session_handoff.h"
#include "agent_cli/cli_transcript_paths.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"
#include "testing/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using quorl::testing::writeTestFile;

// Shaped as a version 4 UUID because the handoff refuses other ids, as the `../../etc` case below
// shows.
const QString sessionId = QStringLiteral("5b0c7a3e-4f1d-4a56-9c1e-2f3a4b5c6d7e");

// Gives empty bytes both for an empty file and for one that can't be opened, so it proves a file
// exists only when compared with non-empty text.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SessionHandoffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        config = root.filePath(QStringLiteral("config"));
        scratch = root.filePath(QStringLiteral("scratch"));
        project = root.filePath(QStringLiteral("project"));
        // The folders must exist beforehand: the handoff reports `failed` for a project folder
        // that is absent and doesn't create it.
        ASSERT_TRUE(QDir().mkpath(scratch) && QDir().mkpath(project) && QDir().mkpath(config));
    }
    QString transcriptIn(const QString& folder) const
    {
        return cliTranscriptPath(config, folder, sessionId);
    }
    QString sideFolderIn(const QString& folder) const
    {
        // The side folder sits beside the transcript and is named by the bare session id, so
        // `path()` first drops the transcript's own file name.
        return QFileInfo(transcriptIn(folder)).path() + u'/' + sessionId;
    }
    Result<HandoffOutcome> carry(SessionHandoff handoff)
    {
        return testing_support::runToEnd(handoff.carry(scratch, sessionId, project)).value();
    }

    // Declared in this order because the engine is built from the clock and the scope from the
    // engine; members are destroyed in reverse, so the scope ends first.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QTemporaryDir root;
    QString config;
    QString scratch;
    QString project;
};

TEST_F(SessionHandoffTest, TheTranscriptAndItsSideFolderMoveAndTheProjectRegistryNamesTheSession)
{
    writeTestFile(transcriptIn(scratch), "{\"type\":\"user\"}\n");
    writeTestFile(sideFolderIn(scratch) + QStringLiteral("/subagents/agent-a.jsonl"), "sub\n");
    SessionMeta other;
    other.id = QStringLiteral("11111111-2222-4333-8444-555555555555");
    other.createdAt = other.updatedAt = QDateTime::currentDateTime();
    // The project already has an active conversation of its own, so the handoff has to merge into
    // this registry: the new session becomes active while the old entry stays.
    ASSERT_TRUE(testing_support::runToEnd(SessionRegistryStore::saveNow(
                    project, SessionRegistry{}.upsert(other).withActive(other.id)))
                    ->has_value());

    const Result<HandoffOutcome> outcome = carry(SessionHandoff(config));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message.toStdString();
    EXPECT_EQ(*outcome, HandoffOutcome::carried);
    EXPECT_EQ(readFile(transcriptIn(project)), "{\"type\":\"user\"}\n");
    EXPECT_EQ(readFile(sideFolderIn(project) + QStringLiteral("/subagents/agent-a.jsonl")),
              "sub\n");
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(transcriptIn(scratch)).path()))
        << "the emptied scratch transcript folder is gone";

    const SessionRegistry registry =
        testing_support::runToEnd(SessionRegistryStore::load(project))->registry;
    EXPECT_EQ(registry.activeSessionId, sessionId);
    ASSERT_TRUE(registry.byId(sessionId));
    // The transcript line holds nothing but a type, so this title can't have come from the
    // conversation's text.
    EXPECT_EQ(registry.byId(sessionId)->title, QStringLiteral("Разговор"));
    EXPECT_TRUE(registry.byId(other.id)) << "the project's own conversation stays listed";
}

TEST_F(SessionHandoffTest, AcrossFileSystemsTheFilesAreCopiedButLinksAreNot)
{
    writeTestFile(transcriptIn(scratch), "transcript\n");
    writeTestFile(sideFolderIn(scratch) + QStringLiteral("/subagents/a.jsonl"), "a\n");
    writeTestFile(root.filePath(QStringLiteral("secret")), "secret\n");
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("secret")),
                            sideFolderIn(scratch) + QStringLiteral("/subagents/link.jsonl")));
    int renames = 0;
    // Returning EXDEV each time stands for two file systems, where a rename can't work, and forces
    // the copy-then-delete path. The files really lie on one file system, so without the callback
    // that path would not be reached.
    const Result<HandoffOutcome> outcome =
        carry(SessionHandoff(config, [&](const QString&, const QString&) {
            ++renames;
            return EXDEV;
        }));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message.toStdString();
    EXPECT_EQ(*outcome, HandoffOutcome::carried);
    EXPECT_EQ(renames, 2) << "the transcript and the side folder were each tried as a rename";
    EXPECT_EQ(readFile(transcriptIn(project)), "transcript\n");
    EXPECT_FALSE(QFileInfo::exists(transcriptIn(scratch)));
    EXPECT_EQ(readFile(sideFolderIn(project) + QStringLiteral("/subagents/a.jsonl")), "a\n");
    // `exists()` follows links and is false for a dangling one, so `isSymLink()` is needed too:
    // together they rule out a copied file, a working link and a broken link.
    EXPECT_FALSE(QFileInfo(sideFolderIn(project) + QStringLiteral("/subagents/link.jsonl"))
                     .exists() ||
                 QFileInfo(sideFolderIn(project) + QStringLiteral("/subagents/link.jsonl"))
                     .isSymLink())
        << "a link is not copied, nor what it points at";
    EXPECT_FALSE(QFileInfo::exists(sideFolderIn(scratch)));
    EXPECT_EQ(readFile(root.filePath(QStringLiteral("secret"))), "secret\n")
        << "deleting the source never follows the link";
}

// The steps build on one another's files: the project transcript written for the second case is
// still there in the later ones, so their order matters.
TEST_F(SessionHandoffTest, OutcomesWithoutAMove)
{
    // Neither transcript: nothing to carry.
    EXPECT_EQ(carry(SessionHandoff(config)).value(), HandoffOutcome::noTranscript);
    // Only the target's: the conversation is there already.
    writeTestFile(transcriptIn(project), "there\n");
    EXPECT_EQ(carry(SessionHandoff(config)).value(), HandoffOutcome::alreadyThere);
    // The same folder.
    EXPECT_EQ(testing_support::runToEnd(SessionHandoff(config).carry(project, sessionId, project))
                  ->value(),
              HandoffOutcome::alreadyThere);
    // A failing rename that is not EXDEV.
    writeTestFile(transcriptIn(scratch), "here\n");
    // Both folders now hold a transcript, yet the outcome is `failed` and not `alreadyThere`.
    // EACCES must not start the copy path that EXDEV does, and the source has to survive the
    // failed attempt.
    EXPECT_EQ(carry(SessionHandoff(config, [](const QString&, const QString&) { return EACCES; }))
                  .value(),
              HandoffOutcome::failed);
    EXPECT_EQ(readFile(transcriptIn(scratch)), "here\n") << "nothing lost";
    // A missing project folder is never created.
    const Result<HandoffOutcome> missing = testing_support::runToEnd(
        SessionHandoff(config).carry(scratch, sessionId, root.filePath(QStringLiteral("gone"))))
                                               .value();
    // An absent project folder is an ordinary outcome with the value `failed`, whereas the
    // malformed id below makes the whole result an error.
    EXPECT_EQ(missing.value(), HandoffOutcome::failed);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("gone"))));
    // A session id that is not UUID text never names a path.
    const Result<HandoffOutcome> bad = testing_support::runToEnd(
        SessionHandoff(config).carry(scratch, QStringLiteral("../../etc"), project))
                                           .value();
    EXPECT_FALSE(bad.has_value());
}

TEST_F(SessionHandoffTest, SweepingDeletesOnlyTranscriptFoldersAndNeverFollowsLinks)
{
    writeTestFile(transcriptIn(scratch), "old\n");
    const QString keep = root.filePath(QStringLiteral("keep/file"));
    writeTestFile(keep, "keep\n");
    // The link lies inside the folder to be deleted and points at a directory. A recursive delete
    // that entered it would remove `keep/file`, which is what the later read checks.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("keep")),
                            QFileInfo(transcriptIn(scratch)).path() + QStringLiteral("/linked")));
    // The wrapper turns the sweep into a task with a result that `runToEnd` can return. It takes
    // the handoff and the folder list by value, so both live in the coroutine's frame until the
    // awaited sweep ends.
    testing_support::runToEnd(
        [](SessionHandoff handoff, QStringList folders) -> Task<bool> {
            auto sweeping = handoff.sweepScratchTranscripts(folders);
            co_await std::move(sweeping);
            co_return true;
        }(SessionHandoff(config),
          {scratch, root.filePath(QStringLiteral("never-had-one")), QStringLiteral("/")}));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(transcriptIn(scratch)).path()));
    EXPECT_EQ(readFile(keep), "keep\n");
    EXPECT_TRUE(QFileInfo::exists(config)) << "the configuration folder itself stays";
}

} // namespace
} // namespace quorl
