/*
 * Decodes the engine's JSON replies into typed git records. The fromJson methods and the decode
 * functions read fields through a few small helpers, which settle one policy: a missing or null
 * field gives a default, while a field of the wrong type mostly throws GitDecodeError. Some reads
 * discard their result with (void); they are there for the type check alone, so a malformed reply
 * is refused even where the record does not keep the field. Nested records are decoded by passing
 * the inner map to the fromJson of their own type.
 */
#include "git/git_records.h"

#include "base/value_fields.h"
#include "base/value_map.h"

#include <cmath>

namespace quorl {

namespace {

// Never returns, so a helper can go on to use the value right after its type test.
[[noreturn]] void typeError(QStringView key, const char* wanted)
{
    throw GitDecodeError{Error(u"TypeError"_qs, u"\"" + key.toString() + u"\" must be " +
                                                    QString::fromLatin1(wanted))};
}

// Anything that is not a map reads as a map without fields, and a record decoded from it gets its
// defaults. The shared empty map is static because a reference to it is returned.
const ValueMap& mapOf(const Value& value)
{
    static const ValueMap empty;
    return value.isMap() ? *value.toMap() : empty;
}

Value member(const Value& map, QStringView key)
{
    return value_fields::field(mapOf(map), key);
}

// Absent and null are the same here; any other type than text throws.
std::optional<QString> text(const Value& map, QStringView key)
{
    const Value v = member(map, key);
    if (v.isNull())
        return std::nullopt;
    if (!v.isString())
        typeError(key, "a string");
    return v.toString();
}

// The fallback replaces only a missing or null field. An empty text is kept as it is, and a wrong
// type still throws.
QString textOr(const Value& map, QStringView key, const QString& fallback = {})
{
    return text(map, key).value_or(fallback);
}

std::optional<std::int64_t> number(const Value& map, QStringView key)
{
    const Value v = member(map, key);
    if (v.isNull())
        return std::nullopt;
    if (!v.isNumber())
        typeError(key, "a number");
    // A number outside the 64-bit range is clamped, not refused.
    return value_fields::saturatedInt64(v).value_or(0);
}

// Unlike the other readers this one does not throw: whatever is not the boolean true, a number or
// a text included, counts as false.
bool flag(const Value& map, QStringView key)
{
    const Value v = member(map, key);
    return v.isBool() && v.toBool();
}

// A field that is not a list throws, but items in it that are not texts are dropped, so the result
// can be shorter than the list sent.
QStringList texts(const Value& map, QStringView key)
{
    const Value v = member(map, key);
    if (v.isNull())
        return {};
    if (!v.isList())
        typeError(key, "a list");
    QStringList out;
    for (const Value& item : *v.toList())
        if (item.isString())
            out.append(item.toString());
    return out;
}

// Stricter than texts: one item that is not a map refuses the whole list.
std::vector<Value> objects(const Value& map, QStringView key)
{
    const Value v = member(map, key);
    if (v.isNull())
        return {};
    if (!v.isList())
        typeError(key, "a list");
    std::vector<Value> out;
    for (const Value& item : *v.toList()) {
        if (!item.isMap())
            typeError(key, "a list of objects");
        out.push_back(item);
    }
    return out;
}

// A missing object becomes an empty map, which lets the caller hand the result straight to a
// nested fromJson.
Value object(const Value& map, QStringView key)
{
    const Value v = member(map, key);
    if (v.isNull())
        return Value::map();
    if (!v.isMap())
        typeError(key, "an object");
    return v;
}

// The engine sends whole seconds since 1970 and Qt takes milliseconds, so 1700000000 becomes
// 1700000000000. The result is in UTC whatever the local zone.
QDateTime utcSeconds(std::int64_t seconds)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

// T needs a static fromJson taking a Value. The order of the list is kept, and a missing list
// gives an empty vector.
template <class T> std::vector<T> each(const Value& map, QStringView key)
{
    std::vector<T> out;
    for (const Value& item : objects(map, key))
        out.push_back(T::fromJson(item));
    return out;
}

} // namespace

// This map carries the token itself, so it must not be used where toText is meant.
Value GitAuth::toJson() const
{
    Value json = Value::map();
    json.toMap()->insert(u"username"_qs, username);
    json.toMap()->insert(u"token"_qs, token);
    return json;
}

QString GitAuth::toText() const
{
    // The token is left out even when it is empty, so the text does not tell whether one is set.
    return u"GitAuth(" + username + u", <redacted>)";
}

GitHead GitHead::fromJson(const Value& map)
{
    // The fields are filled by position here and in the similar returns below, so their order has
    // to follow the declaration of the struct.
    return GitHead{text(map, u"branch"), flag(map, u"detached"), flag(map, u"unborn"),
                   text(map, u"oid")};
}

GitRepoState GitRepoState::fromJson(const Value& map)
{
    // Without a "head" the nested record has no branch and no oid, and both of its flags are
    // false.
    return GitRepoState{text(map, u"root"), text(map, u"gitDir"), flag(map, u"isBare"),
                        text(map, u"state"), GitHead::fromJson(object(map, u"head"))};
}

// Reduces the two sides of a status to one word, and the order of the tests decides. A conflict
// wins over everything, then the worktree counts before the index: deleted in the index but
// modified in the worktree gives "modified".
QString GitStatusEntry::kind() const
{
    if (conflicted)
        return u"conflicted"_qs;
    // The index is asked only when the worktree has no change of its own.
    if (worktree == u"deleted" || (worktree == u"none" && index == u"deleted"))
        return u"deleted"_qs;
    if (worktree == u"renamed" || (worktree == u"none" && index == u"renamed"))
        return u"renamed"_qs;
    // An added file stays "added" whatever later edit the worktree has, but one that was deleted
    // there has already returned "deleted" above.
    if (worktree == u"untracked" || index == u"added")
        return u"added"_qs;
    // Every remaining pair ends here, including names that this method does not test for.
    return u"modified"_qs;
}

GitStatusEntry GitStatusEntry::fromJson(const Value& map)
{
    // A side that is not sent counts as "none", the very word kind() compares with.
    return GitStatusEntry{textOr(map, u"path"), text(map, u"origPath"),
                          textOr(map, u"index", u"none"_qs), textOr(map, u"worktree", u"none"_qs),
                          flag(map, u"conflicted")};
}

// The side without a version is the one that deleted the file. When both are present, or neither
// is, the answer is "both".
QString GitConflictEntry::kind() const
{
    if (!ours && theirs)
        return u"deletedByUs"_qs;
    if (ours && !theirs)
        return u"deletedByThem"_qs;
    return u"both"_qs;
}

GitConflictEntry GitConflictEntry::fromJson(const Value& map)
{
    return GitConflictEntry{textOr(map, u"path"), text(map, u"ancestor"), text(map, u"ours"),
                            text(map, u"theirs")};
}

// Returns copies in the order of the entries and leaves out the ignored ones.
std::vector<GitStatusEntry> GitStatus::changes() const
{
    std::vector<GitStatusEntry> out;
    for (const GitStatusEntry& entry : entries)
        if (!entry.isIgnored())
            out.push_back(entry);
    return out;
}

GitStatus GitStatus::fromJson(const Value& map)
{
    GitStatus status;
    status.branch = text(map, u"branch");
    status.upstream = text(map, u"upstream");
    // Missing counts become 0, so a branch without an upstream cannot be told from one in step by
    // these two numbers alone.
    status.ahead = number(map, u"ahead").value_or(0);
    status.behind = number(map, u"behind").value_or(0);
    status.entries = each<GitStatusEntry>(map, u"entries");
    status.conflicts = each<GitConflictEntry>(map, u"conflicts");
    status.state = textOr(map, u"state", u"clean"_qs);
    return status;
}

// The author's e-mail and time zone are read only for their types and are not kept.
GitCommit GitCommit::fromJson(const Value& map)
{
    GitCommit commit;
    commit.oid = textOr(map, u"oid");
    commit.parents = texts(map, u"parents");
    commit.authorName = textOr(map, u"authorName");
    // A commit without a time gets the start of 1970, not an invalid date.
    commit.time = utcSeconds(number(map, u"time").value_or(0));
    commit.summary = textOr(map, u"summary");
    commit.body = textOr(map, u"body");
    commit.refs = texts(map, u"refs");
    (void)text(map, u"authorEmail");
    (void)number(map, u"tz");
    return commit;
}

GitLog GitLog::fromJson(const Value& map)
{
    return GitLog{each<GitCommit>(map, u"commits")};
}

GitBranch GitBranch::fromJson(const Value& map)
{
    GitBranch branch;
    branch.name = textOr(map, u"name");
    branch.oid = text(map, u"oid");
    branch.isHead = flag(map, u"isHead");
    branch.upstream = text(map, u"upstream");
    branch.ahead = number(map, u"ahead").value_or(0);
    branch.behind = number(map, u"behind").value_or(0);
    // Read without the number helper, so a time that is missing or of the wrong type leaves the
    // branch's time unset and does not throw.
    const Value time = member(map, u"time");
    if (time.isNumber())
        branch.time = utcSeconds(value_fields::saturatedInt64(time).value_or(0));
    return branch;
}

GitBranches GitBranches::fromJson(const Value& map)
{
    GitBranches branches;
    branches.local = each<GitBranch>(map, u"local");
    // Remote branches keep only their name; the oid of each is checked and dropped.
    for (const Value& item : objects(map, u"remote")) {
        (void)text(item, u"oid");
        branches.remote.push_back(GitRemoteBranch{textOr(item, u"name")});
    }
    (void)text(map, u"defaultRemoteHead");
    return branches;
}

// The content is set only for the encoding "utf8". For any other it stays unset, and the size and
// the binary flag still describe the blob.
GitBlob GitBlob::fromJson(const Value& map)
{
    GitBlob blob;
    blob.size = number(map, u"size").value_or(0);
    blob.binary = flag(map, u"binary");
    const auto encoding = text(map, u"encoding");
    const auto content = text(map, u"content");
    (void)text(map, u"oid");
    if (encoding == u"utf8"_qs)
        blob.content = content;
    // Base64 content is decoded only to prove that it is valid; the bytes are not stored.
    if (encoding == u"base64"_qs && content) {
        // By default Qt skips characters outside the Base64 alphabet; with this option they make
        // the decoding fail, which the next test turns into an error.
        const auto decoded = QByteArray::fromBase64Encoding(
            content->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw GitDecodeError{
                Error(u"FormatError"_qs, u"the blob's content is not valid Base64"_qs)};
    }
    return blob;
}

GitMergedFile GitMergedFile::fromJson(const Value& map)
{
    (void)text(map, u"path");
    const auto content = text(map, u"content");
    // Text in another encoding, or with none named, gives a file without content.
    return GitMergedFile{text(map, u"encoding") == u"utf8"_qs ? content : std::nullopt};
}

// Two results are renamed from the wire's snake_case, as "fast_forward" to "fastForward". Other
// names pass through unchanged, and a missing one becomes "unknown". The conflicts are decoded in
// full only to check them.
GitMergeOutcome GitMergeOutcome::fromJson(const Value& map)
{
    GitMergeOutcome outcome;
    const auto result = text(map, u"result");
    if (!result)
        outcome.result = u"unknown"_qs;
    else if (*result == u"up_to_date")
        outcome.result = u"upToDate"_qs;
    else if (*result == u"fast_forward")
        outcome.result = u"fastForward"_qs;
    else
        outcome.result = *result;
    outcome.changedPaths = texts(map, u"changedPaths");
    (void)text(map, u"oid");
    (void)each<GitConflictEntry>(map, u"conflicts");
    (void)text(map, u"state");
    (void)number(map, u"step");
    (void)number(map, u"total");
    return outcome;
}

GitPushResult GitPushResult::fromJson(const Value& map)
{
    (void)text(map, u"oid");
    return GitPushResult{textOr(map, u"ref")};
}

GitCheckoutResult GitCheckoutResult::fromJson(const Value& map)
{
    (void)text(map, u"oid");
    (void)GitHead::fromJson(object(map, u"head"));
    (void)texts(map, u"changedPaths");
    // The new head and the changed paths are checked above but not handed on; a missing name
    // becomes an empty text.
    return GitCheckoutResult{textOr(map, u"name")};
}

GitCommitResult GitCommitResult::fromJson(const Value& map)
{
    return GitCommitResult{textOr(map, u"oid"), number(map, u"filesChanged").value_or(0)};
}

GitFetchResult GitFetchResult::fromJson(const Value& map)
{
    GitFetchResult result;
    for (const Value& item : objects(map, u"updated")) {
        (void)text(item, u"ref");
        (void)text(item, u"old");
        (void)text(item, u"new");
        // An element without data is added for each updated ref, so the length of the list still
        // tells how many there were.
        result.updated.push_back({});
    }
    result.defaultRemoteHead = text(map, u"defaultRemoteHead");
    (void)number(map, u"receivedObjects");
    return result;
}

// Nothing of the reply is kept: success is the whole answer, and a field of the wrong type throws.
GitResetResult GitResetResult::fromJson(const Value& map)
{
    (void)text(map, u"oid");
    (void)texts(map, u"changedPaths");
    return {};
}

// The refs are walked only to check their types; the result carries none of them.
GitLsRemote GitLsRemote::fromJson(const Value& map)
{
    (void)text(map, u"head");
    for (const Value& ref : objects(map, u"refs")) {
        (void)text(ref, u"name");
        (void)text(ref, u"oid");
    }
    (void)text(map, u"url");
    return {};
}

GitNameStatus GitNameStatus::fromJson(const Value& map)
{
    (void)text(map, u"oldOid");
    (void)text(map, u"newOid");
    // An entry without a status counts as "M".
    return GitNameStatus{textOr(map, u"status", u"M"_qs), textOr(map, u"path"),
                         text(map, u"origPath")};
}

std::vector<GitRemote> decodeRemotes(const Value& reply)
{
    std::vector<GitRemote> remotes;
    for (const Value& item : objects(reply, u"remotes")) {
        (void)text(item, u"pushUrl");
        // A remote without a fetch URL is kept with that URL unset, while a missing name becomes
        // empty.
        remotes.push_back(GitRemote{textOr(item, u"name"), text(item, u"fetchUrl")});
    }
    return remotes;
}

std::vector<GitNameStatus> decodeNameStatus(const Value& reply)
{
    return each<GitNameStatus>(reply, u"entries");
}

// Gives pairs of path and text in the order sent. The field "files" must be a list when present,
// but unusable items in it are passed over without an error.
std::vector<std::pair<QString, QString>> decodeReadTree(const Value& reply)
{
    const Value files = member(reply, u"files");
    if (files.isNull())
        return {};
    if (!files.isList())
        typeError(u"files", "a list");
    std::vector<std::pair<QString, QString>> out;
    for (const Value& item : *files.toList()) {
        if (!item.isMap())
            continue;
        const Value path = member(item, u"path");
        const Value fileText = member(item, u"text");
        // A file sent without text is left out, so the result may hold fewer files than the reply.
        if (!path.isString() || !fileText.isString())
            continue;
        // A path sent twice keeps its first place and takes the later text: a=1, b=2, a=3 gives
        // a=3, b=2. The search is linear, so the work grows with the square of the number of
        // files.
        auto existing = std::find_if(out.begin(), out.end(),
                                     [&](const auto& e) { return e.first == path.toString(); });
        if (existing != out.end())
            existing->second = fileText.toString();
        else
            out.emplace_back(path.toString(), fileText.toString());
    }
    return out;
}

std::vector<std::pair<QString, std::optional<QString>>> decodeConfigValues(const Value& reply,
                                                                           const QStringList& keys)
{
    const Value values = object(reply, u"values");
    std::vector<std::pair<QString, std::optional<QString>>> out;
    // Gives one pair for each requested key, in the order asked, with none for a key that has no
    // value. Values nobody asked for are ignored, and a requested one that is not text throws.
    for (const QString& key : keys)
        out.emplace_back(key, text(values, key));
    return out;
}

} // namespace quorl
