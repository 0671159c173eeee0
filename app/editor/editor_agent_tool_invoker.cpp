/*
 * Carries out the tool calls of an agent: reading, editing, writing and listing project files,
 * running shell commands, capturing the preview, and passing `quorl_` tools on to a tool service.
 * EditorAgentToolInvoker::invoke picks the branch by name; for the file and shell tools it
 * resolves the project root and copies what the call needs into a HostCall. Paths go through
 * HostRoot, which refuses those outside the root, and texts go through optional hooks that replace
 * direct disk access. Tools report trouble as a HostFailure or as a finished error result, and
 * answerOf turns both into one form.
 */
#include "editor/editor_agent_tool_invoker.h"

#include "mcp_tools/project_files.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

using namespace value_fields;

namespace {

// What read_file and edit_file take of one file at most.
constexpr qint64 kMaxHostReadBytes = qint64(32) << 20;
// Files named in the answer of an edit_file whose path names no file.
constexpr int kMaxCandidates = 5;
// Diagnostics lines quoted after an edit or a write; those beyond them are merely counted.
constexpr int kFindingsShown = 5;

const QString kNoProject = u"no open project — file tools are unavailable"_qs;
const QString kNoPreview = u"no live preview to capture (engine not running or not yet rendered)"_qs;

// The second member is the result's `isError`; the text is what the agent gets to read.
AgentToolInvocationResult failure(QString text)
{
    return {std::move(text), true};
}

// A host tool's refusal: "<tool> failed: <reason>".
struct HostFailure {
    QString reason;
};

// An argument that yields no text becomes the empty string, so the tools cannot tell absent from
// empty. For edit_file, leaving out `new_string` therefore deletes the matched text.
QString stringArgument(const ValueMap& args, QStringView key)
{
    return textOf(field(args, key)).value_or(QString());
}

// The project's root, resolved once per call.
struct HostRoot {
    ResolvedFolder folder;

    // Gives the resolved path, or a reason worded for the agent: a path outside the root gets a
    // fixed sentence, and other errors keep the message of the file layer.
    [[nodiscard]] tl::expected<QString, HostFailure> exact(const QString& path) const
    {
        Result<QString> resolved = resolveInside(folder, path);
        if (!resolved) {
            if (resolved.error().kind == u"fs.outside")
                return tl::unexpected(HostFailure{u"path is outside the project"_qs});
            return tl::unexpected(HostFailure{resolved.error().message});
        }
        return *resolved;
    }

    [[nodiscard]] QString relative(const QString& absolute) const
    {
        QString prefix = folder.resolved;
        // The closing slash keeps a sibling from passing as a child: with the root `/p/app`, the
        // path `/p/app2/x` does not start with `/p/app/` and comes back whole.
        if (!prefix.endsWith(u'/'))
            prefix += u'/';
        QString rest = absolute.startsWith(prefix) ? absolute.mid(prefix.size()) : absolute;
        rest.replace(u'\\', u'/');
        return rest;
    }

    // The project's files outside dot folders, resolved and inside, in listing order.
    [[nodiscard]] QStringList visibleFiles() const
    {
        QStringList files;
        for (const QString& file : walkFiles(folder.resolved)) {
            // The dot test looks at the part below the root, so a project that itself lies under a
            // dot folder still shows its files. Dot files go as well: `.env` fails the first test
            // and `src/.cache/a` the second.
            const QString rest = relative(file);
            if (rest.startsWith(u'.') || rest.contains(u"/."))
                continue;
            // An entry that fails to resolve inside the root, such as a link leading out of it, is
            // left out without an error.
            if (Result<QString> inside = resolveInside(folder, rest))
                files.push_back(*inside);
        }
        return files;
    }

