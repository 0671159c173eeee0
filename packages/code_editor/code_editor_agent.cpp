// What agents see and do in the code editor: the navigation operations, the active editor's
// reply, their writes, and the findings published to the window's diagnostics hub.

#include "base/value_map.h"
#include "code_editor/code_editor_model.h"

#include "code_editor/agent_diagnostic_lines.h"
#include "code_editor/diagnostics_hub.h"
#include "editor_core/editor_file_system.h"

#include "analyzer/analysis_result.h"

#include <cmath>

namespace quorl {

namespace {

// Failures go back to the agent as an ordinary reply holding one "error" text, so a caller tells
// them from success by that key.
Value errorReply(const QString& message)
{
    Value reply = Value::map();
    reply.toMap()->insert(Value(u"error"), Value(message));
    return reply;
}

Value replyWith(const QString& key, Value value)
{
    Value reply = Value::map();
    reply.toMap()->insert(Value(key), std::move(value));
    return reply;
}

// A request field; none when absent or null.
std::optional<Value> field(const Value& args, const char16_t* name)
{
    // Arguments that are not a map count as having no fields, so an operation that needs one
    // answers with its own "required" error.
    if (!args.isMap())
        return std::nullopt;
    const Value* found = args.toMap()->find(Value(name));
    if (!found || found->isNull())
        return std::nullopt;
    return *found;
}

// A number given for a line or column, truncated to a whole number (2.9 is 2).
std::optional<int> wholeNumber(const Value& value)
{
    if (!value.isNumber())
        return std::nullopt;
    const double number = value.toNumber();
    // NaN and infinity give none, which leaves the caller to use its default.
    if (!std::isfinite(number))
        return std::nullopt;
    // The limits are applied before the cast because converting a double outside the range of int
    // is undefined. They also leave room for adding or subtracting 1 afterwards: 1e12 becomes
    // 2000000000, still below the int maximum of 2147483647.
    return int(std::max(-2.0e9, std::min(std::trunc(number), 2.0e9)));
}

} // namespace

// Runs one navigation operation and answers with its reply or an error. Argument types are checked
// first, then the operation named by op runs. The text and arguments are taken by value because
// the coroutine suspends and the caller's own may be gone when it resumes.
Task<Value> CodeEditorModel::handleNav(QString op, Value args)
{
    // The editor can be destroyed while this coroutine waits for the file system or a tab switch.
    // The watch lives in the coroutine's frame and can still be asked then, so ask it after a
    // co_await before touching any member.
    const LifetimeWatch watch = m_lifetime.watch();
    EditorFileSystem* files = m_options.documents.fileSystem;

    // Every path an agent names must stay inside the workspace.
    const auto resolve = [this, files](QString given) -> Task<Result<QString>> {
        const QString root = workspaceRoot();
        if (root.isEmpty() || !files)
            co_return Result<QString>(fail(u"fs.outside"_qs, u"no workspace folder is open"_qs));
        auto resolving = files->resolveInside(root, resolveProjectPath(given));
        co_return co_await std::move(resolving);
    };
    const auto textField = [&](const char16_t* name) -> std::optional<QString> {
        const std::optional<Value> value = field(args, name);
        return value && value->isString() ? std::optional<QString>(value->toString())
                                          : std::nullopt;
    };
    // Gives an error only for a field that is present with the wrong type. An absent or null one
    // passes, since only the operation knows which fields it needs.
    const auto wrongType = [&](const char16_t* name, bool wantText) -> std::optional<Value> {
        const std::optional<Value> value = field(args, name);
        if (value && (wantText ? !value->isString() : !value->isNumber()))
            return errorReply(QString::fromUtf16(name) +
                              (wantText ? u" must be text"_qs : u" must be a number"_qs));
        return std::nullopt;
    };
    // The checks run before the operation is looked at, so they also cover fields it doesn't use:
    // close_tab with "line" given as text is refused with "line must be a number".
    for (const char16_t* name : {u"path"})
        if (std::optional<Value> error = wrongType(name, true))
            co_return *error;
    for (const char16_t* name :
         {u"line", u"index", u"startLine", u"endLine", u"startCol", u"endCol"})
        if (std::optional<Value> error = wrongType(name, false))
            co_return *error;

    if (op == u"open_tab") {
        const QString given = textField(u"path").value_or(QString());
        if (given.isEmpty())
            co_return errorReply(u"path is required"_qs);
        auto resolving = resolve(given);
        const Result<QString> path = co_await std::move(resolving);
        if (!path)
            co_return errorReply(path.error().message);
        auto checking = files->exists(*path);
        const bool exists = co_await std::move(checking);
        if (!watch.alive())
            co_return errorReply(u"editor disposed"_qs);
        // The message repeats the path as the agent wrote it, not the resolved one, so the agent
        // can match it to its request.
        if (!exists)
            co_return errorReply(u"file not found: "_qs + given);
        const std::optional<Value> line = field(args, u"line");
        // A missing line, or one that is not finite, is passed on as 0.
        auto opening = openFileAtLine(*path, line ? wholeNumber(*line).value_or(0) : 0);
        co_await std::move(opening);
        if (!watch.alive())
            co_return errorReply(u"editor disposed"_qs);
        Value reply = Value::map();
        reply.toMap()->insert(Value(u"path"), Value(*path));
        reply.toMap()->insert(Value(u"activeLine"), Value(document().cursor().line + 1));
        co_return reply;
    }
    if (op == u"focus_tab") {
        // A path takes precedence over an index when both are given.
        if (const std::optional<QString> given = textField(u"path")) {
            auto resolving = resolve(*given);
            const Result<QString> path = co_await std::move(resolving);
            if (!path)
                co_return errorReply(path.error().message);
            if (!watch.alive())
                co_return errorReply(u"editor disposed"_qs);
            // Looked up only after the path is resolved: tabs may have been opened, closed or
            // moved during the wait, and an index taken earlier could point at another tab.
            const int index = m_tabs.indexOf(*path);
            if (index < 0)
                co_return errorReply(u"tab not open: "_qs + *given);
            m_tabs.setActive(index);
            // Changing the active tab may start work of its own, so that is awaited before
            // switchTo() is asked for the same path.
            auto settling = settled();
            co_await std::move(settling);
            if (!watch.alive())
                co_return errorReply(u"editor disposed"_qs);
            auto refreshing = switchTo(*path, true);
            co_await std::move(refreshing);
            // No check of the watch is needed here, because the reply uses only the coroutine's
            // own path and no member.
            co_return replyWith(u"path"_qs, Value(*path));
        }
        const std::optional<Value> indexValue = field(args, u"index");
        if (!indexValue)
            co_return errorReply(u"path or index is required"_qs);
        // Indexes count from 0: with three tabs, 0 to 2 are accepted. A value that is not finite
        // becomes -1 and is refused as out of range.
        const int index = wholeNumber(*indexValue).value_or(-1);
        if (index < 0 || index >= m_tabs.count())
            co_return errorReply(u"index out of range"_qs);
        m_tabs.setActive(index);
        co_return replyWith(u"path"_qs, Value(m_tabs.tabs()[std::size_t(index)].path));
    }
    if (op == u"close_tab") {
        QString path;
        if (const std::optional<QString> given = textField(u"path")) {
            auto resolving = resolve(*given);
            const Result<QString> resolved = co_await std::move(resolving);
            if (!resolved)
                co_return errorReply(resolved.error().message);
            if (!watch.alive())
                co_return errorReply(u"editor disposed"_qs);
            // A path without a tab is an error, so the agent is not told that something was closed
            // when nothing was.
            if (m_tabs.indexOf(*resolved) < 0)
                co_return errorReply(u"tab not open: "_qs + *given);
            path = *resolved;
        } else {
            const EditorTab* active = m_tabs.activeTab();
            if (!active)
                co_return errorReply(u"no active tab"_qs);
            // Copied out before closing: the pointer leads into the tab that closeByPath()
            // removes, and the reply still needs the path.
            path = active->path;
        }
        m_tabs.closeByPath(path);
        co_return replyWith(u"closed"_qs, Value::list({Value(path)}));
    }
    if (op == u"goto_line") {
        const std::optional<Value> line = field(args, u"line");
        if (!line)
            co_return errorReply(u"line is required"_qs);
        // The line goes on counted from 1; a number that is not finite falls back to 1. The reply
        // reports the line the cursor ended on, not the one asked for.
        goToLine(wholeNumber(*line).value_or(1));
        co_return replyWith(u"line"_qs, Value(document().cursor().line + 1));
    }
    if (op == u"set_code_selection") {
        const std::optional<Value> startValue = field(args, u"startLine");
        const std::optional<Value> endValue = field(args, u"endLine");
        if (!startValue || !endValue)
            co_return errorReply(u"startLine and endLine are required"_qs);
        const std::optional<QString> given = textField(u"path");
        // Without a path the selection applies to the document in front.
        if (given && !given->isEmpty()) {
            auto resolving = resolve(*given);
            const Result<QString> path = co_await std::move(resolving);
            if (!path)
                co_return errorReply(path.error().message);
            if (!watch.alive())
                co_return errorReply(u"editor disposed"_qs);
            // A file already in front skips both the existence check and the opening, so its
            // buffer can take a selection without the disk being asked.
            if (document().path() != *path) {
                auto checking = files->exists(*path);
                const bool exists = co_await std::move(checking);
                if (!watch.alive())
                    co_return errorReply(u"editor disposed"_qs);
                if (!exists)
                    co_return errorReply(u"file not found: "_qs + *given);
                auto opening = openFileAtLine(*path, 0);
                co_await std::move(opening);
                if (!watch.alive())
                    co_return errorReply(u"editor disposed"_qs);
            }
        }
        // Fetched only after the last wait, because opening a file can change which document is in
        // front. From here to the reply nothing suspends, so the line count and lengths read below
        // still fit when the selection is set.
        EditorDocument& doc = document();
        const int n = doc.lineCount();
        // Turns a line counted from 1 into one counted from 0 within the document. With ten lines,
        // 3 becomes 2, 0 becomes 0 and 50 becomes 9.
        const auto clampLine = [n](int line) { return std::max(0, std::min(line - 1, n - 1)); };
        const int startLine = clampLine(wholeNumber(*startValue).value_or(1));
        const int endLine = clampLine(wholeNumber(*endValue).value_or(1));
        const int startLength = int(doc.lineAt(startLine).size());
        const int endLength = int(doc.lineAt(endLine).size());
        const std::optional<Value> startCol = field(args, u"startCol");
        const std::optional<Value> endCol = field(args, u"endCol");
        const int startColumn =
            std::max(0, std::min(startCol ? wholeNumber(*startCol).value_or(0) : 0, startLength));
        const int endColumn = std::max(
            0, std::min(endCol ? wholeNumber(*endCol).value_or(endLength) : endLength, endLength));
        doc.setSelection({{startLine, startColumn}, {endLine, endColumn}});
        ensureCursorVisible();
        notifyListeners();
        co_return replyWith(u"selectedText"_qs, Value(doc.selectedText()));
    }
    co_return errorReply(u"unknown op: "_qs + op);
}

// Builds a snapshot of the document in front and the open tabs. It doesn't suspend, so the text,
// cursor, selection and tab list belong to the same moment.
Value CodeEditorModel::activeEditorReply() const
{
    const EditorDocument& doc = document();
    Value reply = Value::map();
    if (!doc.path()) {
        // The key is present with a null value when the document has no path, so a reader can rely
        // on finding it.
        reply.toMap()->insert(Value(u"activeFile"), Value());
    } else {
        Value file = Value::map();
        ValueMap& map = *file.toMap();
        map.insert(Value(u"path"), Value(*doc.path()));
        map.insert(Value(u"content"), Value(doc.text()));
        // Lines from 1, as the agents' navigation tools take them; columns from 0.
        Value cursor = Value::map();
        cursor.toMap()->insert(Value(u"line"), Value(doc.cursor().line + 1));
        cursor.toMap()->insert(Value(u"column"), Value(doc.cursor().column));
        map.insert(Value(u"cursor"), cursor);
        const DocSelection selection = doc.selection();
        if (selection.isCollapsed()) {
            // A bare caret is reported as a null selection, not as an empty range.
            map.insert(Value(u"selection"), Value());
        } else {
            Value range = Value::map();
            ValueMap& r = *range.toMap();
            r.insert(Value(u"startLine"), Value(selection.first().line + 1));
            r.insert(Value(u"startColumn"), Value(selection.first().column));
            r.insert(Value(u"endLine"), Value(selection.last().line + 1));
            r.insert(Value(u"endColumn"), Value(selection.last().column));
            // Selecting from column 3 of "abcdef" to column 2 of the next line "ghij" gives "def",
            // a line break and "gh". The break is added before every line but the first, so none
            // trails at the end.
            QString text;
            for (int line = selection.first().line; line <= selection.last().line; ++line) {
                const QString whole = doc.lineAt(line);
                const int from = line == selection.first().line ? selection.first().column : 0;
                const int to =
                    line == selection.last().line ? selection.last().column : int(whole.size());
                if (line != selection.first().line)
                    text += u'\n';
                text += whole.mid(from, to - from);
            }
            r.insert(Value(u"text"), Value(text));
            map.insert(Value(u"selection"), range);
        }
        if (const auto& result = doc.analysisResult()) {
            // Copied because the entries that isMlDiagnostic() picks out are removed, and the
            // analysis itself must keep them for its other readers.
            std::vector<Diagnostic> shown = result->diagnostics;
            std::erase_if(shown, [](const Diagnostic& d) { return isMlDiagnostic(d); });
            const QStringList lines = agentDiagnosticLines(shown, *doc.path());
            // The key is left out when there is nothing to list, and also when there is no
            // analysis yet, so its absence does not prove that the file has no problems.
            if (!lines.isEmpty()) {
                ValueList items;
                for (const QString& line : lines)
                    items.push_back(Value(line));
                map.insert(Value(u"diagnostics"), Value::list(std::move(items)));
            }
        }
        reply.toMap()->insert(Value(u"activeFile"), file);
    }
    ValueList open;
    for (const QString& path : m_tabs.paths())
        open.push_back(Value(path));
    reply.toMap()->insert(Value(u"openFiles"), Value::list(std::move(open)));
    return reply;
}

// Writes through the buffer when the file is open here, and straight to disk otherwise. The path
// must resolve inside the workspace in both cases, and any failure comes back as the result's
// error.
Task<Result<void>> CodeEditorModel::applyAgentWrite(QString path, QString text)
{
    EditorFileSystem* files = m_options.documents.fileSystem;
    const QString root = workspaceRoot();
    if (!files || root.isEmpty())
        co_return Result<void>(fail(u"fs.outside"_qs, u"no workspace folder is open"_qs));
    auto resolving = files->resolveInside(root, resolveProjectPath(path));
    const Result<QString> resolved = co_await std::move(resolving);
    if (!resolved)
        co_return Result<void>(tl::unexpected(resolved.error()));
    if (m_disposed)
        co_return Result<void>(fail(u"editor.disposed"_qs, u"editor disposed"_qs));
    // Writing an open file behind its buffer would leave the editor with the old text, and a later
    // save would put that back on disk.
    if (const OpenDocuments::Entry entry = m_open->find(*resolved)) {
        EditorDocument* doc = entry->document.get();
        doc->setText(text);
        auto flushing = doc->flushAutosave();
        // The save is awaited here instead of being left to the quiet period, so that its outcome
        // can go into this reply.
        co_await std::move(flushing);
        // The buffer keeps the text either way; the agent hears when the disk did not.
        if (!doc->isDisposed() && doc->saveError())
            co_return Result<void>(tl::unexpected(*doc->saveError()));
        co_return Result<void>();
    }
    auto writing = files->writeFile(root, *resolved, text);
    co_return co_await std::move(writing);
}

// The name a file goes by in the diagnostics hub: its path relative to the project with forward
// slashes, or just its file name when it lies outside or no project is set.
QString CodeEditorModel::hubFileFor(const QString& path) const
{
    const QString root = m_options.documents.projectRoot;
    // The slash is part of the prefix, so with the root /work/app the file /work/app/ui/a becomes
    // ui/a, while /work/application/a does not count as inside.
    if (!root.isEmpty() && path.startsWith(root + u'/')) {
        QString relative = path.mid(root.size() + 1);
        return relative.replace(u'\\', u'/');
    }
    return fileNameOfPath(path);
}

void CodeEditorModel::publishToDiagnosticsHub()
{
    DiagnosticsHub* hub = m_options.diagnosticsHub;
    const EditorDocument& doc = document();
    // A document without a path has no key to publish under, so nothing is sent and the last
    // published state stays as it was.
    if (!hub || !doc.path())
        return;
    const QString key = hubFileFor(*doc.path());
    // Caret moves and keystrokes notify too: the same analysis of the same file is published once.
    const PublishedAnalysis published{&doc, doc.analysisResult(), key};
    if (m_lastPublished == published)
        return;
    // Recorded before the hub is called, so if publishing leads back here with the same analysis,
    // the comparison above ends it.
    m_lastPublished = published;
    std::vector<QuorlIssue> issues;
    if (const auto& result = doc.analysisResult()) {
        for (const Diagnostic& diagnostic : result->diagnostics) {
            if (isMlDiagnostic(diagnostic))
                continue;
            if (std::optional<QuorlIssue> issue = QuorlIssue::fromDiagnostic(diagnostic, key))
                issues.push_back(std::move(*issue));
        }
    }
    // The list is sent even when it is empty, as it is after the last problem is fixed or while
    // there is no analysis.
    hub->publish(IssueOrigin::analyzer, key, std::move(issues));
}

} // namespace quorl
