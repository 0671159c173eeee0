/*
 * Runs one analyzer service over a document or a project folder and prints the answer.
 * runLangCommand parses the arguments, sends audit and stamp to their folder functions, and for
 * the other services reads the document under the markup limit and passes it to run. There,
 * services that need no shared analysis return early, and the rest work on one AnalysisResult made
 * with the project's vocabulary and theme. Answers go to stdout, as JSON except for format,
 * decompress and dump, and messages to stderr. The exit code is 0 for an answer, 1 for a failure
 * and 2 for wrong usage.
 */
#include "lang_command.h"

#include "lang_command_project.h"

#include "analyzer/actions/autofix_engine.h"
#include "analyzer/actions/code_action_provider.h"
#include "analyzer/actions/project_auditor.h"
#include "analyzer/affordances/typed_affordances.h"
#include "analyzer/completion/quorl_completion_provider.h"
#include "analyzer/compression/quorl_compressor.h"
#include "analyzer/compression/tree_equivalence.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/format/format_provider.h"
#include "analyzer/hover/quorl_hover_resolver.h"
#include "analyzer/navigation/definition_provider.h"
#include "analyzer/project_catalogues.h"
#include "analyzer/quorl_highlight.h"
#include "analyzer/range_json.h"
#include "analyzer/refactoring/component_extractor.h"
#include "analyzer/refactoring/macro_index.h"
#include "analyzer/runtime/runtime_requirement.h"
#include "analyzer/semantic_tokens.h"
#include "analyzer/symbols/document_symbols_provider.h"
#include "analyzer/timeline/scene_timeline.h"
#include "async/task.h"
#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/project_import_loader.h"
#include "element_parser/markup/root_element.h"
#include "element_vocabulary.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "input_limits.h"
#include "project/manifest_file.h"
#include "project_root.h"
#include "project_theme_catalog.h"
#include "vocabulary/builder_metadata.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/vocabulary_versions.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

#include <new>
#include <optional>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace lang_command {

// The length is passed along with the bytes, so a null character in a document does not cut the
// output short.
void writeText(const QString& text, FILE* stream)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

void writeError(const QString& text)
{
    writeText(u"quorl lang: "_qs + text + u'\n', stderr);
}

// Returns the exit code as well, so a caller can end with return usage().
int usage()
{
    writeText(u"usage: quorl lang complete|hover|definition FILE OFFSET\n"
              u"       quorl lang symbols|tokens|highlight|affordances FILE\n"
              u"       quorl lang format FILE [--write]\n"
              u"       quorl lang actions|decompress|dump|timeline FILE\n"
              u"       quorl lang audit DIR\n"
              u"       quorl lang stamp DIR [--write]\n"
              u"       quorl lang fix FILE [--write] [--rounds N]\n"
              u"       quorl lang extract FILE LINE [--name N] [--comments move|keep|copy] "
              u"[--write]\n"
              u"(quorl lang --help describes the services)\n"_qs,
              stderr);
    return 2;
}

// The shape of what follows the service's name; parseArguments checks the rest of the line by it
// before any file is read.
enum class Needs { file, fileAndOffset, fileAndWrite, fileAndOptions };

// Nothing for an unknown service, which parseArguments turns into a usage error. A new service
// needs its entry here and its branch in run or runLangCommand.
std::optional<Needs> needsOf(const QString& service)
{
    if (service == u"complete" || service == u"hover" || service == u"definition")
        return Needs::fileAndOffset;
    if (service == u"symbols" || service == u"tokens" || service == u"highlight" ||
        service == u"affordances" || service == u"decompress" || service == u"dump" ||
        service == u"timeline")
        return Needs::file;
    if (service == u"format")
        return Needs::fileAndWrite;
    // audit and stamp take a folder in the file's place; runLangCommand checks that it is one.
    if (service == u"audit")
        return Needs::file;
    if (service == u"stamp")
        return Needs::fileAndWrite;
    if (service == u"actions" || service == u"fix" || service == u"extract")
        return Needs::fileAndOptions;
    return std::nullopt;
}

