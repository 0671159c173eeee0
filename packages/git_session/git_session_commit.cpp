// The commit side of the git session: the message draft kept in the project's ".quorl" folder,
// drafted messages, the commit with the branch protection and the push the policy asks for,
// creating a repository, the project's .gitignore, throwing away one file's or one hunk's changes,
// the commit author and the commit after a cloud publication.

#include "git_session/git_session.h"

#include "git_session/git_calls.h"

#include "change_summary/commit_prompt.h"
#include "common/app_logger.h"
#include "editor_core/local_editor_file_system.h"
#include "git/gitignore_entries.h"

#include <QFileInfo>

namespace quorl {

namespace {

// Relative to the project root, because both the path check and the write take the root and this
// path separately.
const QString kDraftPath = QStringLiteral(".quorl/git-message.txt");
const QString kGitignorePath = QStringLiteral(".gitignore");
// The working-tree side of a hunk revert reads at most this much.
constexpr qint64 kRevertMaxBytes = qint64(8) << 20;

// For problems that must not interrupt the session, such as an oversized draft or a skipped
// .gitignore update; these reach the log and never become a GitError.
void logCommitSide(const QString& line)
{
    LogFacade(QStringLiteral("GitSession")).debug(line);
}

// Wraps a short code such as "needsPull" in a map under the key "reason", so a GitError carries
// something to test for besides its message text.
Value reasonDetail(const QString& reason)
{
    Value detail = Value::map();
    detail.toMap()->insert(u"reason"_qs, reason);
    return detail;
}

} // namespace

// ---- Files of the project

EditorFileSystem& GitSession::files()
{
    // A file system given in the configuration wins. Otherwise the local one is created on first
    // use and kept, so later calls share the same object.
    if (m_c.files)
        return *m_c.files;
    if (!m_localFiles)
        m_localFiles = std::make_shared<LocalEditorFileSystem>();
    return *m_localFiles;
}

QString GitSession::locale() const
{
    // Both a missing callback and an empty answer end up as "en", so callers always get a usable
    // language code.
    const QString code = m_c.locale ? m_c.locale() : QString();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

QString GitSession::draftFile(const QString& folder)
{
    // Plain joining with no check that the result stays in the project; saveDraft uses it only to
    // look whether anything is there, and resolves the path before touching it.
    return folder + u'/' + kDraftPath;
}

// Turns a path of the project into its resolved location, or throws GitError when no project is
// open or the path leads outside. The path is taken by value because a coroutine may outlive its
// caller's string.
Task<QString> GitSession::insideProject(QString path)
{
    // Held in the coroutine frame so the session cannot be destroyed while a wait is pending. The
    // other coroutines here that take the same pointer do it for this reason.
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_root)
        throw GitError(GitErrorCode::io, u"no project is open"_qs);
    auto resolving = files().resolveInside(*m_root, path);
    const Result<QString> resolved = co_await std::move(resolving);
    if (!resolved) {
        // Only this kind gets a message naming the path; any other failure passes on the file
        // system's own words.
        if (resolved.error().kind == u"fs.outside")
            throw GitError(GitErrorCode::io, path + u" is outside the project");
        throw GitError(GitErrorCode::io, resolved.error().message);
    }
    co_return *resolved;
}

Task<> GitSession::writeProjectFile(QString path, QString text)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    auto checking = insideProject(path);
    // The resolved path is dropped on purpose: only the exception matters here, and it stops the
    // write below from being reached.
    co_await std::move(checking);
    // The path as written: a link at its end is replaced, never written through.
    auto writing = files().writeFile(*m_root, path, std::move(text));
    const Result<void> written = co_await std::move(writing);
    if (!written)
        throw GitError(GitErrorCode::io, written.error().message);
}

Task<> GitSession::deleteProjectFile(QString path)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    auto checking = insideProject(path);
    co_await std::move(checking);
    // Given the path as written, like the write above, so the entry itself is deleted and not the
    // resolved location.
    auto deleting = files().deleteEntry(*m_root, path);
    const Result<void> deleted = co_await std::move(deleting);
    if (!deleted)
        throw GitError(GitErrorCode::io, deleted.error().message);
}