    // The files whose path ends with the given one, else whose name is its last segment.
    [[nodiscard]] QStringList lookalikes(const QString& path) const
    {
        QString normalised = QString(path).replace(u'\\', u'/');
        while (normalised.startsWith(u"./"))
            normalised = normalised.mid(2);
        // A path that ends in a slash has an empty last segment and names no file, so the walk is
        // spared.
        const QString lastSegment = normalised.section(u'/', -1);
        if (lastSegment.isEmpty())
            return {};
        const QStringList files = visibleFiles();
        QStringList bySuffix;
        QStringList byName;
        for (const QString& file : files) {
            // The slash in front makes whole segments match: `main.quorl` finds `/p/ui/main.quorl`
            // but not `/p/ui/domain.quorl`.
            if (file.endsWith(u'/' + normalised))
                bySuffix.push_back(file);
            else if (file.section(u'/', -1) == lastSegment)
                byName.push_back(file);
        }
        // Suffix matches come first because readFileTool takes the first entry. For
        // `ui/main.quorl`, `/p/app/ui/main.quorl` goes before `/p/old/main.quorl`, wherever the
        // walk met them.
        return bySuffix + byName;
    }
};

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

// Ends a line at `\n`, at `\r\n` or at a lone `\r`. A terminator at the very end opens no further
// line, so `a\r\nb\n` gives two lines, and an empty text gives none.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines.push_back(text.mid(start, i - start));
        // Steps over the second half of a `\r\n`, which would otherwise count as an empty line of
        // its own and shift the numbers after it.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.mid(start));
    return lines;
}

QString numberedWindow(const QString& text, const ValueMap& args)
{
    const QStringList lines = splitLines(text);
    const qint64 count = lines.size();
    qint64 start = 0;
    // Zero and negative offsets mean the top, and they are sorted out before the subtraction,
    // which would overflow for the lowest integer.
    if (const std::optional<std::int64_t> offset = saturatedInt64(field(args, u"offset")))
        start = std::clamp<qint64>(*offset <= 0 ? 0 : *offset - 1, 0, count);
    qint64 end = count;
    if (const std::optional<std::int64_t> limit = saturatedInt64(field(args, u"limit"))) {
        // The limit is cut to the line count before it is added to `start`; a saturated 64-bit
        // limit would overflow the sum. A negative limit counts as 0.
        const qint64 wanted = *limit > count ? count : std::max<qint64>(*limit, 0);
        end = std::clamp<qint64>(start + wanted, start, count);
    }
    QStringList shown;
    shown.reserve(end - start);
    for (qint64 i = start; i < end; ++i)
        shown.push_back(QString::number(i + 1) + u'\t' + lines.at(i));
    QString answer = shown.join(u'\n');
    // Appears only when lines were left out, so an answer without it holds the whole file.
    if (start > 0 || end < count)
        answer += u"\n\n(lines %1-%2 of %3)"_qs.arg(start + 1).arg(end).arg(count);
    return answer;
}

// Counts matches that do not overlap, since the search goes on behind each hit: `aa` occurs twice
// in `aaaa` and once in `aaa`. The needle must not be empty, or the position would never advance;
// editFileTool turns an empty one away first.
qsizetype countOccurrences(const QString& text, const QString& needle)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

// Text added to a write_file answer when a `.quorl` file landed in a root without project.json;
// otherwise empty. The write itself has already succeeded by then.
QString projectNotice(const QString& written, const HostRoot& root)
{
    if (!written.endsWith(u".quorl") ||
        QFileInfo(root.folder.resolved + u"/project.json").isFile())
        return {};
    return u"\n\nNote: this folder is not a QUORL project (no `project.json`), so nothing here "
           u"renders — there is no project for the preview to open. To build an app call "
           u"`quorl_create_project`; to continue an existing one call `quorl_open_project`."_qs;
}

QString cutNote(QStringView stream, qint64 cut)
{
    return u"\n[%1 cut: %2 more bytes not shown]"_qs.arg(stream).arg(cut);
}

} // namespace

// ---- Schemas

namespace {

Value property(const QString& type, const QString& description)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"type"_qs, type);
    map->insert(u"description"_qs, description);
    return Value(map);
}