// The most rounds of fixes one call runs, as the project sweep does.
constexpr int kMaxFixRounds = 5;

// The command line once parsed; an option that was not given keeps its default below.
struct LangArguments {
    QString service;
    QString file;
    // From -1 up to the largest int; values outside were pulled in by parseArguments.
    int offset = 0;
    bool write = false;
    // fix
    int rounds = 1;
    // extract: the 1-based line, the wished name, what happens to the comment above
    int line = 0;
    // Without a value when no name was asked for, which is not the same as an empty name.
    std::optional<QString> name;
    CommentMove comments = CommentMove::move;
};

// Nothing unless the whole text is a number. One too large for an int is clamped, not refused:
// 99999999999 becomes 2147483647, which the range check for --rounds then turns down.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int(std::clamp<qlonglong>(number, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

std::optional<CommentMove> commentMoveNamed(const QString& text)
{
    if (text == u"move")
        return CommentMove::move;
    if (text == u"keep")
        return CommentMove::keep;
    if (text == u"copy")
        return CommentMove::copy;
    return std::nullopt;
}

// The options of actions, fix and extract; none for a usage error.
std::optional<LangArguments> parseOptions(LangArguments parsed, const QStringList& rest)
{
    QStringList positional;
    // Options and positional arguments may come in any order. An option with a value takes the
    // next argument whatever it is: for "--name --write" the name is "--write" and nothing is
    // written. As the last argument, "--name" has no value and falls through to the branch that
    // refuses unknown options.
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString& argument = rest[i];
        const bool hasValue = i + 1 < rest.size();
        if (argument == u"--write" && parsed.service != u"actions") {
            parsed.write = true;
        } else if (argument == u"--rounds" && parsed.service == u"fix" && hasValue) {
            const std::optional<int> rounds = wholeNumber(rest[++i]);
            // 0 would run no round at all, and more than kMaxFixRounds is refused instead of cut
            // down.
            if (!rounds || *rounds < 1 || *rounds > kMaxFixRounds)
                return std::nullopt;
            parsed.rounds = *rounds;
        } else if (argument == u"--name" && parsed.service == u"extract" && hasValue) {
            parsed.name = rest[++i];
        } else if (argument == u"--comments" && parsed.service == u"extract" && hasValue) {
            const std::optional<CommentMove> comments = commentMoveNamed(rest[++i]);
            if (!comments)
                return std::nullopt;
            parsed.comments = *comments;
        } else if (argument.startsWith(QStringLiteral("--"))) {
            return std::nullopt;
        } else {
            positional.append(argument);
        }
    }
    // fix and actions take nothing but options, so one stray word is a usage error; extract needs
    // exactly one, its line.
    if (parsed.service != u"extract")
        return positional.isEmpty() ? std::optional(parsed) : std::nullopt;
    if (positional.size() != 1)
        return std::nullopt;
    const std::optional<int> line = wholeNumber(positional[0]);
    if (!line)
        return std::nullopt;
    parsed.line = *line;
    return parsed;
}

// Checks the number and form of the arguments only; whether the file exists is found out later.
// Nothing means a usage error.
std::optional<LangArguments> parseArguments(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return std::nullopt;
    LangArguments parsed;
    parsed.service = arguments[0];
    parsed.file = arguments[1];
    const std::optional<Needs> needs = needsOf(parsed.service);
    if (!needs)
        return std::nullopt;
    const QStringList rest = arguments.mid(2);
    switch (*needs) {
    case Needs::file:
        return rest.isEmpty() ? std::optional(parsed) : std::nullopt;
    case Needs::fileAndOffset: {
        if (rest.size() != 1)
            return std::nullopt;
        bool ok = false;
        // Read as 64 bits first, so that a number beyond an int is clamped and not refused; -7
        // becomes -1.
        const qlonglong offset = rest[0].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Clamped into the text later; here only into what an int holds.
        parsed.offset = int(std::clamp<qlonglong>(offset, -1, std::numeric_limits<int>::max()));
        return parsed;
    }
    case Needs::fileAndWrite:
        if (rest.size() > 1 || (rest.size() == 1 && rest[0] != u"--write"))
            return std::nullopt;
        parsed.write = rest.size() == 1;
        return parsed;
    case Needs::fileAndOptions:
        return parseOptions(std::move(parsed), rest);
    }
    return std::nullopt;
}