// ---- The draft

void GitSession::setDraft(const QString& text)
{
    // Unchanged text must not cause another write. Unlike clearDraft, loadDraft and
    // generateMessage, this method leaves m_messageRevision alone, so the revision tells
    // replacements made by the session from text handed in here.
    if (text == m_message)
        return;
    m_message = text;
    scheduleDraftSave();
}

void GitSession::clearDraft()
{
    // The empty text goes through the same save path, where saveDraft turns a blank draft into
    // deleting the file.
    m_message.clear();
    ++m_messageRevision;
    scheduleDraftSave();
}

void GitSession::scheduleDraftSave()
{
    if (!m_root)
        return;
    // A single slot in which the newest text replaces one still waiting. If "a" is being written
    // while "ab" and then "abc" arrive, only "abc" is written next. The folder is stored with the
    // text, so switching projects cannot send a draft to the wrong one.
    m_draftToSave = DraftToSave{*m_root, m_message};
    pumpDraft();
}

void GitSession::pumpDraft()
{
    // One loop at a time keeps two saves from overlapping; a loop already running finds the new
    // slot content by itself.
    if (m_draftPumping)
        return;
    // Must be set before the loop starts: a save that ends without waiting clears the flag inside
    // the call, and setting it afterwards would block all later saves.
    m_draftPumping = true;
    (void)draftLoop();
}

Task<> GitSession::draftLoop()
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    try {
        while (m_draftToSave) {
            // Copied and emptied before the wait, so a draft that arrives during the save refills
            // the slot and is seen by the loop condition. Emptying it after the wait would lose
            // that draft.
            const DraftToSave next = *m_draftToSave;
            m_draftToSave.reset();
            auto saving = saveDraft(next.folder, next.text);
            co_await std::move(saving);
        }
    } catch (...) {
        // The draft stays in memory; the next change tries again.
    }
    // Reached after an exception too, since the catch above swallows it; with the flag left set,
    // no draft would be saved again.
    m_draftPumping = false;
}

// Brings the draft file in line with the text: written when there is text, deleted when it is
// blank. The results of the write and the delete are ignored, so a failing disk never disturbs the
// user's typing.
Task<> GitSession::saveDraft(QString folder, QString text)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    const bool blank = text.trimmed().isEmpty();
    // exists() follows links and is false for a link whose target is gone, hence the separate
    // isSymLink() test below.
    const QFileInfo existing(draftFile(folder));
    // Nothing to write and nothing to delete: the common case of a cleared draft ends here.
    if (blank && !existing.exists() && !existing.isSymLink())
        co_return;
    // Counts the saves that got past the shortcut above, including those that then stop at an
    // unsuitable path.
    ++m_draftWrites;
    // A draft file that leads out of the project, or is a folder, is left alone.
    auto resolving = files().resolveInside(folder, kDraftPath);
    const Result<QString> resolved = co_await std::move(resolving);
    if (!resolved || QFileInfo(*resolved).isDir())
        co_return;
    if (!blank) {
        auto writing = files().writeFile(folder, kDraftPath, std::move(text));
        (void)co_await std::move(writing);
        co_return;
    }
    auto checking = files().exists(*resolved);
    if (!co_await std::move(checking))
        co_return;
    auto deleting = files().deleteEntry(folder, kDraftPath);
    (void)co_await std::move(deleting);
}