// Wraps one tool as a function declaration whose parameters are a JSON Schema object. Property
// order is that of the vector as it is inserted, and `required` is left out altogether when no
// argument is mandatory.
Value schema(const QString& name, const QString& description,
             std::vector<std::pair<QString, Value>> properties, QStringList required)
{
    auto props = std::make_shared<ValueMap>();
    for (auto& [key, value] : properties)
        props->insert(key, std::move(value));
    auto parameters = std::make_shared<ValueMap>();
    parameters->insert(u"type"_qs, u"object"_qs);
    parameters->insert(u"properties"_qs, Value(props));
    if (!required.isEmpty()) {
        ValueList names;
        for (const QString& key : required)
            names.emplace_back(key);
        parameters->insert(u"required"_qs, Value::list(std::move(names)));
    }
    auto function = std::make_shared<ValueMap>();
    function->insert(u"name"_qs, name);
    function->insert(u"description"_qs, description);
    function->insert(u"parameters"_qs, Value(parameters));
    auto tool = std::make_shared<ValueMap>();
    tool->insert(u"type"_qs, u"function"_qs);
    tool->insert(u"function"_qs, Value(function));
    return Value(tool);
}

} // namespace

// The names and arguments declared here are matched by plain string comparison in invoke and in
// the tool functions, so a rename has to be made in both places. invoke also accepts some names
// that are not declared here, such as `capture_screen` and `run_artifact`.
ValueList editorHostToolSchemas()
{
    const QString relativePath = u"File path relative to the project root."_qs;
    return {
        schema(u"read_file"_qs,
               u"Read a UTF-8 text file from the open project, with line numbers. Path is "
               u"relative to the project root. Pass `offset`/`limit` to read only a window — "
               u"after `quorl_locate` gives you a line, read around it instead of pulling in the "
               u"whole file."_qs,
               {{u"path"_qs, property(u"string"_qs, relativePath)},
                {u"offset"_qs,
                 property(u"integer"_qs, u"First line to read (1-based). Omit to start at the top."_qs)},
                {u"limit"_qs,
                 property(u"integer"_qs, u"How many lines to read. Omit to read to the end."_qs)}},
               {u"path"_qs}),
        schema(u"edit_file"_qs,
               u"Change part of an existing file by replacing an exact string — the way to make a "
               u"small edit. Prefer this over `write_file`: it costs a couple of lines instead of "
               u"the whole file. `old_string` must match the file byte-for-byte (indentation "
               u"included) and be unique, or the edit is refused; include surrounding lines to "
               u"disambiguate, or pass `replace_all`."_qs,
               {{u"path"_qs, property(u"string"_qs, relativePath)},
                {u"old_string"_qs,
                 property(u"string"_qs, u"The exact text to replace (verbatim, with indentation)."_qs)},
                {u"new_string"_qs, property(u"string"_qs, u"The replacement text."_qs)},
                {u"replace_all"_qs,
                 property(u"boolean"_qs, u"Replace every occurrence instead of requiring one."_qs)}},
               {u"path"_qs, u"old_string"_qs, u"new_string"_qs}),
        schema(u"write_file"_qs,
               u"Write a UTF-8 TEXT file in the open project — use for NEW files or a full "
               u"rewrite. To change part of an existing file use `edit_file` instead. Never a "
               u"picture, a PDF or any other binary: the content is written as text and the file "
               u"is corrupted with no error at all — use `quorl_add_asset` for those."_qs,
               {{u"path"_qs, property(u"string"_qs, relativePath)},
                {u"content"_qs, property(u"string"_qs, u"Full new file contents."_qs)}},
               {u"path"_qs, u"content"_qs}),
        schema(u"list_directory"_qs, u"List entries of a directory in the open project."_qs,
               {{u"path"_qs,
                 property(u"string"_qs,
                          u"Directory path relative to the project root (default \".\")."_qs)}},
               {}),
        schema(u"run_shell"_qs,
               u"Run a shell command in the open project root and return its combined "
               u"stdout/stderr. The shell is POSIX `/bin/sh` — write `ls`, `cat`, `grep`, and "
               u"paths with forward slashes. The person is asked to allow each command before it "
               u"runs. Standard input is closed, so nothing can prompt; a command that runs past "
               u"the time limit is stopped with everything it started, and very long output is "
               u"cut. `%` has no special meaning: `printf '%%'` prints one percent sign because "
               u"printf itself reads it."_qs,
               {{u"command"_qs,
                 property(u"string"_qs, u"The command line to execute, in `/bin/sh` syntax."_qs)}},
               {u"command"_qs}),
        schema(u"capture_preview"_qs,
               u"Capture the live preview as an image and return its file path (for visual "
               u"inspection)."_qs,
               {}, {}),
    };
}

// ---- Results of the tool service