// Waits for a task on the calling thread, with an event loop running so that work which finishes
// through events can complete.
template <class T> T runToEnd(Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto done = std::move(task).then([&result, &loop](T value) {
        result.emplace(std::move(value));
        loop.quit();
    });
    // A task that finished at once has already called quit, before any exec; entering the loop now
    // would wait for a quit that never comes.
    if (!result)
        loop.exec();
    return std::move(*result);
}

// Takes any range whose items have toJson, and gives an empty list, not null, for an empty range.
Value listJson(auto&& items)
{
    auto list = std::make_shared<ValueList>();
    for (const auto& item : items)
        list->push_back(item.toJson());
    return Value(std::move(list));
}

Value spansJson(const std::vector<QuorlHighlightSpan>& spans)
{
    auto list = std::make_shared<ValueList>();
    for (const QuorlHighlightSpan& span : spans) {
        auto map = std::make_shared<ValueMap>();
        map->insert(u"text"_qs, Value(span.text));
        map->insert(u"type"_qs,
                    span.type ? Value(semanticTokenTypeName(*span.type).toString()) : Value());
        list->push_back(Value(std::move(map)));
    }
    return Value(std::move(list));
}

// Gives the exit code, so that a service can end by returning it. When encoding fails, only the
// error is written and stdout gets nothing.
int printJson(const Value& value)
{
    const Result<QString> text = encodeJson(value, JsonStyle::Pretty);
    if (!text) {
        writeError(text.error().message);
        return 1;
    }
    writeText(*text + u'\n', stdout);
    return 0;
}

// Without --write the formatted text goes to stdout even when nothing changed. With it nothing
// goes to stdout, and the exit code tells how it went.
int format(const LangArguments& arguments, const QString& text)
{
    const QString formatted = FormatProvider::instance().format(text);
    if (!arguments.write) {
        writeText(formatted, stdout);
        return 0;
    }
    // Text that is already formatted is not written back, so the file keeps its modification time.
    if (formatted == text)
        return 0;
    const Result<void> written = writeFileAtomically(arguments.file, formatted.toUtf8());
    if (!written) {
        writeError(arguments.file + u": "_qs + written.error().message);
        return 1;
    }
    return 0;
}

// ---- Fixes and refactorings over the project

std::shared_ptr<const BuilderRegistry> vocabularyFor(const std::optional<QString>& projectRoot)
{
    // The result is the loaded vocabulary or an empty registry, never null, so callers can use it
    // without a test. A failed load is reported but is no reason to stop.
    Result<std::shared_ptr<const BuilderRegistry>> loaded =
        runToEnd(loadElementVocabulary(projectRoot));
    if (loaded && *loaded)
        return *loaded;
    if (!loaded) {
        writeError(u"no element vocabulary ("_qs + loaded.error().message +
                   u"); the vocabulary's answers are left out"_qs);
    }
    return std::make_shared<const BuilderRegistry>();
}

using Sources = std::map<QString, QString>;

// Imports of files a fix created in an earlier round come from memory: nothing is written yet.
Task<Result<std::optional<QString>>> loadImport(std::shared_ptr<const Sources> created,
                                                DocumentLoader disk, QString path)
{
    // An import may leave out the ending: "components/card" is looked up as it is, then as
    // "components/card.quorl". The created files come before the disk, where they are not yet to
    // be found.
    for (const QString& key : QStringList{path, path + u".quorl"_qs}) {
        const auto found = created->find(QDir::cleanPath(key));
        if (found != created->end())
            co_return std::optional(found->second);
    }
    if (!disk)
        co_return std::optional<QString>();
    auto loading = disk(std::move(path));
    co_return co_await std::move(loading);
}