// Reads the stored draft into m_message. A missing file, a path outside the project, a failed read
// and a blank file all leave the current message as it is.
Task<> GitSession::loadDraft()
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_root)
        co_return;
    const QString folder = *m_root;
    auto resolving = files().resolveInside(folder, kDraftPath);
    const Result<QString> resolved = co_await std::move(resolving);
    if (!resolved || !QFileInfo(*resolved).isFile())
        co_return;
    // The limit is applied while reading, so a huge file is never taken into memory whole.
    auto reading = files().readFileUpTo(*resolved, kGitMaxDraftBytes);
    const Result<QString> text = co_await std::move(reading);
    if (!text) {
        if (text.error().kind == u"fs.too_large")
            logCommitSide(u"[git] the message draft is larger than 64 KiB and was not loaded"_qs);
        co_return;
    }
    // The project may have been closed or switched during the waits; text read from the old folder
    // must not appear in the new one.
    if (m_root != folder || text->trimmed().isEmpty())
        co_return;
    m_message = *text;
    // Raised without scheduling a save, because this text has just come from the disk.
    ++m_messageRevision;
}

// ---- Drafting a message

std::vector<ChangeFacts> GitSession::factsForMessage() const
{
    std::vector<ChangeFacts> facts;
    facts.reserve(m_changes.size());
    for (const GitChangeRow& row : m_changes) {
        // Rows whose detailed facts are not there yet still contribute path, kind, category and
        // former path, so the message covers every changed file.
        if (row.facts) {
            facts.push_back(*row.facts);
            continue;
        }
        ChangeFacts plain;
        plain.path = row.path;
        plain.kind = row.kind;
        plain.category = row.category;
        plain.origPath = row.origPath;
        facts.push_back(std::move(plain));
    }
    return facts;
}

Task<> GitSession::generateMessage()
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    // m_generating also serves as the lock: a second request while one is waiting ends here.
    if (!m_repo || m_generating || m_changes.empty())
        co_return;
    m_generating = true;
    m_messageNote.clear();
    notify();
    // Folder, facts and language are captured before the wait, since the session's project and
    // change list may be replaced meanwhile.
    const std::optional<QString> folder = m_root;
    const std::vector<ChangeFacts> facts = factsForMessage();
    const QString language = locale();
    CommitMessageOutcome outcome;
    if (m_commitMessages) {
        // The current draft is passed along, so the generator can take it into account; the result
        // then replaces it.
        auto generating = m_commitMessages->generate(
            facts, language, QFileInfo(folder.value_or(QString())).fileName(), m_message);
        outcome = co_await std::move(generating);
    } else {
        // Without a generator the message is built locally and marked as not from the model, which
        // puts "no backend" into the note below.
        outcome = {fallbackCommitMessage(facts, language), false, u"no backend"_qs};
    }
    // Cleared even if the project changed, otherwise no further message could be requested.
    m_generating = false;
    // A message drafted for the project that was open before belongs to none now.
    if (m_root == folder) {
        m_message = outcome.message;
        ++m_messageRevision;
        scheduleDraftSave();
        // The note explains why a fallback was used, and is empty when the model wrote the
        // message.
        m_messageNote = outcome.fromModel ? QString() : outcome.reason;
    }
    notify();
}

// ---- Commit

Task<> GitSession::commit(QString message)
{
    // A message of spaces only counts as empty. That case, a missing repository and a busy session
    // all end without an error; refusals with a reason come from commitBody as a GitError.
    const QString trimmed = message.trimmed();
    if (!m_repo || trimmed.isEmpty() || !idle())
        co_return;
    auto running =
        run(QStringLiteral("commit"), [this, trimmed] { return commitBody(trimmed); });
    co_await std::move(running);
}

