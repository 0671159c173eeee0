/*
 * Turns an agent's operation name and arguments into git engine calls and a map for the answer.
 * call() is the entry: it sends a clone straight to its handler and the rest through run(), which
 * opens the working folder first. Handlers await engineCall and let failures escape as exceptions,
 * which call() turns into error answers. Push, pull and clone only pack their work into a function
 * for deferNetwork; it runs later, outside call(), so it catches GitError itself and reports
 * through a Result.
 */
#include "git_session/agent_git_tools.h"

#include "git_session/git_calls.h"
#include "git_session/git_remote_address.h"

#include "base/value_map.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <cmath>

namespace quorl {

namespace {

constexpr int kLogDefault = 20;
constexpr int kLogMax = 200;

// A failure of the agent's arguments, answered as {"error": text}.
struct ArgumentError {
    QString message;
};

// The inserts go through toMap() into the map itself, so the returned value holds the entries in
// the order given.
Value object(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(key, value);
    return map;
}

Value errorAnswer(const QString& text)
{
    return object({{u"error"_qs, text}});
}

// The key's text; none when absent or null; an ArgumentError for another JSON type.
std::optional<QString> textArgument(const ValueMap& arguments, const QString& key)
{
    const Value value = arguments.value(key);
    if (value.isNull())
        return std::nullopt;
    // Thrown, not returned, so that it leaves the handler at once and reaches call(), which makes
    // the answer.
    if (!value.isString())
        throw ArgumentError{u"\"" + key + u"\" must be a text"};
    return value.toString();
}

// "limit": an integer, clamped; anything else counts as absent.
int logLimit(const ValueMap& arguments)
{
    const Value value = arguments.value(u"limit"_qs);
    // Whole numbers may arrive as doubles: 50.0 counts as 50, while 2.5 or a text leaves this
    // empty and gives the default.
    std::optional<double> number;
    if (value.isInt())
        number = double(value.toInt());
    else if (value.isDouble() && std::isfinite(value.toDouble())
             && std::floor(value.toDouble()) == value.toDouble())
        number = value.toDouble();
    if (!number)
        return kLogDefault;
    // Clamping happens before the conversion to int, so 1e12 becomes 200 instead of overflowing; 0
    // and -5 become 1.
    return int(std::clamp(*number, 1.0, double(kLogMax)));
}

QString shortId(const QString& id)
{
    return id.left(7);
}

// The conversion to UTC must come first because the 'Z' is a fixed letter in the format: 14:00 at
// +02:00 gives 12:00:00.000Z.
QString isoUtc(const QDateTime& time)
{
    return time.toTimeZone(QTimeZone::utc()).toString(u"yyyy-MM-ddTHH:mm:ss.zzz'Z'"_qs);
}

// The repository part of an address: what follows the host of a "scheme://" address, or the
// colon of an scp-like one.
QString repositoryPart(const QString& url)
{
    if (url.contains(u"://"))
        return QUrl(url).path();
    return url.mid(url.indexOf(u':') + 1);
}

// An address passes if it starts with https, in any letter case, or counts as SSH, if
// unsafeRemoteReason gives no reason against it, and if it names a repository.
bool cloneAddressAllowed(const QString& url)
{
    const QString lower = url.toLower();
    const bool https = lower.startsWith(u"https://");
    if (!https && !isSshGitUrl(url))
        return false;
    if (unsafeRemoteReason(url))
        return false;
    QString repository = repositoryPart(url);
    repository.remove(u'/');
    return !repository.isEmpty();
}

// The one wording for engine failures, used both by call() and by the deferred acts.
QString describe(const GitError& error)
{
    return gitErrorCodeName(error.code) + u": " + error.message;
}

Result<void> failedRun(const QString& message)
{
    return tl::unexpected(Error(u"GitError"_qs, message));
}

} // namespace

AgentGitTools::AgentGitTools(Options options)
    : m_options(std::move(options))
{}

// Takes the last piece of the address and drops a final ".git": "git@host:team/app.git" gives
// "app".
QString AgentGitTools::folderFor(const QString& url)
{
    // The colon separates too, so an scp-like address without a slash, such as "host:app.git",
    // also gives "app".
    static const QRegularExpression separators(QStringLiteral("[/:]"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    QString name = url.split(separators).last();
    if (name.endsWith(u".git"))
        name.chop(4);
    // Tested after ".git" is gone, because "...git" turns into "..", which would lead out of the
    // projects folder. An address ending in a slash has an empty last piece and falls back as
    // well.
    if (name.isEmpty() || name == u"." || name == u".." || !plain.match(name).hasMatch())
        return QStringLiteral("repository");
    return name;
}

Task<Value> AgentGitTools::call(QString op, Value arguments)
{
    try {
        // Clone goes first because run() refuses to work without a working folder, and a clone has
        // no need of one.
        if (op == u"clone") {
            auto cloning = clone(std::move(arguments));
            co_return co_await std::move(cloning);
        }
        // Arguments that are not a map count as an empty map, so each handler applies its own rule
        // for missing keys.
        const ValueMap given = arguments.isMap() ? *arguments.toMap() : ValueMap();
        auto running = run(std::move(op), given);
        // Awaiting inside the try block is what brings exceptions from the handlers to the catches
        // below; handing the task out unawaited would let them pass by.
        co_return co_await std::move(running);
    } catch (const ArgumentError& error) {
        co_return errorAnswer(error.message);
    } catch (const GitError& error) {
        co_return errorAnswer(describe(error));
    } catch (const std::exception& error) {
        co_return errorAnswer(QString::fromUtf8(error.what()));
    }
}

Task<Value> AgentGitTools::run(QString op, ValueMap arguments)
{
    // Asked anew on each call, so a changed working folder takes effect with the next operation.
    // An unset function counts as no folder.
    const std::optional<QString> root =
        m_options.workingRoot ? m_options.workingRoot() : std::nullopt;
    if (!root || root->isEmpty())
        co_return errorAnswer(
            u"The agent has no working directory, so there is no repository to look at. Open a "
            u"project first (`quorl_open_project`) or create one."_qs);
    const std::shared_ptr<SidecarGitEngine> engine = m_options.engineOf();
    const QString folder = *root;
    // engineCall makes a callback operation awaitable. The folder is opened before the operation
    // name is looked at, so in a folder that fails to open even an unknown name is answered with
    // the opening failure.
    auto opening = engineCall<SidecarGitRepo>(
        [engine, folder](GitOpDone<SidecarGitRepo> done) { engine->open(folder, done); });
    const SidecarGitRepo repo = co_await std::move(opening);
    if (op == u"status") {
        auto answering = status(repo);
        co_return co_await std::move(answering);
    }
    if (op == u"log") {
        auto answering = log(repo, std::move(arguments));
        co_return co_await std::move(answering);
    }
    if (op == u"commit") {
        auto answering = commit(repo, std::move(arguments));
        co_return co_await std::move(answering);
    }
    if (op == u"branch") {
        auto answering = branch(repo, std::move(arguments));
        co_return co_await std::move(answering);
    }
    if (op == u"remote") {
        auto answering = remote(repo, std::move(arguments));
        co_return co_await std::move(answering);
    }
    // Neither act is given the arguments, so whatever the agent sends along is ignored.
    if (op == u"push" || op == u"pull") {
        auto answering = network(repo, op == u"push" ? GitNetworkAct::push : GitNetworkAct::pull);
        co_return co_await std::move(answering);
    }
    co_return errorAnswer(u"unknown git op: " + op);
}

Task<Value> AgentGitTools::status(SidecarGitRepo repo)
{
    auto reading = engineCall<GitStatus>([repo](GitOpDone<GitStatus> done) { repo.status(done); });
    const GitStatus status = co_await std::move(reading);
    Value answer = Value::map();
    const MapRef& map = answer.toMap();
    // "branch" is present even without a branch, then as null, whereas "upstream" is left out when
    // there is none.
    map->insert(u"branch"_qs, status.branch ? Value(*status.branch) : Value());
    if (status.upstream)
        map->insert(u"upstream"_qs, *status.upstream);
    map->insert(u"ahead"_qs, status.ahead);
    map->insert(u"behind"_qs, status.behind);
    // This is the state of the repository as a whole, independent of the entries: "clean" can
    // stand beside a filled "changes" list.
    map->insert(u"state"_qs, status.state.isEmpty() ? u"clean"_qs : status.state);
    ValueList changes;
    for (const GitStatusEntry& entry : status.entries) {
        // Each path gets one word: a conflict wins, then the working tree, then the index. Index
        // "added" with worktree "modified" shows "modified"; with worktree "none" it shows
        // "added".
        const QString shown = entry.conflicted          ? u"conflicted"_qs
                              : entry.worktree != u"none" ? entry.worktree
                                                          : entry.index;
        changes.push_back(object({{u"path"_qs, entry.path}, {u"status"_qs, shown}}));
    }
    map->insert(u"changes"_qs, Value::list(std::move(changes)));
    co_return answer;
}

Task<Value> AgentGitTools::log(SidecarGitRepo repo, ValueMap arguments)
{
    // Already within 1 to 200 here, so the engine is not asked for an unbounded history. Only
    // commits reachable from HEAD are listed.
    const int limit = logLimit(arguments);
    auto reading = engineCall<GitLog>([repo, limit](GitOpDone<GitLog> done) {
        repo.log(limit, {QStringLiteral("HEAD")}, done);
    });
    const GitLog history = co_await std::move(reading);
    ValueList commits;
    for (const GitCommit& commit : history.commits)
        commits.push_back(object({{u"sha"_qs, shortId(commit.oid)},
                                  {u"message"_qs, commit.summary},
                                  {u"author"_qs, commit.authorName},
                                  {u"date"_qs, isoUtc(commit.time)}}));
    co_return object({{u"commits"_qs, Value::list(std::move(commits))}});
}

Task<Value> AgentGitTools::commit(SidecarGitRepo repo, ValueMap arguments)
{
    const QString message = textArgument(arguments, u"message"_qs).value_or(QString()).trimmed();
    // Absent or null paths stay none, while an empty list is passed on as an empty list; the
    // engine can tell the two apart.
    std::optional<QStringList> paths;
    const Value given = arguments.value(u"paths"_qs);
    if (!given.isNull()) {
        if (!given.isList())
            throw ArgumentError{u"\"paths\" must be a list of texts"_qs};
        paths.emplace();
        for (const Value& item : *given.toList()) {
            if (!item.isString())
                throw ArgumentError{u"\"paths\" must be a list of texts"_qs};
            paths->append(item.toString());
        }
    }
    // Trimming made a message of blanks empty, so it is refused too. The paths were checked before
    // this, so a wrong type there is reported first.
    if (message.isEmpty())
        co_return errorAnswer(u"a commit message is required — say what changed and why"_qs);
    auto committing = engineCall<GitCommitResult>([repo, message, paths](GitOpDone<GitCommitResult> done) {
        repo.commit(message, paths, done);
    });
    const GitCommitResult made = co_await std::move(committing);
    co_return object({{u"sha"_qs, shortId(made.oid)}, {u"files"_qs, made.filesChanged}});
}

Task<Value> AgentGitTools::branch(SidecarGitRepo repo, ValueMap arguments)
{
    // Both texts are read before anything is done, so a "switch" of the wrong type also stops a
    // creation. When both are given, "create" wins and "switch" is ignored.
    const QString create = textArgument(arguments, u"create"_qs).value_or(QString()).trimmed();
    const QString switchTo = textArgument(arguments, u"switch"_qs).value_or(QString()).trimmed();
    if (!create.isEmpty()) {
        auto creating = engineCall<GitCheckoutResult>([repo, create](GitOpDone<GitCheckoutResult> done) {
            repo.createBranch(create, QStringLiteral("HEAD"), done);
        });
        // The result is not used; awaiting it makes sure the branch exists before the answer says
        // so, and lets a failure through to call().
        co_await std::move(creating);
        co_return object({{u"current"_qs, create}, {u"created"_qs, true}});
    }
    if (!switchTo.isEmpty()) {
        auto switching = engineCall<GitCheckoutResult>([repo, switchTo](GitOpDone<GitCheckoutResult> done) {
            repo.checkout(switchTo, done);
        });
        co_await std::move(switching);
        co_return object({{u"current"_qs, switchTo}, {u"created"_qs, false}});
    }
    auto listing = engineCall<GitBranches>([repo](GitOpDone<GitBranches> done) { repo.branches(done); });
    const GitBranches branches = co_await std::move(listing);
    // Stays empty when no local branch is the head, as with a detached HEAD.
    QString current;
    ValueList names;
    for (const GitBranch& local : branches.local) {
        if (local.isHead && current.isEmpty())
            current = local.name;
        names.push_back(local.name);
    }
    co_return object({{u"current"_qs, current}, {u"branches"_qs, Value::list(std::move(names))}});
}

Task<Value> AgentGitTools::remote(SidecarGitRepo repo, ValueMap arguments)
{
    const QString url = textArgument(arguments, u"url"_qs).value_or(QString()).trimmed();
    // Without an address the operation only lists the remotes.
    if (!url.isEmpty()) {
        // Tested before the engine is touched, so a refused address changes nothing. An address
        // with a password gets the same answer as one that is unsafe.
        if (unsafeRemoteReason(url) || !splitPasswordFromUrl(url).password.isEmpty())
            co_return errorAnswer(u"the remote must be an https or ssh address"_qs);
        auto listing = engineCall<std::vector<GitRemote>>(
            [repo](GitOpDone<std::vector<GitRemote>> done) { repo.remotes(done); });
        const std::vector<GitRemote> before = co_await std::move(listing);
        // Git will not add a remote that exists, nor change the address of one that does not, so
        // this decides between the two calls below.
        const bool hasOrigin = std::any_of(before.begin(), before.end(),
                                           [](const GitRemote& r) { return r.name == u"origin"; });
        auto setting = engineCall<GitNothing>([repo, url, hasOrigin](GitOpDone<GitNothing> done) {
            if (hasOrigin)
                repo.remoteSetUrl(url, done);
            else
                repo.remoteAdd(url, done);
        });
        co_await std::move(setting);
    }
    // Read again after the change, because the list fetched above still shows the old origin.
    auto listing = engineCall<std::vector<GitRemote>>(
        [repo](GitOpDone<std::vector<GitRemote>> done) { repo.remotes(done); });
    const std::vector<GitRemote> remotes = co_await std::move(listing);
    ValueList entries;
    for (const GitRemote& entry : remotes)
        entries.push_back(object({{u"name"_qs, entry.name},
                                  {u"url"_qs, entry.fetchUrl ? Value(*entry.fetchUrl) : Value()}}));
    co_return object({{u"remotes"_qs, Value::list(std::move(entries))}});
}

Task<Value> AgentGitTools::network(SidecarGitRepo repo, GitNetworkAct act)
{
    // The card says where the work goes: an agent may just have pointed origin elsewhere.
    auto listing = engineCall<std::vector<GitRemote>>(
        [repo](GitOpDone<std::vector<GitRemote>> done) { repo.remotes(done); });
    const std::vector<GitRemote> remotes = co_await std::move(listing);
    QString destination;
    // An origin without a fetch address leaves the destination empty and is answered like a
    // missing one. The user part is taken off before the address is handed on.
    for (const GitRemote& entry : remotes)
        if (entry.name == u"origin" && entry.fetchUrl)
            destination = withoutUserInfo(*entry.fetchUrl);
    if (destination.isEmpty())
        co_return errorAnswer(u"the repository has no remote \"origin\" — set one with "
                              u"quorl_git_remote first"_qs);
    // Nothing is sent here: the engine call sits inside the function and starts when that is run.
    // It captures repo by value because network() may have finished by then.
    NetworkRun runAct;
    if (act == GitNetworkAct::push) {
        runAct = [repo]() -> Task<Result<void>> {
            auto pushing = engineCall<GitPushResult>([repo](GitOpDone<GitPushResult> done) {
                repo.push(std::nullopt, std::nullopt, false, done);
            });
            // The handlers in call() no longer cover this code when it runs, so an engine failure
            // is turned into the Result that the deferral reads.
            try {
                co_await std::move(pushing);
            } catch (const GitError& error) {
                co_return failedRun(describe(error));
            }
            co_return Result<void>{};
        };
    } else {
        runAct = [repo]() -> Task<Result<void>> {
            auto pulling = engineCall<GitMergeOutcome>([repo](GitOpDone<GitMergeOutcome> done) {
                // Rebase replays the local commits on top of the fetched ones instead of joining
                // both with a merge commit.
                repo.pull(std::nullopt, PullStrategy::rebase, done);
            });
            try {
                co_await std::move(pulling);
            } catch (const GitError& error) {
                co_return failedRun(describe(error));
            }
            co_return Result<void>{};
        };
    }
    // Gives back the deferral's own answer without waiting for the act.
    co_return m_options.deferNetwork(act, repo.root(), destination, std::move(runAct));
}

Task<Value> AgentGitTools::clone(Value arguments)
{
    const ValueMap given = arguments.isMap() ? *arguments.toMap() : ValueMap();
    const QString url = textArgument(given, u"url"_qs).value_or(QString()).trimmed();
    if (url.isEmpty())
        co_return errorAnswer(u"a repository url is required"_qs);
    // Comes before projectsFolder(), which makes the folder when it is missing, so a refused
    // address leaves nothing behind on disk.
    if (!cloneAddressAllowed(url))
        co_return errorAnswer(u"a repository url must be https or ssh"_qs);
    const std::optional<QString> projects =
        m_options.projectsFolder ? m_options.projectsFolder() : std::nullopt;
    if (!projects || projects->isEmpty())
        co_return errorAnswer(
            u"there is nowhere to put it — the projects folder is not available"_qs);
    // Brought to forward slashes without a trailing one before the name is added: "C:\work\" and
    // "app" give "C:/work/app".
    QString target = *projects;
    target.replace(u'\\', u'/');
    while (target.size() > 1 && target.endsWith(u'/'))
        target.chop(1);
    target += u'/' + folderFor(url);
    const Value branchArgument = given.value(u"branch"_qs);
    // Copied so that the act holds the function itself and not this object.
    auto engineOf = m_options.engineOf;
    NetworkRun runAct = [engineOf, target, url, branchArgument]() -> Task<Result<void>> {
        // "branch" is read only now, after consent; a wrong type fails the act.
        std::optional<QString> branch;
        // Null and blank text both leave the branch unset.
        if (!branchArgument.isNull()) {
            if (!branchArgument.isString())
                co_return failedRun(u"\"branch\" must be a text"_qs);
            const QString trimmed = branchArgument.toString().trimmed();
            if (!trimmed.isEmpty())
                branch = trimmed;
        }
        // Fetched when the act runs, so it uses the engine current at that time, not the one from
        // when the agent asked.
        const std::shared_ptr<SidecarGitEngine> engine = engineOf();
        auto cloning = engineCall<SidecarGitRepo>([engine, target, url, branch](GitOpDone<SidecarGitRepo> done) {
            engine->clone(target, url, branch, done);
        });
        try {
            co_await std::move(cloning);
        } catch (const GitError& error) {
            co_return failedRun(describe(error));
        }
        co_return Result<void>{};
    };
    // The folder passed on is the full target, with the repository's name, not the projects
    // folder.
    co_return m_options.deferNetwork(GitNetworkAct::clone, target, std::nullopt,
                                     std::move(runAct));
}

} // namespace quorl