Value textListJson(const QStringList& texts)
{
    auto list = std::make_shared<ValueList>();
    for (const QString& text : texts)
        list->push_back(Value(text));
    return Value(std::move(list));
}

// Writes the created components, then the document: a component that exists already, or a
// component that cannot be written, stops before the document changes.
int writeResult(const LangDocument& document,
                const std::vector<std::pair<QString, QString>>& created, const QString& text)
{
    for (const auto& [path, componentText] : created) {
        if (QFileInfo::exists(document.root + u'/' + path)) {
            writeError(path + u": exists already; nothing was written"_qs);
            return 1;
        }
        const QString folder = QFileInfo(path).path();
        // The folder comes first, as the component may be the first file in it; the file is
        // written only if that worked.
        Result<void> written = createFolderInside(document.root, folder);
        if (written)
            written = writeTextFileAtomicallyInside(document.root, path, componentText);
        if (!written) {
            writeError(path + u": "_qs + written.error().message);
            return 1;
        }
    }
    const Result<void> written = writeTextFileAtomicallyInside(document.root, document.path, text);
    if (!written) {
        writeError(document.path + u": "_qs + written.error().message);
        return 1;
    }
    return 0;
}

int actions(const AnalysisResult& result, const std::shared_ptr<const BuilderRegistry>& registry)
{
    const CodeActionProvider provider(registry);
    auto list = std::make_shared<ValueList>();
    for (const Diagnostic& diagnostic : result.diagnostics) {
        const std::vector<CodeAction> found = provider.getActions(diagnostic);
        if (found.empty())
            continue;
        auto map = std::make_shared<ValueMap>();
        // The analyzer counts lines from 0, the report from 1.
        map->insert(u"line"_qs, Value(diagnostic.range.start.line + 1));
        map->insert(u"code"_qs, Value(diagnostic.code));
        map->insert(u"message"_qs, Value(diagnostic.message));
        map->insert(u"actions"_qs, listJson(found));
        list->push_back(Value(std::move(map)));
    }
    return printJson(Value(std::move(list)));
}