Task<> GitSession::commitBody(QString message)
{
    // size() counts UTF-16 units, not bytes or visible characters, so an emoji outside the basic
    // plane counts as two.
    if (message.size() > kGitMaxCommitMessage)
        throw GitError(GitErrorCode::invalidRequest,
                       u"the commit message is longer than "
                           + QString::number(kGitMaxCommitMessage) + u" characters");
    if (message.contains(QChar(0)))
        throw GitError(GitErrorCode::invalidRequest,
                       u"the commit message holds a NUL character"_qs);
    const QString branch = currentBranch();
    // All three conditions are needed: a repository without a remote address may be committed to
    // on its main branch even with the protection on.
    if (policy().protectMain && hasRemoteAddress() && branch == mainBranch())
        throw GitError(GitErrorCode::invalidRequest, u"commit on " + branch + u" refused by policy",
                       reasonDetail(u"protectedBranch"_qs));
    // A local copy of the handle, captured by value in the callback, so the call does not depend
    // on m_repo staying set during the wait.
    const SidecarGitRepo repo = *m_repo;
    auto committing = engineCall<GitCommitResult>([repo, message](GitOpDone<GitCommitResult> done) {
        repo.commit(message, std::nullopt, done);
    });
    const GitCommitResult made = co_await std::move(committing);
    // Only after the engine has reported the commit. A failed commit throws before this line, and
    // the user keeps the text.
    clearDraft();
    // Recorded before the push is tried, so a failed push still leaves the commit as the outcome;
    // a successful one raises it to committedAndPushed.
    m_outcome = GitOutcome::committed;
    m_outcomeLabel = QString::number(made.filesChanged);
    auto sending = sendAfterSaving(repo);
    co_await std::move(sending);
}

Task<> GitSession::sendAfterSaving(SidecarGitRepo repo)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!policy().pushOnCommit || !hasRemoteAddress())
        co_return;
    // The commit stays whatever happens here; a failure only says why nothing was sent.
    try {
        // Asks the engine again and does not use m_status, which was read before the commit was
        // made.
        auto reading =
            engineCall<GitStatus>([repo](GitOpDone<GitStatus> done) { repo.status(done); });
        const GitStatus fresh = co_await std::move(reading);
        // Caught by the handler at the end of this method, so it is reported like a failed push
        // and never reaches commitBody. With two commits missing locally the text is "behind by
        // 2".
        if (fresh.behind >= 1)
            throw GitError(GitErrorCode::nonFastForward,
                           u"behind by " + QString::number(fresh.behind),
                           reasonDetail(u"needsPull"_qs));
        const std::optional<GitAuth> auth = authFor(m_remote.url);
        const std::optional<QString> branch = fresh.branch;
        auto pushing = engineCall<GitPushResult>([repo, auth, branch](GitOpDone<GitPushResult> done) {
            repo.push(auth, branch, false, done);
        });
        co_await std::move(pushing);
        m_outcome = GitOutcome::committedAndPushed;
    } catch (const GitError& error) {
        fail(error);
    }
}

// ---- Creating a repository

Task<> GitSession::init()
{
    if (!m_root || !idle())
        co_return;
    auto running = run(QStringLiteral("init"), [this] { return initBody(); });
    co_await std::move(running);
}

Task<> GitSession::initBody()
{
    const std::shared_ptr<SidecarGitEngine> engine = m_c.engine();
    const QString folder = *m_root;
    auto creating = engineCall<SidecarGitRepo>([engine, folder](GitOpDone<SidecarGitRepo> done) {
        engine->init(folder, QStringLiteral("main"), done);
    });
    // The repository is stored first because the later steps need it; loadAuthor, for example,
    // returns at once without one.
    m_repo = co_await std::move(creating);
    m_state = GitSessionState::ready;
    m_connectReason.clear();
    // Reported file errors in here are only logged, so an unwritable .gitignore does not stop the
    // setup.
    auto completing = ensureGitignore();
    co_await std::move(completing);
    const std::optional<ProjectManifest> manifest = m_c.project->manifest();
    // A manifest that already has a git section keeps it; the defaults are only for one without.
    if (manifest && !manifest->git) {
        auto saving = saveGitSection(ProjectGit{std::nullopt, QStringLiteral("main"), GitPolicy()});
        co_await std::move(saving);
        // Read back after the save, so the session holds what the manifest really contains; if the
        // section is not there, the same defaults are used in memory.
        const std::optional<ProjectManifest> saved = m_c.project->manifest();
        m_projectGit = saved && saved->git ? saved->git
                                           : ProjectGit{std::nullopt, u"main"_qs, GitPolicy()};
    }
    auto authoring = loadAuthor();
    co_await std::move(authoring);
}

// ---- .gitignore

