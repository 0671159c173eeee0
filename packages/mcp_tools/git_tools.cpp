/*
 * Runs one version control operation through a handler and renders its answer as Markdown.
 * callGitTool awaits the handler, sorts out missing answers, errors and pending consent, and only
 * then calls gitMarkdown, which picks a formatter by the operation's name. The formatters keep no
 * state and read the answer through tolerant field helpers, so a missing or oddly typed text or
 * count shortens the reply or brings in a default instead of failing the call.
 */
#include "mcp_tools/git_tools.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

using namespace tool_args;

namespace {

// The fallback replaces only a value that is not a string. An empty string in the answer is
// returned as it is, which is why callers test the result with isEmpty().
QString textField(const Value& answer, QStringView key, const QString& fallback = {})
{
    const Value value = field(answer, key);
    return value.isString() ? value.toString() : fallback;
}

// Counts only whole numbers (an int, or a double without fraction).
std::optional<std::int64_t> wholeField(const Value& answer, QStringView key)
{
    const Value value = field(answer, key);
    if (value.isInt())
        return value.toInt();
    // The cast drops the fraction, so 3.0 compares equal and counts as 3, while 2.5 becomes 2,
    // differs and gives nothing.
    if (value.isDouble() &&
        value.toDouble() == static_cast<double>(static_cast<std::int64_t>(value.toDouble())))
        return static_cast<std::int64_t>(value.toDouble());
    return std::nullopt;
}

// Builds one summary line joined by dots, then a table of changes. With branch main, upstream
// origin/main, ahead 2 and behind 0, the line names both branches and "2 ahead"; a zero count is
// left out.
QString statusMarkdown(const Value& answer)
{
    QStringList parts{u"On " + mdCodeSpan(textField(answer, u"branch", u"?"_qs))};
    const QString upstream = textField(answer, u"upstream");
    if (!upstream.isEmpty())
        parts.append(u"tracking " + mdCodeSpan(upstream));
    const std::int64_t ahead = wholeField(answer, u"ahead").value_or(0);
    const std::int64_t behind = wholeField(answer, u"behind").value_or(0);
    if (ahead > 0)
        parts.append(QString::number(ahead) + u" ahead");
    if (behind > 0)
        parts.append(QString::number(behind) + u" behind");
    // A missing state counts as clean, and clean is not printed; another state is shown as given.
    // Whether the reply says there is nothing to commit depends on the change rows alone.
    const QString state = textField(answer, u"state", u"clean"_qs);
    if (state != u"clean")
        parts.append(u"state: " + state);
    const QString summary = parts.join(u" · ");
    QList<QStringList> rows;
    for (const Value& change : fieldList(answer, u"changes")) {
        rows.append({fieldText(change, u"status"), mdCodeSpan(fieldText(change, u"path"))});
    }
    if (rows.isEmpty()) {
        return mdSections(
            {mdH(u"Git"_qs), summary, u"Nothing to commit — the working tree is clean."_qs});
    }
    return mdSections({mdH(u"Git"_qs), summary, mdTable({u"status"_qs, u"path"_qs}, rows)});
}

QString logMarkdown(const Value& answer)
{
    const ValueList commits = fieldList(answer, u"commits");
    const QString heading = mdH(u"Log (" + QString::number(commits.size()) + u')');
    if (commits.empty())
        return mdSections({heading, u"No commits yet."_qs});
    QStringList bullets;
    for (const Value& commit : commits) {
        bullets.append(mdCodeSpan(fieldText(commit, u"sha")) + u' ' +
                       fieldText(commit, u"message") + u" — " + fieldText(commit, u"author") +
                       u' ' + fieldText(commit, u"date"));
    }
    return mdSections({heading, mdBullets(bullets)});
}

// Without a sha the reply is the bare confirmation, and a file count is then not shown either.
// With a sha, 1 gives "(1 file)", 0 gives "(0 files)", and an answer without a whole count gets no
// brackets.
QString commitMarkdown(const Value& answer)
{
    const QString sha = textField(answer, u"sha");
    if (sha.isEmpty())
        return u"✓ Committed"_qs;
    QString line = u"✓ Committed " + mdCodeSpan(sha);
    if (const auto files = wholeField(answer, u"files"))
        line += u" (" + QString::number(*files) + (*files == 1 ? u" file)" : u" files)");
    return line;
}

// Serves two kinds of answer: one with a `created` field is confirmed with the current branch,
// without a list; otherwise the branches are listed and the one whose name equals `current` is
// marked. An empty `current` marks no named branch.
QString branchMarkdown(const Value& answer)
{
    const QString current = textField(answer, u"current");
    if (hasField(answer, u"created"))
        return u"✓ On " + mdCodeSpan(current);
    const ValueList branches = fieldList(answer, u"branches");
    const QString heading = mdH(u"Branches (" + QString::number(branches.size()) + u')');
    if (branches.empty())
        return mdSections({heading, u"No branches yet — nothing has been committed."_qs});
    QStringList bullets;
    for (const Value& branch : branches) {
        const QString name = valueToText(branch);
        bullets.append(mdCodeSpan(name) + (name == current ? u" — current" : u""));
    }
    return mdSections({heading, mdBullets(bullets)});
}

QString remoteMarkdown(const Value& answer)
{
    const ValueList remotes = fieldList(answer, u"remotes");
    const QString heading = mdH(u"Remotes (" + QString::number(remotes.size()) + u')');
    if (remotes.empty())
        return mdSections({heading, u"No remotes — this repository has nowhere to push yet."_qs});
    QStringList bullets;
    for (const Value& remote : remotes) {
        bullets.append(mdCodeSpan(fieldText(remote, u"name")) + u" — " +
                       mdCodeSpan(fieldText(remote, u"url")));
    }
    return mdSections({heading, mdBullets(bullets)});
}

// Shared by push and pull, which differ only in `word`. Remote origin and branch main give
// "origin/main" in the code span; without a branch only the remote stands there, so no slash is
// left hanging.
QString transferMarkdown(const QString& word, const Value& answer)
{
    const QString remote = textField(answer, u"remote", u"origin"_qs);
    const QString branch = textField(answer, u"branch");
    return u"✓ " + word + u' ' + mdCodeSpan(branch.isEmpty() ? remote : remote + u'/' + branch);
}

QString cloneMarkdown(const Value& answer)
{
    const QString root = textField(answer, u"root");
    if (root.isEmpty())
        return u"✓ Cloned"_qs;
    return u"✓ Cloned into " + mdCodeSpan(root) + u" — open it with `quorl_open_project`";
}

} // namespace