// Runs up to the asked number of rounds over the text in memory and writes at the end, if at all.
// Each round analyses the current text, lets AutofixEngine change it and feeds the result to the
// next; components it creates are kept in memory, where loadImport finds them.
int fix(const LangArguments& arguments, const QString& text, const InputLimits& limits)
{
    const LangDocument document = langDocumentOf(arguments.file);
    Result<Sources> read = readLangProjectSources(document.root, limits);
    if (!read) {
        writeError(read.error().message);
        return 1;
    }
    Sources sources = std::move(*read);
    // Outside a project no root is passed on, though document.root still names the folder to read
    // and write in.
    const std::optional<QString> projectRoot =
        document.inProject ? std::optional(document.root) : std::nullopt;
    const std::shared_ptr<const BuilderRegistry> registry = vocabularyFor(projectRoot);
    const std::shared_ptr<const QuorlThemeCatalog> theme = readProjectThemeCatalog(projectRoot);
    QuorlDocumentAnalyzer::Options options;
    options.registry = registry;
    options.themeCatalog = [theme] { return theme; };
    options.validators = defaultValidatorChain(ComponentExtractor::shared());
    options.validators.dataShape.reset();
    const QuorlDocumentAnalyzer analyzer(std::move(options));
    const ProjectImportLoader disk(document.root,
                                   {QFileInfo(document.path).path(), limits.markupBytes});
    // Shared with the loader, so a component added in one round is found by the imports of the
    // next without making a new loader.
    auto created = std::make_shared<Sources>();
    const DocumentLoader diskLoader = disk.asyncLoader();
    const DocumentLoader loader = [created, diskLoader](QString path) {
        return loadImport(created, diskLoader, std::move(path));
    };

    // Starts with the paths read from disk and gains each created one, so a later round sees them
    // as existing.
    QSet<QString> projectFiles;
    for (const auto& [path, source] : sources)
        projectFiles.insert(path);
    MacroIndex index = MacroIndex::fromFiles(sources);
    QString current = text;
    std::vector<FixRecord> fixed;
    std::vector<UnresolvedRecord> unresolved;
    std::vector<std::pair<QString, QString>> createdFiles;
    int rounds = 0;
    // Stops early once a round changes nothing, and that round counts: with --rounds 4 and changes
    // in the first round only, the report says 2.
    while (rounds < arguments.rounds) {
        ++rounds;
        // The analysis is made anew each round, because the positions in the last one belong to
        // the text before its fixes.
        const AnalysisResult analysis =
            runToEnd(analyzer.analyzeAsync(current, document.path, loader));
        AutofixResult result = AutofixEngine::instance().fixFile(
            current, projectFiles, true, document.path, index, *registry, analysis);
        std::move(result.fixed.begin(), result.fixed.end(), std::back_inserter(fixed));
        // What stays unresolved comes back every round: the latest record of each is kept.
        for (UnresolvedRecord& record : result.unresolved) {
            std::erase_if(unresolved, [&record](const UnresolvedRecord& earlier) {
                return earlier.code == record.code && earlier.message == record.message &&
                       earlier.reason == record.reason;
            });
            unresolved.push_back(std::move(record));
        }
        // A created component goes into four places: the known paths, the sources for the index,
        // the loader's map, and the list of files to write, which keeps the order of creation.
        for (auto& [path, componentText] : result.createdFiles) {
            projectFiles.insert(path);
            sources[path] = componentText;
            created->emplace(path, componentText);
            createdFiles.emplace_back(path, componentText);
        }
        if (!result.createdFiles.empty())
            index = MacroIndex::fromFiles(sources);
        if (result.fixedSource == current)
            break;
        current = std::move(result.fixedSource);
    }

    // Compared with the text first read, so edits that cancel out over several rounds count as no
    // change and write nothing.
    const bool changed = current != text;
    auto report = std::make_shared<ValueMap>();
    report->insert(u"file"_qs, Value(document.path));
    report->insert(u"rounds"_qs, Value(rounds));
    report->insert(u"changed"_qs, Value(changed));
    // Set before the writing, but true when printed: a failed write returns before the report goes
    // out.
    report->insert(u"written"_qs, Value(arguments.write && changed));
    report->insert(u"fixed"_qs, listJson(fixed));
    report->insert(u"unresolved"_qs, listJson(unresolved));
    QStringList createdPaths;
    for (const auto& [path, componentText] : createdFiles)
        createdPaths.append(path);
    report->insert(u"createdFiles"_qs, textListJson(createdPaths));
    // Nothing reaches the disk without --write, so the report has to carry the fixed text itself.
    if (!arguments.write)
        report->insert(u"source"_qs, Value(current));
    if (arguments.write && changed) {
        if (const int failed = writeResult(document, createdFiles, current))
            return failed;
    }
    return printJson(Value(std::move(report)));
}