Task<> GitSession::ensureGitignore()
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_root)
        co_return;
    const QString folder = *m_root;
    auto resolving = files().resolveInside(folder, kGitignorePath);
    const Result<QString> resolved = co_await std::move(resolving);
    if (!resolved) {
        logCommitSide(u"[git] .gitignore update skipped: " + resolved.error().message);
        co_return;
    }
    // No value means there is no file, which is different from a file that exists and is empty.
    std::optional<QString> text;
    auto checking = files().exists(*resolved);
    if (co_await std::move(checking)) {
        auto reading = files().readFileUpTo(*resolved, kGitMaxGitignoreBytes);
        Result<QString> read = co_await std::move(reading);
        // A file that exists but cannot be read, or exceeds the limit, is left alone. Going on
        // without its text would replace the user's entries.
        if (!read) {
            logCommitSide(u"[git] .gitignore update skipped: " + read.error().message);
            co_return;
        }
        text = std::move(*read);
    }
    // No value back means there is nothing to write, so the file keeps its content and timestamp.
    const std::optional<QString> completed = ensureGitignoreEntries(text);
    if (!completed)
        co_return;
    auto writing = files().writeFile(folder, kGitignorePath, *completed);
    const Result<void> written = co_await std::move(writing);
    if (!written)
        logCommitSide(u"[git] .gitignore update skipped: " + written.error().message);
}

// ---- Discarding a file or a hunk

std::optional<GitChangeRow> GitSession::changeRow(const QString& path) const
{
    // Compares the exact path, which for a renamed file is the new one. The row is returned as a
    // copy, so it stays valid when m_changes is replaced during a wait.
    for (const GitChangeRow& row : m_changes)
        if (row.path == path)
            return row;
    return std::nullopt;
}

// Touches no file: it only records the question in m_pending. The change itself is made by
// discardNow.
void GitSession::askDiscard(const QString& path)
{
    if (path.isEmpty() || !idle())
        return;
    const std::optional<GitChangeRow> row = changeRow(path);
    if (!row)
        return;
    // An added file has no committed version to return to, so discarding deletes it; the "delete"
    // mark lets the question say so.
    m_pending = GitPending{GitPendingKind::discard, path, path,
                           row->kind == u"added" ? QStringLiteral("delete") : QString()};
    notify();
}

Task<> GitSession::discardNow(QString path)
{
    // Looked up again, since the list may have changed between the question and the answer.
    const std::optional<GitChangeRow> row = changeRow(path);
    if (!m_repo || !row || !idle())
        co_return;
    auto running =
        run(QStringLiteral("checkout"), [this, row = *row] { return discardBody(row); });
    co_await std::move(running);
}

Task<> GitSession::discardBody(GitChangeRow row)
{
    const SidecarGitRepo repo = *m_repo;
    if (row.kind == u"added") {
        auto deleting = deleteProjectFile(row.path);
        co_await std::move(deleting);
    } else {
        // HEAD knows a renamed file only by its old path: for a.txt renamed to b.txt, the content
        // is read from a.txt.
        const QString at = row.origPath.value_or(row.path);
        auto showing = engineCall<GitBlob>(
            [repo, at](GitOpDone<GitBlob> done) { repo.showBlob(QStringLiteral("HEAD"), at, done); });
        const GitBlob blob = co_await std::move(showing);
        // Thrown before anything is written, so a binary file stays exactly as it was.
        if (blob.binary)
            throw GitError(GitErrorCode::io, u"binary file " + row.path,
                           reasonDetail(u"binaryUndo"_qs));
        const QString committed = blob.content.value_or(QString());
        // The old file is restored before the new one is deleted. If the write fails, the
        // exception leaves the renamed file in place and no content is lost.
        if (row.kind == u"renamed" && row.origPath) {
            auto restoring = writeProjectFile(*row.origPath, committed);
            co_await std::move(restoring);
            auto deleting = deleteProjectFile(row.path);
            co_await std::move(deleting);
        } else {
            // Also covers a deleted file, which the write creates again.
            auto restoring = writeProjectFile(row.path, committed);
            co_await std::move(restoring);
        }
    }
    // The cached diff lines and pictures describe the discarded content. They are dropped only
    // after the file operations succeeded.
    m_lines.remove(row.path);
    m_lineStates.remove(row.path);
    m_pictureStates.remove(row.path);
    m_pictures.remove(row.path);
}