// The last return takes clone and also an operation not named above, so a new operation needs its
// own test here or it is reported as a clone.
QString gitMarkdown(const QString& op, const Value& answer)
{
    if (op == u"status")
        return statusMarkdown(answer);
    if (op == u"log")
        return logMarkdown(answer);
    if (op == u"commit")
        return commitMarkdown(answer);
    if (op == u"branch")
        return branchMarkdown(answer);
    if (op == u"remote")
        return remoteMarkdown(answer);
    if (op == u"push")
        return transferMarkdown(u"Pushed"_qs, answer);
    if (op == u"pull")
        return transferMarkdown(u"Pulled"_qs, answer);
    return cloneMarkdown(answer);
}

Task<Value> callGitTool(ToolOpHandler handler, QString op, Value args)
{
    if (!handler)
        co_return mdErrorResult(u"Git is not available — no editor is bound to these tools."_qs);
    auto asking = handler(op, args);
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(u"Git `" + op + u"` returned nothing.");
    // Errors are looked for first and consent second, because gitMarkdown does not check for
    // either and would put a tick on a failed or still waiting commit. An `error` that is not a
    // string does not count as one.
    const Value error = field(*answer, u"error");
    if (error.isString())
        co_return mdErrorResult(error.toString());
    if (const auto pending = pendingConsent(*answer))
        co_return mdResult(*pending);
    co_return mdResult(gitMarkdown(op, *answer));
}

} // namespace quorl