AgentToolInvocationResult flattenToolResult(const Value& result)
{
    // A result that is not a map gives this default value back, with no text.
    AgentToolInvocationResult flat;
    const ValueMap* map = mapOf(result);
    if (!map)
        return flat;
    // Nothing but a boolean true marks an error; an absent flag or another type counts as success.
    flat.isError = field(*map, u"isError") == Value(true);
    if (const ValueList* content = listOf(field(*map, u"content"))) {
        for (const Value& item : *content) {
            const ValueMap* entry = mapOf(item);
            if (!entry)
                continue;
            const std::optional<QString> type = textOf(field(*entry, u"type"));
            if (type == u"text") {
                // Text pieces are joined with nothing between them, so any line break has to come
                // from the pieces themselves.
                flat.text += textOf(field(*entry, u"text")).value_or(QString());
            } else if (type == u"image") {
                // The flat answer is text alone, so an image is reduced to a mark such as `[image
                // image/png]`. Items of other types are passed over.
                flat.text += u"[image "_qs +
                             textOf(field(*entry, u"mimeType")).value_or(u"image/png"_qs) + u"]";
            }
        }
    }
    return flat;
}

// ---- Preview captures

Result<QString> PreviewCaptureFolder::writePng(const QByteArray& png)
{
    // The folder is made at the first capture and reused. QTemporaryDir deletes it on destruction,
    // so a returned path holds good no longer than this object. `m_folder` is set after the
    // validity check, which lets a later capture try again when making the folder failed.
    if (!m_folder) {
        auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/quorl-preview-XXXXXX");
        if (!folder->isValid())
            return fail(u"fs.write"_qs, u"cannot make a folder for the capture: "_qs +
                                            folder->errorString());
        m_folder = std::move(folder);
    }
    // The sequence number keeps two captures within the same millisecond from sharing a name.
    const QString name = u"quorl_preview_%1_%2.png"_qs.arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(++m_sequence);
    const QString path = m_folder->filePath(name);
    if (Result<void> written = writeFileAtomicallyInside(m_folder->path(), name, png); !written)
        return tl::unexpected(written.error());
    return path;
}

// ---- The invoker

EditorAgentToolInvoker::EditorAgentToolInvoker(Functions functions)
    : EditorAgentToolInvoker(std::move(functions), Options())
{}

EditorAgentToolInvoker::EditorAgentToolInvoker(Functions functions, Options options)
    : m_functions(std::move(functions))
    , m_options(std::move(options))
{}