Task<> GitSession::revertHunk(QString path, int hunk)
{
    // Hunk numbers count in the diff between HEAD and the working tree, so they mean nothing while
    // another view is selected.
    if (m_selected != u"changes")
        co_return;
    const std::optional<GitChangeRow> row = changeRow(path);
    // Only negative numbers are refused here; for a number without a matching hunk the body relies
    // on revertHunkAt giving no text.
    if (!m_repo || !row || hunk < 0 || !idle())
        co_return;
    auto running = run(QStringLiteral("checkout"),
                       [this, row = *row, hunk] { return revertHunkBody(row, hunk); });
    co_await std::move(running);
}

Task<> GitSession::revertHunkBody(GitChangeRow row, int hunk)
{
    const SidecarGitRepo repo = *m_repo;
    QString oldText;
    // For an added file the old side stays empty.
    if (row.kind != u"added") {
        auto reading = blobText(repo, QStringLiteral("HEAD"), row.origPath.value_or(row.path));
        oldText = (co_await std::move(reading)).value_or(QString());
    }
    auto locating = insideProject(row.path);
    const QString file = co_await std::move(locating);
    // The limit is 8 << 20, that is 8,388,608 bytes or 8 MiB; a larger file ends in an error and
    // is not changed.
    auto reading = files().readFileUpTo(file, kRevertMaxBytes);
    const Result<QString> newText = co_await std::move(reading);
    if (!newText)
        throw GitError(GitErrorCode::io, newText.error().message);
    const std::optional<QString> reverted = revertHunkAt(oldText, *newText, hunk);
    if (!reverted)
        co_return;
    // Goes back to the path as written, not the resolved one, so the write is checked again and
    // replaces a link at its end.
    auto writing = writeProjectFile(row.path, *reverted);
    co_await std::move(writing);
    // Computed from the two texts at hand, so the next hunk number refers to the rows after this
    // revert without reading the file again.
    std::vector<DiffRow> rows = unifiedDiffRows(oldText, *reverted);
    // The state is set before the rows are moved into m_lines, because the emptiness test needs
    // them intact.
    m_lineStates.insert(row.path,
                        rows.empty() ? QStringLiteral("unavailable") : QStringLiteral("ready"));
    m_lines.insert(row.path, std::move(rows));
}

// ---- The author