// Asks the extractor for a component made from the given line, then either writes both files or
// puts both texts in the report.
int extract(const LangArguments& arguments, const QString& text, const InputLimits& limits)
{
    const LangDocument document = langDocumentOf(arguments.file);
    Result<Sources> sources = readLangProjectSources(document.root, limits);
    if (!sources) {
        writeError(sources.error().message);
        return 1;
    }
    QSet<QString> taken;
    for (const auto& [path, source] : *sources)
        taken.insert(path);
    const MacroIndex index = MacroIndex::fromFiles(*sources);
    // The command counts lines from 1, as editors show them.
    const ExtractOutcome outcome =
        ComponentExtractor::shared()->extract(text, taken, document.path, arguments.line - 1,
                                              &index, {arguments.comments, arguments.name});
    // A refusal is an expected outcome with a reason, shown with the line as the user typed it.
    if (const auto* refused = std::get_if<ExtractRefused>(&outcome)) {
        writeError(u"line "_qs + QString::number(arguments.line) + u": "_qs + refused->reason);
        return 1;
    }
    const ComponentExtraction& extraction = std::get<ComponentExtraction>(outcome);
    auto report = std::make_shared<ValueMap>();
    report->insert(u"path"_qs, Value(extraction.path));
    report->insert(u"componentPath"_qs, Value(extraction.componentPath));
    report->insert(u"componentName"_qs, Value(extraction.componentName));
    report->insert(u"params"_qs, textListJson(extraction.params));
    report->insert(u"startLine"_qs, Value(extraction.startLine));
    report->insert(u"endLine"_qs, Value(extraction.endLine));
    report->insert(u"movedCommentLines"_qs, Value(extraction.movedCommentLines));
    report->insert(u"summary"_qs, Value(extraction.summary()));
    report->insert(u"written"_qs, Value(arguments.write));
    if (!arguments.write) {
        report->insert(u"newSource"_qs, Value(extraction.newSource));
        report->insert(u"componentSource"_qs, Value(extraction.componentSource));
    } else if (const int failed =
                   writeResult(document, {{extraction.componentPath, extraction.componentSource}},
                               extraction.newSource)) {
        return failed;
    }
    return printJson(Value(std::move(report)));
}