namespace {

// Copies of what one call needs, so that a call outlives nothing it reads.
struct HostCall {
    EditorAgentToolInvoker::Functions functions;
    EditorAgentToolInvoker::Options options;
    HostRoot root;
    ValueMap args;
};

// Builds the diagnostics that follow a successful edit or write. It is empty for files other than
// `.quorl`, without a `findingsFor` hook, and when there are no findings. Of seven findings it
// quotes five and closes with `… and 2 more` and the call that lists them.
Task<QString> findingsTail(EditorAgentToolInvoker::Functions functions, HostRoot root,
                           QString resolved)
{
    if (!resolved.endsWith(u".quorl") || !functions.findingsFor)
        co_return QString();
    const QString relative = root.relative(resolved);
    auto finding = functions.findingsFor(relative);
    const QStringList lines = co_await std::move(finding);
    if (lines.isEmpty())
        co_return QString();
    QStringList shown;
    for (int i = 0; i < std::min<int>(kFindingsShown, lines.size()); ++i)
        shown.push_back(u"- "_qs + lines.at(i));
    QString tail = u"\n\nDiagnostics for "_qs + relative + u":\n" + shown.join(u'\n');
    if (lines.size() > kFindingsShown)
        tail += u"\n- … and %1 more — `quorl_diagnostics file: \"%2\"`"_qs
                    .arg(lines.size() - kFindingsShown)
                    .arg(relative);
    co_return tail;
}

// With a `readFile` hook its answer is final, even when it is nullopt. The callers treat that
// differently: readFileTool goes on to the disk, while editFileTool reports the file as not found.
std::optional<QString> readText(const EditorAgentToolInvoker::Functions& functions,
                                const QString& path)
{
    if (functions.readFile)
        return functions.readFile(path);
    Result<QString> text = readTextFile(path, kMaxHostReadBytes);
    return text ? std::optional(*text) : std::nullopt;
}

// The hook gets the whole new text, as the disk write does. Without a hook the file is replaced
// atomically, and the root is passed along so that the write stays inside it.
Task<Result<void>> writeText(EditorAgentToolInvoker::Functions functions, HostRoot root,
                             QString path, QString text)
{
    if (functions.writeFile) {
        auto writing = functions.writeFile(path, text);
        co_return co_await std::move(writing);
    }
    co_return writeTextFileAtomicallyInside(root.folder, path, text);
}

Task<tl::expected<QString, HostFailure>> readFileTool(HostCall call)
{
    const QString given = stringArgument(call.args, u"path");
    auto exact = call.root.exact(given);
    if (!exact)
        co_return tl::unexpected(exact.error());
    QString resolved = *exact;
    QString note;
    // Reading may fall back to a similar path because a wrong guess changes nothing, and the note
    // tells the agent which file it got. With no similar file, `resolved` stays as it is and the
    // read below supplies the error.
    if (!isFile(resolved)) {
        const QStringList found = call.root.lookalikes(given);
        if (!found.isEmpty()) {
            resolved = found.first();
            note = u"(resolved `%1` to `%2`)\n"_qs.arg(given, call.root.relative(resolved));
        }
    }
    std::optional<QString> text = readText(call.functions, resolved);
    if (!text) {
        // readText drops the reason for a failure, so this read recovers it for the answer. It
        // also serves a file for which the hook had no text.
        Result<QString> fromDisk = readTextFile(resolved, kMaxHostReadBytes);
        if (!fromDisk)
            co_return tl::unexpected(HostFailure{fromDisk.error().message});
        text = *fromDisk;
    }
    co_return note + numberedWindow(*text, call.args);
}

// Refusals the agent can correct are returned as finished results with their own wording; path and
// write errors go out as a HostFailure, which answerOf prefixes with `edit_file failed:`.
Task<tl::expected<AgentToolInvocationResult, HostFailure>> editFileTool(HostCall call)
{
    const QString given = stringArgument(call.args, u"path");
    const QString oldString = stringArgument(call.args, u"old_string");
    const QString newString = stringArgument(call.args, u"new_string");
    const bool replaceAll = field(call.args, u"replace_all") == Value(true);
    if (oldString.isEmpty())
        co_return failure(u"edit_file: `old_string` is required"_qs);
    auto exact = call.root.exact(given);
    if (!exact)
        co_return tl::unexpected(exact.error());
    const QString resolved = *exact;
    // The file has to exist on disk before its text is asked for, so an edit never creates one.
    // The text itself may still come from the hook.
    const std::optional<QString> text =
        isFile(resolved) ? readText(call.functions, resolved) : std::nullopt;
    if (!text) {
        QString answer = u"edit_file: file not found: "_qs + given;
        QStringList candidates;
        // Similar files are merely suggested, five at most, because editing a guessed file could
        // change the wrong one.
        for (const QString& file : call.root.lookalikes(given).mid(0, kMaxCandidates))
            candidates.push_back(u'`' + call.root.relative(file) + u'`');
        if (!candidates.isEmpty())
            answer += u". Did you mean "_qs + candidates.join(u", ") + u"? Give the exact path.";
        co_return failure(answer);
    }
    const qsizetype count = countOccurrences(*text, oldString);
    if (count == 0)
        co_return failure(u"edit_file: `old_string` not found in "_qs + given +
                          u". Read the file (or the relevant window) and copy the text verbatim, "
                          u"including indentation.");
    // Several matches without `replace_all` are refused before anything is changed, as the tool
    // could not know which one was meant.
    if (count > 1 && !replaceAll)
        co_return failure(u"edit_file: `old_string` matches %1 places in %2. Include surrounding "
                          u"lines to make it unique, or pass `replace_all: true` to change all %1."_qs
                              .arg(count)
                              .arg(given));
    QString changed = *text;
    // QString::replace also walks matches from left to right without overlap, so the count
    // reported below equals the number of replacements. In the other branch exactly one match is
    // left.
    if (replaceAll)
        changed.replace(oldString, newString);
    else
        changed.replace(changed.indexOf(oldString), oldString.size(), newString);
    auto writing = writeText(call.functions, call.root, resolved, changed);
    // A failed write returns here, so diagnostics are asked for only once the new text is in
    // place.
    if (Result<void> written = co_await std::move(writing); !written)
        co_return tl::unexpected(HostFailure{written.error().message});
    auto tailing = findingsTail(call.functions, call.root, resolved);
    const QString tail = co_await std::move(tailing);
    co_return AgentToolInvocationResult{
        u"edited %1 (%2 %3)"_qs.arg(given).arg(count).arg(count == 1 ? u"occurrence"_qs
                                                                      : u"occurrences"_qs) +
            tail,
        false};
}

Task<tl::expected<QString, HostFailure>> writeFileTool(HostCall call)
{
    QString given = stringArgument(call.args, u"path");
    // `filename` is accepted in place of `path`, and a call that gives neither writes to
    // `output.txt` in the project root.
    if (given.isEmpty())
        given = stringArgument(call.args, u"filename");
    if (given.isEmpty())
        given = u"output.txt"_qs;
    auto exact = call.root.exact(given);
    if (!exact)
        co_return tl::unexpected(exact.error());
    const QString resolved = *exact;
    auto writing =
        writeText(call.functions, call.root, resolved, stringArgument(call.args, u"content"));
    if (Result<void> written = co_await std::move(writing); !written)
        co_return tl::unexpected(HostFailure{written.error().message});
    auto tailing = findingsTail(call.functions, call.root, resolved);
    const QString tail = co_await std::move(tailing);
    // Unlike the edit_file answer, which repeats the path as given, this one names the resolved
    // path.
    co_return u"wrote "_qs + resolved + projectNotice(resolved, call.root) + tail;
}

tl::expected<QString, HostFailure> listDirectoryTool(const HostCall& call)
{
    QString given = stringArgument(call.args, u"path");
    if (given.isEmpty())
        given = u"."_qs;
    auto exact = call.root.exact(given);
    if (!exact)
        return tl::unexpected(exact.error());
    if (!QFileInfo(*exact).isDir())
        return tl::unexpected(HostFailure{u"no folder at "_qs + given});
    // Hidden and system entries are listed here, although HostRoot::visibleFiles leaves dot names
    // out when it looks for similar files.
    QStringList names = QDir(*exact).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    // Sorts by character code, not by locale, so `Zoo` comes before `apple`, and the order does
    // not depend on the file system.
    std::sort(names.begin(), names.end());
    return names.join(u'\n');
}

Task<AgentToolInvocationResult> runShellTool(HostCall call)
{
    const QString command = stringArgument(call.args, u"command");
    // Checked ahead of the approval, so that the person is not asked about a blank command.
    if (command.trimmed().isEmpty())
        co_return failure(u"run_shell: `command` is required"_qs);
    // Stays empty when there is no `approve` hook, and then the command is refused: nothing but
    // the exact answer `allow` lets it run.
    QString decision;
    if (call.functions.approve) {
        auto asking = call.functions.approve(u"run_shell"_qs, Value(std::make_shared<ValueMap>(call.args)));
        decision = co_await std::move(asking);
    }
    if (decision != u"allow")
        co_return failure(u"run_shell: the person did not allow this command, so it did not run."_qs);
    // The command runs as it was given, untrimmed, with the resolved project root as its folder.
    auto running = runShellCommand(command, call.root.folder.resolved, call.options.environment,
                                   call.options.shell);
    const ShellOutcome outcome = co_await std::move(running);
    if (outcome.startError)
        co_return failure(u"run_shell failed: "_qs + *outcome.startError);
    // Standard error follows the whole of standard output, so the answer does not show how the two
    // were interleaved.
    QString text = decodeShellOutput(outcome.standardOutput);
    text += decodeShellOutput(outcome.standardError);
    // Trimmed before the notes are added, so that they follow the last line of output directly.
    // The second trim, at the end, removes the line break that leads a note when there was no
    // output.
    text = text.trimmed();
    if (outcome.outputCut > 0)
        text += cutNote(u"standard output", outcome.outputCut);
    if (outcome.errorCut > 0)
        text += cutNote(u"standard error", outcome.errorCut);
    // Division by a floating-point number keeps fractions: 1500000 microseconds read as 1.5 s.
    if (outcome.timedOut)
        text += u"\n[stopped after the time limit of %1 s]"_qs.arg(
            call.options.shell.timeLimit.microseconds / 1000000.0);
    // A non-zero exit code counts as an error while the output is still handed over. `grep`
    // without a match exits with 1 and is reported that way.
    co_return AgentToolInvocationResult{text.trimmed(), outcome.timedOut || outcome.crashed ||
                                                            outcome.exitCode != 0};
}

// Turns a HostFailure into `<tool> failed: <reason>` and a plain string into a success. A finished
// result passes through with its own `isError`, which editFileTool relies on for its refusals.
template <class T> AgentToolInvocationResult answerOf(const QString& tool,
                                                      tl::expected<T, HostFailure> answer)
{
    if (!answer)
        return failure(tool + u" failed: " + answer.error().reason);
    if constexpr (std::is_same_v<T, QString>)
        return {*answer, false};
    else
        return *answer;
}

} // namespace