Task<> GitSession::loadAuthor()
{
    // Tries three sources in order: the repository's own configuration, then the stored author,
    // which is copied into that configuration, and last mere suggestions for the user to confirm.
    const std::shared_ptr<GitSession> self = shared_from_this();
    if (!m_repo)
        co_return;
    const SidecarGitRepo repo = *m_repo;
    using Values = std::vector<std::pair<QString, std::optional<QString>>>;
    // A missing key, a key without a value and a value of spaces all come back as an empty string,
    // so callers need one test only.
    const auto valueOf = [](const Values& values, const QString& key) {
        for (const auto& [name, value] : values)
            if (name == key)
                return value.value_or(QString()).trimmed();
        return QString();
    };
    try {
        auto reading = engineCall<Values>([repo](GitOpDone<Values> done) { repo.configGet(false, done); });
        const Values own = co_await std::move(reading);
        const QString name = valueOf(own, u"user.name"_qs);
        const QString email = valueOf(own, u"user.email"_qs);
        // Both parts are required; a name without an address falls through to the next source.
        if (!name.isEmpty() && !email.isEmpty()) {
            m_author = GitAuthor{name, email, true, {}, {}};
            notify();
            co_return;
        }
        const std::optional<GitIdentity> stored =
            m_c.authorStore ? m_c.authorStore->read() : std::nullopt;
        if (stored && stored->isComplete()) {
            const QHash<QString, QString> values{{u"user.name"_qs, stored->name.trimmed()},
                                                 {u"user.email"_qs, stored->email.trimmed()}};
            auto writing = engineCall<GitNothing>(
                [repo, values](GitOpDone<GitNothing> done) { repo.configSet(values, done); });
            // The author becomes known only after the configuration was written; a failure goes to
            // the handler and leaves m_author unchanged.
            co_await std::move(writing);
            m_author = GitAuthor{stored->name.trimmed(), stored->email.trimmed(), true, {}, {}};
            notify();
            co_return;
        }
        auto readingAll =
            engineCall<Values>([repo](GitOpDone<Values> done) { repo.configGet(true, done); });
        const Values all = co_await std::move(readingAll);
        const std::optional<GitIdentity> suggested = m_c.project->suggestedIdentity();
        GitAuthor author;
        author.suggestedName = valueOf(all, u"user.name"_qs);
        // Each field falls back on its own, so the name may come from the configuration and the
        // address from the project's suggestion.
        if (author.suggestedName.isEmpty() && suggested)
            author.suggestedName = suggested->name;
        author.suggestedEmail = valueOf(all, u"user.email"_qs);
        if (author.suggestedEmail.isEmpty() && suggested)
            author.suggestedEmail = suggested->email;
        m_author = author;
        notify();
    } catch (const GitError& error) {
        fail(error);
        notify();
    }
}

Task<> GitSession::setAuthor(QString name, QString email)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    name = name.trimmed();
    email = email.trimmed();
    if (name.isEmpty() || email.isEmpty())
        co_return;
    // Stored even with no repository open; loadAuthor later copies it into a repository that has
    // no complete author of its own.
    if (m_c.authorStore)
        m_c.authorStore->write(GitIdentity{name, email});
    if (m_repo) {
        const SidecarGitRepo repo = *m_repo;
        const QHash<QString, QString> values{{u"user.name"_qs, name}, {u"user.email"_qs, email}};
        try {
            auto writing = engineCall<GitNothing>(
                [repo, values](GitOpDone<GitNothing> done) { repo.configSet(values, done); });
            co_await std::move(writing);
        } catch (const GitError& error) {
            fail(error);
        }
    }
    m_author = GitAuthor{name, email, true, {}, {}};
    notify();
}

// ---- After a cloud publication

Task<> GitSession::onCloudPublished(QString label)
{
    const std::shared_ptr<GitSession> self = shared_from_this();
    // Every condition must hold, otherwise the publication passes without a commit and without an
    // error. A known author is required because nobody is asked for one here.
    if (!m_repo || !policy().autoCommitOnCloudPublish || !idle()
        || m_state != GitSessionState::ready || m_changes.empty() || !m_author.known)
        co_return;
    const std::vector<ChangeFacts> facts = factsForMessage();
    const QString language = locale();
    std::optional<CommitMessageOutcome> drafted;
    if (m_commitMessages) {
        // Unlike generateMessage, this does not pass the user's draft, so the text rests on the
        // changes alone.
        auto generating = m_commitMessages->generate(
            facts, language, QFileInfo(m_root.value_or(QString())).fileName());
        drafted = co_await std::move(generating);
    }
    // Matches by prefix after lowering the case, so "ru" and "ru-RU" both select the Russian line.
    const QString line = (language.toLower().startsWith(u"ru") ? u"Опубликовано в облако: "_qs
                                                               : u"Published to the cloud: "_qs)
                         + label;
    // Text that did not come from the model is dropped and the publication line stands alone. With
    // model text, the line follows after a blank one.
    const QString message =
        drafted && drafted->fromModel ? drafted->message + u"\n\n" + line : line;
    // Uses the ordinary commit, so the branch protection and the push policy apply, and the idle
    // test is repeated after the wait for the message.
    auto committing = commit(message);
    co_await std::move(committing);
}

} // namespace quorl
