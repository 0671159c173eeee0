/*
 * Checks the arguments, then runs up to three handler calls in a fixed order (ignore, fix,
 * snapshot) and joins what they gave into one Markdown reply. A refused ignore ends the call
 * before the fix is tried, and the snapshot comes last because it is the listing the reply ends
 * with. Notes from the first two steps gather in one string that is put in front of that listing.
 * lookupIgnoreTarget stands apart from this path: it works on plain issues and builds a reply map
 * with the "ignored" and "lines" keys that runIgnore reads.
 */
#include "mcp_tools/diagnostics_tool.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

// Named rather than anonymous: the unity build compiles the tools together.
namespace diagnostics_reply {

using namespace tool_args;

// A name missing from this list makes the whole call fail, so a new argument has to be added here
// as well as where it is read. The error text in callDiagnosticsTool spells the names out by hand
// and needs the same change.
const QStringList& knownArguments()
{
    static const QStringList keys{u"severity"_qs, u"file"_qs, u"fix"_qs, u"dryRun"_qs,
                                  u"ignore"_qs};
    return keys;
}

// Null becomes an empty string here instead of whatever valueToText makes of it, so absent fields
// leave no stray word in a sentence.
QString textOf(const Value& value)
{
    return value.isNull() ? QString() : valueToText(value);
}

QString backticked(const ValueList& paths)
{
    // Two paths a.quorl and b.quorl come out each in backticks with a comma between. An empty list
    // gives an empty string, which is why renderFix tests for emptiness before it writes a
    // sentence around the result.
    QStringList quoted;
    for (const Value& path : paths)
        quoted << u'`' + textOf(path) + u'`';
    return quoted.join(u", ");
}

QString fixedLine(const Value& entry)
{
    // This code is shown by its description alone, without place or target. An entry of the same
    // code that has no description falls through to the general form below.
    if (fieldText(entry, u"code") == u"file_too_long" && hasField(entry, u"description"))
        return u"- "_qs + fieldText(entry, u"description");
    QString line = u"- `"_qs + fieldText(entry, u"file") + u':' + fieldText(entry, u"line") +
                   u"` — `" + fieldText(entry, u"code") + u'`';
    // "to" takes precedence over "suggestion". If the chosen one is null the line ends after the
    // code, with no arrow.
    const Value target = hasField(entry, u"to") ? field(entry, u"to") : field(entry, u"suggestion");
    if (!target.isNull())
        line += u" → `" + textOf(target) + u'`';
    if (hasField(entry, u"ambiguous"))
        line += u" _(ambiguous — top candidate chosen)_"_qs;
    return line;
}

QString renderFix(const Value& answer, bool dryRun)
{
    const ValueList fixed = fieldList(answer, u"fixed");
    const ValueList unresolved = fieldList(answer, u"unresolved");
    const ValueList changed = fieldList(answer, u"changed");
    const ValueList created = fieldList(answer, u"created");
    // Both lists must be empty for this short answer. With unresolved entries alone the report
    // goes on, headed by a count of 0 fixed, so that the reasons below still reach the caller.
    if (fixed.empty() && unresolved.empty())
        return u"✓ Nothing was repairable automatically."_qs;
    QStringList lines;
    // A dry run wrote nothing, so it says what a fix would do.
    if (dryRun) {
        lines << mdH(u"Would fix ("_qs + QString::number(fixed.size()) + u")") + u" — " +
                     QString::number(changed.size()) + u" file(s) would change";
        if (!changed.empty())
            lines << u"Would change: "_qs + backticked(changed) + u'.';
        if (!created.empty())
            lines << u"Would create: "_qs + backticked(created) + u'.';
    } else {
        lines << mdH(u"Fixed ("_qs + QString::number(fixed.size()) + u")") + u" — " +
                     QString::number(changed.size()) + u" file(s) changed";
        // After a real fix, text the caller read earlier no longer matches these files, hence the
        // advice to read them again. The dry-run branch has no such advice because the files are
        // as they were.
        if (!changed.empty())
            lines << u"Changed on disk: "_qs + backticked(changed) +
                         u". Read them again before your next Edit/Write to them — an edit "
                         u"based on the old text is refused.";
        if (!created.empty())
            lines << u"Created: "_qs + backticked(created) + u'.';
    }
    // The heading counts the full list, while lines are written for map entries, since fixedLine
    // reads named fields.
    for (const Value& entry : fixed) {
        if (entry.isMap())
            lines << fixedLine(entry);
    }
    if (!unresolved.empty()) {
        lines << mdH(u"Unresolved ("_qs + QString::number(unresolved.size()) + u")");
        for (const Value& entry : unresolved) {
            if (!entry.isMap())
                continue;
            // "message" is preferred, and "reason" stands in for entries that carry no message.
            const QString why = hasField(entry, u"message") ? fieldText(entry, u"message")
                                                            : fieldText(entry, u"reason");
            lines << u"- `"_qs + fieldText(entry, u"file") + u':' + fieldText(entry, u"line") +
                         u"` — `" + fieldText(entry, u"code") + u"` " + why;
        }
    }
    return lines.join(u'\n');
}

QString issueLine(const Value& entry)
{
    QString line = u"- **"_qs + fieldText(entry, u"severity") + u"** `" +
                   fieldText(entry, u"code") + u"` at line " + fieldText(entry, u"line");
    const Value column = field(entry, u"column");
    if (column.isInt() && column.toInt() >= 1)
        line += u':' + QString::number(column.toInt());
    line += u" — " + fieldText(entry, u"message");
    if (field(entry, u"fixable") == Value(true))
        line += u" _(call again with `fix: true` to repair)_"_qs;
    return line;
}

QString renderIssues(const ValueList& issues, const std::optional<QString>& severity,
                     const std::optional<QString>& file)
{
    // A vector searched from the front, not a map, so files appear in the order of their first
    // kept issue. Issues of b, a, b give the group b with two entries and then a with one.
    std::vector<std::pair<QString, std::vector<Value>>> groups;
    int kept = 0;
    for (const Value& entry : issues) {
        if (!entry.isMap())
            continue;
        // The comparison is exact, including letter case. The caller has already trimmed the
        // filter.
        if (severity && fieldText(entry, u"severity") != *severity)
            continue;
        // The string test comes first so that an entry whose file is not a string cannot match the
        // filter through its text form.
        if (file && (!field(entry, u"file").isString() || fieldText(entry, u"file") != *file))
            continue;
        const QString key = fieldText(entry, u"file", u"?"_qs);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == key; });
        // insert returns an iterator to the new group. The old one must not be used after this,
        // because growing the vector can move the elements.
        if (group == groups.end())
            group = groups.insert(groups.end(), {key, {}});
        group->second.push_back(entry);
        ++kept;
    }
    // Two kinds of nothing are kept apart: an empty issue list means the project has no findings,
    // whereas a list emptied by the filters is reported with the filters named. File main.quorl
    // and severity error give "Nothing in main.quorl of severity error.", with both values in
    // backticks.
    if (kept == 0) {
        if (issues.empty())
            return u"✓ Nothing is wrong in the project."_qs;
        QStringList parts;
        if (file)
            parts << u"in `"_qs + *file + u'`';
        if (severity)
            parts << u"of severity `"_qs + *severity + u'`';
        return u"✓ Nothing "_qs + parts.join(u' ') + u'.';
    }
    QStringList lines;
    for (const auto& [key, entries] : groups) {
        // The leading newline sets the groups apart. For the first group it also parts the heading
        // from the title, which is joined on below without a separator.
        lines << u"\n**"_qs + key + u"**";
        for (const Value& entry : entries) {
            lines << issueLine(entry);
            const ValueList fixes = fieldList(entry, u"fixes");
            // Alternatives are listed from two upwards; a single fix gets no list of its own.
            if (fixes.size() >= 2) {
                for (const Value& fix : fixes)
                    lines << u"  - "_qs + textOf(fix);
            }
        }
    }
    return mdH(u"Diagnostics ("_qs + QString::number(kept) + u")") + lines.join(u'\n');
}