// The order of the branches matters: captures and `quorl_` tools are handled before the project
// root is looked up, so they work with no project open. File and shell tools need the root and
// come after it.
Task<AgentToolInvocationResult> EditorAgentToolInvoker::invoke(QString name, Value args)
{
    if (name == u"capture_preview" || name == u"capture_screen") {
        std::optional<QByteArray> png;
        if (m_functions.capturePreview) {
            auto capturing = m_functions.capturePreview(1.0);
            png = co_await std::move(capturing);
        }
        // No hook, no image and an empty image all lead to the same answer.
        if (!png || png->isEmpty())
            co_return failure(kNoPreview);
        // `m_functions` is read again after the capture was awaited, so the invoker has to stay
        // alive until then.
        if (!m_functions.writePng)
            co_return failure(u"capture_preview failed: nowhere to store the capture"_qs);
        const Result<QString> path = m_functions.writePng(*png);
        if (!path)
            co_return failure(u"capture_preview failed: "_qs + path.error().message);
        co_return AgentToolInvocationResult{*path, false};
    }
    if (name == u"run_python")
        co_return failure(u"python execution is disabled"_qs);
    // The whole prefix belongs to the tool service. A name it answers with nullopt is reported as
    // unknown and never reaches the host tools below.
    if (name.startsWith(u"quorl_")) {
        std::optional<Value> result;
        if (m_functions.callTool) {
            auto calling = m_functions.callTool(name, args);
            result = co_await std::move(calling);
        }
        if (!result)
            co_return failure(u"unknown tool: "_qs + name);
        co_return flattenToolResult(*result);
    }

    // Asked on every call, so a project opened in the meantime is the one the next call works in.
    const std::optional<QString> root =
        m_functions.projectRoot ? m_functions.projectRoot() : std::nullopt;
    if (!root || root->isEmpty())
        co_return failure(kNoProject);
    // The root is resolved once, and the path checks of this call all measure against that same
    // folder.
    Result<ResolvedFolder> folder = resolveFolder(*root);
    if (!folder)
        co_return failure(name + u" failed: " + folder.error().message);
    const ValueMap none;
    // Arguments that are not a map become an empty one, so a tool meets them as missing arguments
    // and applies its own defaults or refusals.
    HostCall call{m_functions, m_options, HostRoot{*folder}, args.isMap() ? *args.toMap() : none};

    if (name == u"read_file") {
        auto reading = readFileTool(call);
        auto answer = co_await std::move(reading);
        co_return answerOf(name, std::move(answer));
    }
    if (name == u"edit_file") {
        auto editing = editFileTool(call);
        auto answer = co_await std::move(editing);
        co_return answerOf(name, std::move(answer));
    }
    // `run_artifact` writes a file and runs nothing; a failure is reported under the name that was
    // called.
    if (name == u"write_file" || name == u"run_artifact") {
        auto writing = writeFileTool(call);
        auto answer = co_await std::move(writing);
        co_return answerOf(name, std::move(answer));
    }
    if (name == u"list_directory")
        co_return answerOf(name, listDirectoryTool(call));
    if (name == u"run_shell") {
        auto running = runShellTool(call);
        co_return co_await std::move(running);
    }
    co_return failure(u"unknown tool: "_qs + name);
}

} // namespace quorl