// The record fixtures directly in "data/records", sorted.
QStringList fixtureFilesOf(const QString& root)
{
    QStringList paths;
    // A missing folder gives an empty list. Sorting by name keeps the audit's input the same from
    // one run to the next.
    const QStringList names =
        QDir(root + u"/data/records"_qs).entryList({u"*.fixture.json"_qs}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        paths.append(u"data/records/"_qs + name);
    return paths;
}

// Collects what the auditor needs, then prints its findings as a list. Findings do not change the
// exit code; project sources that can't be read end the audit with 1.
int audit(const QString& folder, const InputLimits& limits)
{
    const QString root = QFileInfo(folder).absoluteFilePath();
    Result<Sources> sources = readLangProjectSources(root, limits);
    if (!sources) {
        writeError(sources.error().message);
        return 1;
    }
    ProjectAuditInput input;
    const QString schemaFile = u"data/records/schema.quorl"_qs;
    for (auto& [path, text] : *sources) {
        // The records schema is data, handed over on its own.
        if (path != schemaFile)
            input.files.emplace_back(path, std::move(text));
    }
    input.fixtureFiles = fixtureFilesOf(root);
    // Only needed to tell a website from other projects, so a manifest that is missing or can't be
    // read is passed over and isWebsite keeps its default.
    const Result<QString> manifest = readTextFile(root + u"/project.json"_qs, limits.jsonBytes);
    if (manifest) {
        const Result<QStringList> kinds = peekConfigurationKinds(*manifest);
        input.isWebsite = kinds && kinds->contains(u"website"_qs);
    }
    const QString schemaPath = root + u'/' + schemaFile;
    // No schema is normal and goes unmentioned; one that exists but can't be read is reported, and
    // the audit goes on without it.
    if (QFileInfo::exists(schemaPath)) {
        Result<QString> schema = readTextFile(schemaPath, limits.markupBytes);
        if (schema)
            input.schemaSource = std::move(*schema);
        else
            writeError(u"data/records/schema.quorl: "_qs + schema.error().message);
    }
    const std::shared_ptr<const BuilderRegistry> registry = vocabularyFor(findProjectRoot(root));
    // The auditor gets two sets of names instead of the registry itself. An empty registry adds no
    // names to either.
    for (const auto& builder : registry->allBuilders()) {
        if (builder->navigationSource)
            input.navigationSourceNames.insert(builder->name);
        if (builder->viewport)
            input.viewportNames.insert(builder->name);
    }
    return printJson(listJson(ProjectAuditor::instance().audit(input)));
}

Value causesJson(const std::vector<RuntimeCause>& causes)
{
    QStringList texts;
    for (const RuntimeCause& cause : causes)
        texts.append(cause.toString());
    return textListJson(texts);
}

Value optionalNumber(const std::optional<std::int64_t>& number)
{
    return number ? Value(*number) : Value();
}

// Works out the runtime version the project's files require and gets back a stamped copy of the
// manifest. Without write, or when nothing changed, project.json is left alone.
int stamp(const QString& folder, bool write, const InputLimits& limits)
{
    const QString root = QFileInfo(folder).absoluteFilePath();
    const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(root);
    if (!manifest) {
        writeError(manifest.error().message);
        return 1;
    }
    // Reading succeeded but there was no manifest: a case of its own, told apart from a read error
    // by the empty optional.
    if (!*manifest) {
        writeError(folder + u": no project.json"_qs);
        return 1;
    }
    Result<Sources> sources = readLangProjectSources(root, limits);
    if (!sources) {
        writeError(sources.error().message);
        return 1;
    }
    SourceFiles files(sources->begin(), sources->end());
    const std::shared_ptr<const BuilderRegistry> registry = vocabularyFor(root);
    // An empty registry, as after a failed load, has no versions to derive from, so default ones
    // are used.
    const VocabularyVersions versions =
        registry->isEmpty() ? VocabularyVersions() : VocabularyVersions::fromRegistry(*registry);
    const auto [stamped, result] = stampRuntimeRequirement(**manifest, files, versions);
    auto report = std::make_shared<ValueMap>();
    report->insert(u"previous"_qs, optionalNumber(result.previous));
    report->insert(u"minRuntime"_qs, optionalNumber(result.stamped));
    report->insert(u"required"_qs,
                   optionalNumber(result.requirement.version
                                      ? std::optional<std::int64_t>(*result.requirement.version)
                                      : std::nullopt));
    report->insert(u"changed"_qs, Value(result.changed()));
    report->insert(u"rose"_qs, Value(result.rose()));
    report->insert(u"incomplete"_qs, Value(result.incomplete));
    report->insert(u"decisive"_qs, causesJson(result.requirement.decisive()));
    report->insert(u"causes"_qs, causesJson(result.requirement.causes));
    report->insert(u"written"_qs, Value(write && result.changed()));
    if (write && result.changed()) {
        const Result<void> saved = saveProjectManifest(root, stamped);
        if (!saved) {
            writeError(u"project.json: "_qs + saved.error().message);
            return 1;
        }
    }
    return printJson(Value(std::move(report)));
}

// The order of the branches matters: those above the loading of the vocabulary work without the
// shared analysis, with fix and extract gathering their own inputs, and those after it all use its
// result.
int run(const LangArguments& arguments, const QString& text, const InputLimits& limits)
{
    if (arguments.service == u"format")
        return format(arguments, text);
    if (arguments.service == u"highlight")
        return printJson(spansJson(highlightQuorl(text)));
    if (arguments.service == u"fix")
        return fix(arguments, text, limits);
    if (arguments.service == u"decompress") {
        const Result<QString> plain = QuorlCompressor::instance().decompress(text);
        if (!plain) {
            writeError(u"Decompress error: "_qs + plain.error().message);
            return 1;
        }
        writeText(*plain + u'\n', stdout);
        return 0;
    }
    // A document without a scene is no failure: the message goes to stderr, null to stdout, and
    // the exit code is 0.
    if (arguments.service == u"timeline") {
        const std::optional<SceneTimeline> timeline = SceneTimeline::read(text, nullptr);
        if (!timeline)
            writeError(arguments.file + u": no *Scene in this document"_qs);
        return printJson(timeline ? timeline->toJson() : Value());
    }
    if (arguments.service == u"dump") {
        writeText(canonicalTreeDump(*QuorlElementParser::fromString(text)), stdout);
        return 0;
    }
    if (arguments.service == u"extract")
        return extract(arguments, text, limits);

    const std::optional<QString> projectRoot =
        findProjectRoot(QFileInfo(arguments.file).absolutePath());
    Result<std::shared_ptr<const BuilderRegistry>> loaded =
        runToEnd(loadElementVocabulary(projectRoot));
    std::shared_ptr<const BuilderRegistry> registry;
    if (loaded)
        registry = *loaded;
    else
        writeError(u"no element vocabulary ("_qs + loaded.error().message +
                   u"); the vocabulary's answers are left out"_qs);
    // Covers both a failed load and one that gave no registry; the providers below are then given
    // an empty registry, not a null one.
    if (!registry)
        registry = std::make_shared<const BuilderRegistry>();
    const std::shared_ptr<const QuorlThemeCatalog> theme = readProjectThemeCatalog(projectRoot);
    const ThemeCatalogSource themeCatalog = [theme] { return theme; };

    // This analysis is given the text alone and no loader for imports, unlike the one in fix.
    QuorlDocumentAnalyzer::Options options;
    options.registry = registry;
    options.themeCatalog = themeCatalog;
    const AnalysisResult result = QuorlDocumentAnalyzer(std::move(options)).analyze(text);

    const QString& service = arguments.service;
    if (service == u"complete") {
        const QuorlCompletionProvider provider(registry, {}, themeCatalog);
        return printJson(listJson(provider.complete(result, text, arguments.offset, nullptr)));
    }
    // When nothing is found at the offset, null is printed and the exit code is still 0.
    if (service == u"hover") {
        const QuorlHoverResolver resolver(registry, themeCatalog);
        const std::optional<HoverInfo> info = resolver.resolve(result, text, arguments.offset);
        return printJson(info ? info->toJson() : Value());
    }
    if (service == u"definition") {
        const std::optional<SourceRange> range =
            DefinitionProvider::instance().findDefinition(result, text, arguments.offset);
        return printJson(range ? rangeJson(*range) : Value());
    }
    if (service == u"symbols")
        return printJson(listJson(DocumentSymbolsProvider::instance().getSymbols(result)));
    if (service == u"tokens")
        return printJson(listJson(SemanticTokensProvider::instance().getTokens(result, text)));
    if (service == u"affordances")
        return printJson(listJson(makeValueAffordanceProvider(registry).detect(result, text)));
    if (service == u"actions")
        return actions(result, registry);
    return usage();
}

} // namespace lang_command

