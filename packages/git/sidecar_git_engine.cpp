/*
 * Turns typed git calls into named requests with a map of arguments for SidecarClient, and the
 * replies back into typed results. Repository methods build the map with `object` and `put`, then
 * give it to `run` with the operation name and a decoder; `run` adds the repository root and folds
 * engine errors and decoding errors into one result type. The engine-level methods call the client
 * directly, and `open`, `init` and `clone` hand out a repository handle that shares it. Before
 * using the client they pass `refuseWithoutClient`, which reports an error when there is none;
 * `dispose` makes that check itself.
 */
#include "git/sidecar_git_engine.h"

#include "base/value_map.h"
#include "engine/timer.h"

namespace quorl {

namespace {

// Builds an argument map in one expression. Keys are char16_t literals because `fromUtf16` without
// a length reads up to the terminating zero, so a key must be zero-terminated.
Value object(std::initializer_list<std::pair<const char16_t*, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(QString::fromUtf16(key), value);
    return map;
}

// Adds one entry to a map that `object` has already built. The methods use it for optional
// arguments, so that an absent one leaves its key out of the request instead of sending an empty
// value.
void put(Value& map, const char16_t* key, Value value)
{
    map.toMap()->insert(QString::fromUtf16(key), std::move(value));
}

Value textList(const QStringList& texts)
{
    ValueList items;
    for (const QString& text : texts)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

// The error that `refuseWithoutClient` passes on when the engine object was built without an
// executable path.
GitError noEngine()
{
    return GitError(GitErrorCode::engineMissing,
                    u"this build of the editor ships no git engine"_qs);
}

// A decoder for operations whose reply carries nothing the caller needs: it never throws, so once
// the engine has replied without an error the operation succeeds, whatever the reply contains.
template <class T> std::function<T(const Value&)> ignoring()
{
    return [](const Value&) { return T{}; };
}

} // namespace

QString wireName(PullStrategy strategy)
{
    switch (strategy) {
    case PullStrategy::rebase:
        return u"rebase"_qs;
    case PullStrategy::merge:
        return u"merge"_qs;
    // Covers `ffOnly` and also a value added to the enum later, which would silently be sent as
    // ff_only until it gets its own case.
    default:
        return u"ff_only"_qs;
    }
}

QString wireName(MergeFavor favor)
{
    switch (favor) {
    case MergeFavor::ours:
        return u"ours"_qs;
    case MergeFavor::theirs:
        return u"theirs"_qs;
    // Covers `normal`; as with the pull strategy, a new enum value without a case would end up
    // here unnoticed.
    default:
        return u"normal"_qs;
    }
}

SidecarGitRepo::SidecarGitRepo(std::shared_ptr<SidecarClient> client, QString root)
    : m_client(std::move(client))
    , m_root(std::move(root))
{}

// The shared path of the repository requests. `T` has to be named at each call, as it cannot be
// deduced from a lambda or function passed for a std::function parameter. The template is defined
// here and not in the header, so only this source file can instantiate it.
template <class T>
void SidecarGitRepo::run(const QString& op, Value args, std::function<T(const Value&)> decode,
                         GitOpDone<T> done) const
{
    // Both callbacks are moved into the completion because the reply arrives after `run` has
    // returned. `m_root` goes along as the repository, which is why no method puts the root in its
    // arguments.
    m_client->call(op, m_root, std::move(args),
                   [decode = std::move(decode), done = std::move(done)](GitResult reply) {
                       // An engine error goes on unchanged as the GitError alternative of
                       // GitOpError. This check must precede the decoding, since `*reply` is only
                       // valid when the reply holds a value.
                       if (!reply) {
                           done(tl::unexpected(GitOpError(reply.error())));
                           return;
                       }
                       try {
                           done(decode(*reply));
                       } catch (const GitDecodeError& wrong) {
                           // Decoders report a malformed reply by throwing GitDecodeError; here it
                           // becomes the Error alternative, so the exception does not travel into
                           // the client that runs this completion.
                           done(tl::unexpected(GitOpError(wrong.error)));
                       }
                   });
}

void SidecarGitRepo::status(GitOpDone<GitStatus> done) const
{
    run<GitStatus>(u"status"_qs, object({{u"includeIgnored", false}}), GitStatus::fromJson,
                   std::move(done));
}

void SidecarGitRepo::log(int limit, QStringList from, GitOpDone<GitLog> done) const
{
    // An empty start list means the current HEAD, so the request always names at least one
    // starting point.
    if (from.isEmpty())
        from = {u"HEAD"_qs};
    run<GitLog>(u"log"_qs, object({{u"from", textList(from)}, {u"limit", limit}, {u"skip", 0}}),
                GitLog::fromJson, std::move(done));
}

void SidecarGitRepo::branches(GitOpDone<GitBranches> done) const
{
    run<GitBranches>(u"branches"_qs, Value::map(), GitBranches::fromJson, std::move(done));
}

void SidecarGitRepo::remotes(GitOpDone<std::vector<GitRemote>> done) const
{
    run<std::vector<GitRemote>>(u"remote_list"_qs, Value::map(), decodeRemotes, std::move(done));
}

void SidecarGitRepo::configGet(
    bool all, GitOpDone<std::vector<std::pair<QString, std::optional<QString>>>> done) const
{
    // The same list is sent with the request and captured by value in the decoder, which needs it
    // after this method has returned. Using one list for both keeps the decoded pairs matched to
    // the keys asked for.
    const QStringList keys{u"user.name"_qs, u"user.email"_qs};
    run<std::vector<std::pair<QString, std::optional<QString>>>>(
        u"config_get"_qs,
        object({{u"keys", textList(keys)}, {u"scope", all ? u"all"_qs : u"repo"_qs}}),
        [keys](const Value& reply) { return decodeConfigValues(reply, keys); }, std::move(done));
}

void SidecarGitRepo::configSet(const QHash<QString, QString>& values,
                               GitOpDone<GitNothing> done) const
{
    // Inserts user.name and user.email first, in that order, because a QHash iterates in no fixed
    // order. With user.email, core.editor and user.name given, the inserts run user.name,
    // user.email, core.editor.
    Value map = Value::map();
    for (const QString& key : {u"user.name"_qs, u"user.email"_qs})
        if (values.contains(key))
            map.toMap()->insert(key, values.value(key));
    // Adds the remaining keys; the `contains` test skips the two that the first loop may have
    // inserted already.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!map.toMap()->contains(it.key()))
            map.toMap()->insert(it.key(), it.value());
    run<GitNothing>(u"config_set"_qs, object({{u"values", map}}), ignoring<GitNothing>(),
                    std::move(done));
}

// Asks only for what lies under the prefixes quorl and data. The limits travel with the request,
// 262144 being 256 * 1024 bytes, and nothing on this side checks the reply against them.
void SidecarGitRepo::readTree(const QString& rev,
                              GitOpDone<std::vector<std::pair<QString, QString>>> done) const
{
    run<std::vector<std::pair<QString, QString>>>(
        u"read_tree"_qs,
        object({{u"rev", rev},
                {u"prefixes", textList({u"quorl"_qs, u"data"_qs})},
                {u"maxBytes", 262144},
                {u"maxFiles", 400}}),
        decodeReadTree, std::move(done));
}

void SidecarGitRepo::showBlob(const QString& rev, const QString& path,
                              GitOpDone<GitBlob> done) const
{
    run<GitBlob>(u"show_blob"_qs, object({{u"rev", rev}, {u"path", path}, {u"force", false}}),
                 GitBlob::fromJson, std::move(done));
}

void SidecarGitRepo::mergeFile(const GitConflictEntry& entry, MergeFavor favor,
                               GitOpDone<GitMergedFile> done) const
{
    // A side the conflict entry lacks is left out of the arguments. For a file added on both
    // branches there is no common ancestor, so path, ours and theirs are sent without an ancestor
    // key.
    Value args = object({{u"path", entry.path}});
    if (entry.ancestor)
        put(args, u"ancestor", *entry.ancestor);
    if (entry.ours)
        put(args, u"ours", *entry.ours);
    if (entry.theirs)
        put(args, u"theirs", *entry.theirs);
    put(args, u"favor", wireName(favor));
    put(args, u"labels", object({{u"ours", u"ours"_qs}, {u"theirs", u"theirs"_qs}}));
    run<GitMergedFile>(u"merge_file"_qs, args, GitMergedFile::fromJson, std::move(done));
}

void SidecarGitRepo::diffNameStatus(const QString& from, const QString& to,
                                    GitOpDone<std::vector<GitNameStatus>> done) const
{
    run<std::vector<GitNameStatus>>(u"diff_name_status"_qs, object({{u"from", from}, {u"to", to}}),
                                    decodeNameStatus, std::move(done));
}

// A request for a branch switch with two fixed choices: uncommitted changes are to be carried
// along, and a branch may be created from a remote one. Callers cannot vary either of them.
void SidecarGitRepo::checkout(const QString& branch, GitOpDone<GitCheckoutResult> done) const
{
    run<GitCheckoutResult>(
        u"checkout"_qs,
        object({{u"branch", branch}, {u"dirty", u"carry"_qs}, {u"createFromRemote", true}}),
        GitCheckoutResult::fromJson, std::move(done));
}

// The remote is fixed to origin here, as it is in `pull`, `push` and the three methods that add,
// change and remove a remote. Supporting a second remote means changing all six together.
void SidecarGitRepo::fetch(const std::optional<GitAuth>& auth, GitOpDone<GitFetchResult> done) const
{
    Value args = object({{u"remote", u"origin"_qs}, {u"prune", true}});
    if (auth)
        put(args, u"auth", auth->toJson());
    run<GitFetchResult>(u"fetch"_qs, args, GitFetchResult::fromJson, std::move(done));
}

void SidecarGitRepo::pull(const std::optional<GitAuth>& auth, PullStrategy strategy,
                          GitOpDone<GitMergeOutcome> done) const
{
    Value args = object({{u"remote", u"origin"_qs}, {u"strategy", wireName(strategy)}});
    if (auth)
        put(args, u"auth", auth->toJson());
    run<GitMergeOutcome>(u"pull"_qs, args, GitMergeOutcome::fromJson, std::move(done));
}

void SidecarGitRepo::push(const std::optional<GitAuth>& auth, const std::optional<QString>& branch,
                          bool remove, GitOpDone<GitPushResult> done) const
{
    Value args = object({{u"remote", u"origin"_qs}});
    // Without a branch the key is omitted, which leaves the choice of branch to the engine.
    if (branch)
        put(args, u"branch", *branch);
    // `setUpstream` is sent as true and `force` as false on every push, including one that deletes
    // the remote branch.
    put(args, u"setUpstream", true);
    put(args, u"force", false);
    // The parameter is called `remove` because `delete` is a reserved word in C++; the engine's
    // key is still delete.
    put(args, u"delete", remove);
    if (auth)
        put(args, u"auth", auth->toJson());
    run<GitPushResult>(u"push"_qs, args, GitPushResult::fromJson, std::move(done));
}

void SidecarGitRepo::merge(const QString& branch, PullStrategy strategy,
                           GitOpDone<GitMergeOutcome> done) const
{
    run<GitMergeOutcome>(u"merge"_qs,
                         object({{u"branch", branch}, {u"strategy", wireName(strategy)}}),
                         GitMergeOutcome::fromJson, std::move(done));
}

void SidecarGitRepo::rebase(const QString& onto, GitOpDone<GitMergeOutcome> done) const
{
    run<GitMergeOutcome>(u"rebase"_qs, object({{u"onto", onto}}), GitMergeOutcome::fromJson,
                         std::move(done));
}

// The request carries no arguments, so the engine must work out from the repository itself which
// operation is in progress. The same holds for `abortOperation`.
void SidecarGitRepo::continueOperation(GitOpDone<GitMergeOutcome> done) const
{
    run<GitMergeOutcome>(u"continue"_qs, Value::map(), GitMergeOutcome::fromJson, std::move(done));
}

void SidecarGitRepo::abortOperation(GitOpDone<GitMergeOutcome> done) const
{
    run<GitMergeOutcome>(u"abort"_qs, Value::map(), GitMergeOutcome::fromJson, std::move(done));
}

void SidecarGitRepo::markResolved(const QString& path, const std::optional<QString>& content,
                                  bool remove, GitOpDone<std::int64_t> done) const
{
    // `content` is optional in the strict sense: an empty string is still sent, as empty content,
    // while nullopt leaves the key out.
    Value args = object({{u"path", path}});
    if (content)
        put(args, u"content", *content);
    put(args, u"remove", remove);
    run<std::int64_t>(
        u"mark_resolved"_qs, args,
        [](const Value& reply) {
            // `toMap()` can be used without a check because the client delivers a result that is
            // not a map as {"value": v}. A bare 3 would therefore arrive under "value" and not be
            // read as the remaining count.
            const Value remaining = reply.toMap()->value(u"remaining"_qs);
            // A null count is read as 0, a number is converted to an integer, and anything else,
            // such as the text "2", fails with a TypeError that `run` catches and passes to the
            // caller.
            if (remaining.isNull())
                return std::int64_t(0);
            if (!remaining.isNumber())
                throw GitDecodeError{Error(u"TypeError"_qs, u"\"remaining\" must be a number"_qs)};
            return std::int64_t(remaining.toNumber());
        },
        std::move(done));
}

void SidecarGitRepo::branchSetUpstream(const QString& name, const QString& upstream,
                                       GitOpDone<GitNothing> done) const
{
    run<GitNothing>(u"branch_set_upstream"_qs, object({{u"name", name}, {u"upstream", upstream}}),
                    ignoring<GitNothing>(), std::move(done));
}

// The mode is fixed to mixed, which in git moves the branch and resets the index but leaves the
// files in the working tree as they are.
void SidecarGitRepo::reset(const QString& target, GitOpDone<GitResetResult> done) const
{
    run<GitResetResult>(u"reset"_qs, object({{u"target", target}, {u"mode", u"mixed"_qs}}),
                        GitResetResult::fromJson, std::move(done));
}

void SidecarGitRepo::remoteAdd(const QString& url, GitOpDone<GitNothing> done) const
{
    run<GitNothing>(u"remote_add"_qs, object({{u"name", u"origin"_qs}, {u"url", url}}),
                    ignoring<GitNothing>(), std::move(done));
}

void SidecarGitRepo::remoteSetUrl(const QString& url, GitOpDone<GitNothing> done) const
{
    run<GitNothing>(u"remote_set_url"_qs, object({{u"name", u"origin"_qs}, {u"url", url}}),
                    ignoring<GitNothing>(), std::move(done));
}

void SidecarGitRepo::remoteRemove(GitOpDone<GitNothing> done) const
{
    run<GitNothing>(u"remote_remove"_qs, object({{u"name", u"origin"_qs}}), ignoring<GitNothing>(),
                    std::move(done));
}

void SidecarGitRepo::headSet(const QString& branch, GitOpDone<GitHead> done) const
{
    run<GitHead>(
        u"head_set"_qs, object({{u"branch", branch}}),
        [](const Value& reply) {
            const Value head = reply.toMap()->value(u"head"_qs);
            // Null is accepted and anything else that is not a map is refused, so
            // `GitHead::fromJson` below is only ever given a map, an empty one standing in for
            // null.
            if (!head.isNull() && !head.isMap())
                throw GitDecodeError{Error(u"TypeError"_qs, u"\"head\" must be an object"_qs)};
            return GitHead::fromJson(head.isMap() ? head : Value::map());
        },
        std::move(done));
}

// Creates the branch and switches to it in one request, which is why the result is a checkout
// result. An empty target means HEAD, and `dirty` is set as in `checkout`.
void SidecarGitRepo::createBranch(const QString& name, const QString& target,
                                  GitOpDone<GitCheckoutResult> done) const
{
    run<GitCheckoutResult>(u"branch_create"_qs,
                           object({{u"name", name},
                                   {u"target", target.isEmpty() ? u"HEAD"_qs : target},
                                   {u"checkout", true},
                                   {u"dirty", u"carry"_qs}}),
                           GitCheckoutResult::fromJson, std::move(done));
}

// Sends `force` as true, so a caller that wants to warn about unmerged commits has to do so before
// calling.
void SidecarGitRepo::deleteBranch(const QString& name, GitOpDone<GitNothing> done) const
{
    run<GitNothing>(u"branch_delete"_qs, object({{u"name", name}, {u"force", true}}),
                    ignoring<GitNothing>(), std::move(done));
}

void SidecarGitRepo::commit(const QString& message, const std::optional<QStringList>& paths,
                            GitOpDone<GitCommitResult> done) const
{
    // Unlike the optional arguments elsewhere, `paths` and `author` are always present, holding a
    // default Value when unset. For paths, nullopt and an empty list thus remain different
    // requests: a default Value against a list with no items.
    run<GitCommitResult>(u"commit"_qs,
                         object({{u"message", message},
                                 {u"paths", paths ? textList(*paths) : Value()},
                                 {u"author", Value()},
                                 {u"allowEmpty", false}}),
                         GitCommitResult::fromJson, std::move(done));
}

SidecarGitEngine::SidecarGitEngine(std::optional<QString> enginePath,
                                   std::function<void(const QString&)> onStderr)
{
    // Leaves `m_client` null, the state that `refuseWithoutClient` and `dispose` test for.
    // `onStderr` is dropped, as there is no process whose output it could receive.
    if (!enginePath)
        return;
    SidecarClient::Options options;
    options.onStderr = std::move(onStderr);
    m_client = std::make_shared<SidecarClient>(*enginePath, std::move(options));
}

SidecarGitEngine::SidecarGitEngine(std::shared_ptr<SidecarClient> client)
    : m_client(std::move(client))
{}

// Returns true when it has taken over the failure, and the caller must then return at once,
// because `m_client` is null. On false nothing was scheduled and `fail` will not be called.
bool SidecarGitEngine::refuseWithoutClient(const std::function<void(GitOpError)>& fail)
{
    if (m_client)
        return false;
    // Still never inside the call.
    std::erase_if(m_deferred, [](const Timer& timer) { return !timer.isActive(); });
    // The zero-delay timer lets the caller finish before the error arrives. `fail` is captured by
    // copy, since the reference is to a temporary that is gone by then. The timer is kept in
    // `m_deferred`, and the erase above drops those that have fired, so the list does not grow
    // with each refused call.
    m_deferred.push_back(Timer::singleShot(Duration{0}, [fail] { fail(GitOpError(noEngine())); }));
    return true;
}

// The path serves twice: as the repository of this request and as the root of the handle that
// `done` receives.
void SidecarGitEngine::open(const QString& path, GitOpDone<SidecarGitRepo> done)
{
    if (refuseWithoutClient([done](GitOpError e) { done(tl::unexpected(e)); }))
        return;
    // The completion holds its own shared pointer to the client, so the client lives at least as
    // long as the completion, and the handle it creates goes on sharing it.
    m_client->call(u"open"_qs, path, Value::map(),
                   [client = m_client, path, done](GitResult reply) {
                       if (!reply)
                           return done(tl::unexpected(GitOpError(reply.error())));
                       // Decodes the state only to check that the reply is well formed, then
                       // discards it; a caller who wants the state asks the new handle for it.
                       try {
                           (void)GitRepoState::fromJson(*reply);
                       } catch (const GitDecodeError& wrong) {
                           return done(tl::unexpected(GitOpError(wrong.error)));
                       }
                       done(SidecarGitRepo(client, path));
                   });
}

// Works as `open` does, with the same check of the reply, but has the engine create a repository
// that is not bare, with the given initial branch.
void SidecarGitEngine::init(const QString& path, const QString& initialBranch,
                            GitOpDone<SidecarGitRepo> done)
{
    if (refuseWithoutClient([done](GitOpError e) { done(tl::unexpected(e)); }))
        return;
    m_client->call(u"init"_qs, path, object({{u"initialBranch", initialBranch}, {u"bare", false}}),
                   [client = m_client, path, done](GitResult reply) {
                       if (!reply)
                           return done(tl::unexpected(GitOpError(reply.error())));
                       try {
                           (void)GitRepoState::fromJson(*reply);
                       } catch (const GitDecodeError& wrong) {
                           return done(tl::unexpected(GitOpError(wrong.error)));
                       }
                       done(SidecarGitRepo(client, path));
                   });
}

void SidecarGitEngine::clone(const QString& path, const QString& url,
                             const std::optional<QString>& branch, GitOpDone<SidecarGitRepo> done)
{
    if (refuseWithoutClient([done](GitOpError e) { done(tl::unexpected(e)); }))
        return;
    Value args = object({{u"url", url}});
    if (branch)
        put(args, u"branch", *branch);
    // The reply's content is not looked at: a clone counts as successful as soon as the engine
    // reports no error, and the handle is rooted at the target path.
    m_client->call(u"clone"_qs, path, args, [client = m_client, path, done](GitResult reply) {
        if (!reply)
            return done(tl::unexpected(GitOpError(reply.error())));
        done(SidecarGitRepo(client, path));
    });
}

void SidecarGitEngine::probeRemote(const QString& path, const QString& url,
                                   const std::optional<GitAuth>& auth, GitOpDone<GitLsRemote> done)
{
    if (refuseWithoutClient([done](GitOpError e) { done(tl::unexpected(e)); }))
        return;
    Value args = object({{u"url", url}});
    if (auth)
        put(args, u"auth", auth->toJson());
    // A remote can be probed before there is a repository, so an empty path is replaced by ".",
    // and the request still names a folder.
    m_client->call(u"ls_remote"_qs, path.isEmpty() ? u"."_qs : path, args, [done](GitResult reply) {
        if (!reply)
            return done(tl::unexpected(GitOpError(reply.error())));
        try {
            done(GitLsRemote::fromJson(*reply));
        } catch (const GitDecodeError& wrong) {
            done(tl::unexpected(GitOpError(wrong.error)));
        }
    });
}

void SidecarGitEngine::configure(const GitEngineConfig& config, GitOpDone<GitNothing> done)
{
    if (refuseWithoutClient([done](GitOpError e) { done(tl::unexpected(e)); }))
        return;
    // Goes through the client's own `configure` and not `call`, because the client also stores the
    // configuration and sends it again after each later engine start.
    m_client->configure(config, [done](GitResult reply) {
        if (!reply)
            return done(tl::unexpected(GitOpError(reply.error())));
        done(GitNothing{});
    });
}

void SidecarGitEngine::dispose(std::function<void()> done)
{
    // With no client there is no engine to wait for, so `done` runs inside this call; otherwise it
    // runs once the engine is gone.
    if (!m_client) {
        done();
        return;
    }
    m_client->dispose(std::move(done));
}

} // namespace quorl