// The silenced note, or the error result that ends the call.
Task<std::variant<QString, Value>> runIgnore(ToolArgsHandler handler, Value request)
{
    // This check and the one for the reason come before the handler is called, so a refused
    // request does not reach the editor.
    if (!handler)
        co_return mdErrorResult(u"Cannot silence a finding — no live editor is bound."_qs);
    const std::optional<QString> reason = text(request, u"reason");
    // A reason of blanks counts as none.
    if (!reason || reason->trimmed().isEmpty())
        co_return mdErrorResult(
            u"A reason is required. Silence without one is indistinguishable from carelessness "
            u"a month later — say what was decided, in the words you would use to a colleague."_qs);
    auto asking = handler(request);
    const std::optional<Value> answer = co_await std::move(asking);
    const QString code = textOf(arg(request, u"code"));
    const QString file = textOf(arg(request, u"file"));
    // Success needs an explicit "ignored" of true. No answer at all, and an answer without that
    // field, are both treated as nothing silenced.
    if (!answer || field(*answer, u"ignored") != Value(true)) {
        QStringList lines;
        for (const Value& line : answer ? fieldList(*answer, u"lines") : ValueList{}) {
            if (line.isInt())
                lines << QString::number(line.toInt());
        }
        if (lines.isEmpty())
            co_return mdErrorResult(
                u"Nothing was silenced — the finding may have moved or is already covered."_qs);
        co_return mdErrorResult(u"Nothing was silenced: `"_qs + code + u"` is in " + file +
                                u", but not at line " + textOf(arg(request, u"line")) +
                                u" — it is reported at " + lines.join(u", ") +
                                u". Name one of those, or omit `line` to silence the code in "
                                u"that file.");
    }
    // The blank line at the end keeps the note apart from the fix report or listing that is
    // appended after it.
    co_return u"_Silenced `"_qs + code + u"` in " + file + u" — the directive is in the file._\n\n";
}

} // namespace diagnostics_reply