// Wrong arguments are settled before the file system is touched, so they give the usage text even
// for a path that doesn't exist.
int runLangCommand(const QStringList& arguments, const InputLimits& limits)
{
    const std::optional<lang_command::LangArguments> parsed =
        lang_command::parseArguments(arguments);
    if (!parsed)
        return lang_command::usage();
    // These two take a folder, so they have to branch off before the path is read as a text file.
    if (parsed->service == u"audit" || parsed->service == u"stamp") {
        if (!QFileInfo(parsed->file).isDir()) {
            lang_command::writeError(parsed->file + u": not a folder"_qs);
            return 1;
        }
        // A large project can use up the memory; the catch turns that into a message and exit code
        // 1 instead of ending the program with an uncaught exception.
        try {
            if (parsed->service == u"stamp")
                return lang_command::stamp(parsed->file, parsed->write, limits);
            return lang_command::audit(parsed->file, limits);
        } catch (const std::bad_alloc&) {
            lang_command::writeError(parsed->file + u": out of memory"_qs);
            return 1;
        }
    }
    const Result<QString> text = readTextFile(parsed->file, limits.markupBytes);
    if (!text) {
        lang_command::writeError(parsed->file + u": "_qs + text.error().message);
        return 1;
    }
    // Covers the analysis too, which can take many times the document's size in memory.
    try {
        return lang_command::run(*parsed, *text, limits);
    } catch (const std::bad_alloc&) {
        lang_command::writeError(parsed->file + u": out of memory"_qs);
        return 1;
    }
}

} // namespace quorl