using namespace diagnostics_reply;

// Handlers and arguments are taken by value so that they live in the coroutine's frame. References
// could dangle once the call is suspended at one of its awaits.
Task<Value> callDiagnosticsTool(DiagnosticsToolHandlers handlers, Value args)
{
    // Every unknown name is collected before failing, so one error names them all. Arguments
    // "source", "path" and "fix" give "Unknown argument(s): source, path" if the map holds them in
    // that order.
    QStringList unknown;
    if (args.isMap()) {
        for (const auto& [key, _] : *args.toMap()) {
            const QString name = textOf(key);
            if (!knownArguments().contains(name))
                unknown << name;
        }
    }
    if (!unknown.isEmpty())
        co_return mdErrorResult(
            u"Unknown argument(s): "_qs + unknown.join(u", ") +
            u". This tool takes `severity`, `file`, `fix`, `ignore` and `dryRun` — it reports on "
            u"the OPEN PROJECT and does not take source inline. To see how a file is BUILT, use "
            u"`quorl_analyze`.");
    // Tested before ignore and fix, although the snapshot is asked for last, so that a call which
    // could not end in a listing changes nothing first.
    if (!handlers.snapshot)
        co_return mdErrorResult(
            u"No live editor — this tool reads the editor's diagnostics. Open a project and try "
            u"again; an empty answer here would mean \"nobody looked\", not \"nothing is "
            u"wrong\"."_qs);
    // Read before anything is asked, so that a wrong kind fails the call before a write.
    const std::optional<QString> severity = text(args, u"severity");
    const std::optional<QString> file = text(args, u"file");

    QString notes;
    if (const Value ignore = arg(args, u"ignore"); ignore.isMap()) {
        auto ignoring = runIgnore(handlers.ignore, ignore);
        std::variant<QString, Value> outcome = co_await std::move(ignoring);
        // A Value in the variant is an error result and becomes the reply as it is. A QString is
        // the note of a success, and the call goes on.
        if (Value* refused = std::get_if<Value>(&outcome))
            co_return std::move(*refused);
        notes += std::get<QString>(outcome);
    }
    if (arg(args, u"fix") == Value(true)) {
        if (!handlers.fix)
            co_return mdErrorResult(u"Cannot fix — no live editor is bound. Read-only "
                                    u"diagnostics are still available."_qs);
        auto fixing = handlers.fix(args);
        const std::optional<Value> answer = co_await std::move(fixing);
        // A missing answer is rendered like an empty one. dryRun just selects the wording here;
        // the handler has been given it among the arguments.
        notes +=
            renderFix(answer.value_or(Value::map()), arg(args, u"dryRun") == Value(true)) + u"\n\n";
    }
    // Asked for after the two writing steps: a snapshot taken earlier could still list findings
    // they have just dealt with.
    auto asking = handlers.snapshot();
    const std::optional<Value> snapshot = co_await std::move(asking);
    if (!snapshot)
        co_return mdErrorResult(
            u"The editor has no QUORL project open — a folder may be open as a working root, but "
            u"without a `project.json` there is nothing to render and nothing was looked at. This "
            u"is not \"nothing is wrong\". A `.quorl` file written outside a project renders "
            u"nowhere. To build an app call `quorl_create_project`; to continue an existing one "
            u"call `quorl_open_project`."_qs);
    // Trimming lets " error " match "error". An absent filter stays nullopt, which renderIssues
    // takes as no restriction, unlike an empty string.
    const std::optional<QString> severityFilter =
        severity ? std::optional(severity->trimmed()) : std::nullopt;
    const std::optional<QString> fileFilter = file ? std::optional(file->trimmed()) : std::nullopt;
    const QString body = renderIssues(fieldList(*snapshot, u"issues"), severityFilter, fileFilter);
    co_return mdResult(notes + body);
}

IgnoreLookup lookupIgnoreTarget(const std::vector<QuorlIssue>& issues, const QString& code,
                                const QString& file, std::optional<std::int64_t> line)
{
    // The reply starts out as a refusal and keeps "ignored" at false even when an issue is found,
    // so it is meant for the case without one.
    IgnoreLookup lookup;
    lookup.reply = Value::map();
    lookup.reply.toMap()->insert(Value(u"ignored"_qs), Value(false));
    ValueList lines;
    for (const QuorlIssue& issue : issues) {
        if (issue.file != file || wireCode(issue.code) != code)
            continue;
        // The range counts lines from 0 and the request from 1. Widening before the addition keeps
        // the sum in the type of the requested line.
        const std::int64_t issueLine = std::int64_t(issue.range.start.line) + 1;
        // The first match wins, but the loop runs on to gather the line of every issue with this
        // code in the file.
        if (!lookup.issue && (!line || issueLine == *line))
            lookup.issue = issue;
        lines.emplace_back(issueLine);
    }
    if (!lookup.issue && line && !lines.empty())
        lookup.reply.toMap()->insert(Value(u"lines"_qs), Value::list(std::move(lines)));
    return lookup;
}

} // namespace quorl
