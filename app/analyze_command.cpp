/*
 * Checks the named files and folders and prints what it finds, as text or as one JSON list.
 * Arguments are parsed first; then collect() turns the inputs into a list of files without
 * repeats, sorted by shown path, and run() reads each one, picks the checks by its kind and prints
 * the findings. Pages go through an analyzer that is built once for a project root and reused. The
 * exit code is 2 when the arguments or an input cannot be used, 1 when a finding is an error, and
 * 0 otherwise.
 */
#include "analyze_command.h"

#include "analyzer/catalogue_fillers.h"
#include "analyzer/data_shape_validator.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/project_manifest_validator.h"
#include "analyzer/refactoring/component_extractor.h"
#include "async/task.h"
#include "base/json.h"
#include "base/value_map.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/project_import_loader.h"
#include "element_vocabulary.h"
#include "finding_text.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "input_limits.h"
#include "page_theme.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "project_root.h"
#include "render_command.h"
#include "vocabulary/builder_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

#include <map>
#include <optional>
#include <unistd.h>

namespace quorl {

namespace {

// parseAnalyzeArguments lets through only values with at least one input and without both a
// project and noProject, so later code need not settle which of the two wins.
struct AnalyzeArguments {
    std::optional<QString> project;
    bool noProject = false;
    bool json = false;
    QStringList inputs;
};

// A folder of more pages than this is refused rather than read for minutes.
constexpr int kMaxFiles = 20'000;

// The tool folders of a project hold markup that is not pages (element descriptors, skills,
// project templates); their checks are their own.
bool isToolFolder(const QString& relativePath)
{
    // Only the first part of the path decides: "skills/a/b.quorl" is in a tool folder,
    // "pages/skills/b.quorl" is not. The path must therefore be relative to the project root.
    const QString first = relativePath.section(u'/', 0, 0);
    return first == u"analyzer" || first == u"skills" || first == u"project_templates";
}

// Does not flush, unlike a chat that is read live: the text goes out with the stream's buffer.
void writeLine(const QString& text, FILE* stream = stdout)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// Runs the task to its end on this thread's event loop.
template <class T> T runToEnd(Task<T> task)
{
    // An optional, so that T needs no default constructor and so that "not finished yet" can be
    // told from a value.
    std::optional<T> result;
    QEventLoop loop;
    auto done = std::move(task).then([&result, &loop](T value) {
        result.emplace(std::move(value));
        loop.quit();
    });
    // A task that finished at once has already called quit() on a loop that was not running, which
    // has no effect. Entering the loop then would wait forever, so it is entered only while the
    // result is missing.
    if (!result)
        loop.exec();
    return std::move(*result);
}

int printAnalyzeUsage()
{
    writeLine(u"usage: quorl analyze [--project ROOT | --no-project] [--json] FILE|FOLDER...\n"
              u"(quorl analyze --help describes the options)"_qs,
              stderr);
    return 2;
}

// Null asks for the usage text: an unknown option, no input, or --project together with
// --no-project. Options and inputs may be mixed in any order, and "--project site a.quorl --json"
// gives the root "site", one input and JSON output.
std::optional<AnalyzeArguments> parseAnalyzeArguments(const QStringList& arguments)
{
    AnalyzeArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--json") {
            parsed.json = true;
        } else if (argument == u"--no-project") {
            parsed.noProject = true;
        } else if (argument == u"--project") {
            // The next argument is taken as the root whatever it looks like; with none left, the
            // parse fails.
            if (++i >= arguments.size())
                return std::nullopt;
            parsed.project = arguments[i];
        } else if (argument.startsWith(u"--")) {
            return std::nullopt;
        } else {
            parsed.inputs << argument;
        }
    }
    if (parsed.inputs.isEmpty() || (parsed.noProject && parsed.project))
        return std::nullopt;
    return parsed;
}

// The detected vocabulary with the project's own descriptors over it; null when none loads.
std::shared_ptr<const BuilderRegistry> loadVocabulary(const std::optional<QString>& projectRoot)
{
    Result<std::shared_ptr<const BuilderRegistry>> loaded =
        runToEnd(loadElementVocabulary(projectRoot));
    // A missing vocabulary does not stop the run: the null goes into the analyzer's options. As
    // analyzerFor keeps its analyzers, this notice appears once for a project and not for each
    // page.
    if (!loaded) {
        writeLine(u"quorl analyze: no element vocabulary ("_qs + loaded.error().message +
                      u"); element checks are left out"_qs,
                  stderr);
        return nullptr;
    }
    return *loaded;
}

// Lines and columns count from 1, as in the text form; the offset counts from 0.
Value locationJson(const SourceLocation& location)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(Value(u"offset"_qs), Value(std::int64_t(location.offset)));
    map->insert(Value(u"line"_qs), Value(std::int64_t(location.line) + 1));
    map->insert(Value(u"column"_qs), Value(std::int64_t(location.column) + 1));
    return Value(map);
}

// Colour only for a terminal, and not when NO_COLOR asks for none.
bool colourOnStandardOutput()
{
    // An empty NO_COLOR counts like an unset one. Only standard output is looked at, since that is
    // where the findings go.
    return ::isatty(::fileno(stdout)) == 1 && qEnvironmentVariableIsEmpty("NO_COLOR");
}

Value findingJson(const QString& file, const Diagnostic& diagnostic)
{
    auto range = std::make_shared<ValueMap>();
    range->insert(Value(u"start"_qs), locationJson(diagnostic.range.start));
    range->insert(Value(u"end"_qs), locationJson(diagnostic.range.end));
    auto map = std::make_shared<ValueMap>();
    map->insert(Value(u"file"_qs), Value(file));
    map->insert(Value(u"severity"_qs), Value(severityName(diagnostic.severity)));
    map->insert(Value(u"code"_qs), Value(diagnostic.code));
    map->insert(Value(u"range"_qs), Value(range));
    map->insert(Value(u"message"_qs), Value(commandLineMessage(diagnostic.message)));
    // The key is present even without a Russian text, with an empty value, so each finding has the
    // same set of keys.
    map->insert(Value(u"messageRu"_qs),
                diagnostic.messageRu ? Value(*diagnostic.messageRu) : Value());
    return Value(map);
}

// One file to check: a page, a project's manifest or another JSON file of a project.
struct AnalyzedFile {
    // missingManifest stands for a file that is not there: it takes a place in the list so that
    // its finding is sorted and printed like the others, but nothing is read for it.
    enum class Kind { page, manifest, json, missingManifest };
    Kind kind = Kind::page;
    // As printed: the path the user named, or the folder they named joined with the file's path
    // below it.
    QString shown;
    // Used for reading and for recognising repeats; findings are printed under the shown path
    // instead.
    QString absolute;
    // The project the file belongs to; none without one.
    std::optional<QString> projectRoot;
};

// Holds one run: collect() must come before run(), as it fills and sorts the list that run()
// walks. The error flag and the JSON list gather over all files and are read at the end.
class Analysis {
public:
    Analysis(const AnalyzeArguments& arguments, const InputLimits& limits)
        : m_arguments(arguments)
        , m_limits(limits)
    {}

    // Collects the files of every input; false when an input is missing or unusable (reported).
    bool collect();
    // Checks the collected files in path order and prints their findings; the exit code.
    int run();

private:
    std::optional<QString> projectRootFor(const QString& folder) const;
    void addFile(AnalyzedFile file);
    bool addFolder(const QString& folder);
    std::vector<Diagnostic> findingsOf(const AnalyzedFile& file, QString* source);
    std::vector<Diagnostic> pageFindings(const AnalyzedFile& file, const QString& source);
    const QuorlDocumentAnalyzer& analyzerFor(const std::optional<QString>& projectRoot);
    void print(const AnalyzedFile& file, const QString& source,
               const std::vector<Diagnostic>& findings);

    // Both are references, so the arguments and limits passed in must outlive the object, as they
    // do in runAnalyzeCommand.
    const AnalyzeArguments& m_arguments;
    const InputLimits& m_limits;
    std::vector<AnalyzedFile> m_files;
    // Absolute paths already in m_files. A file reached twice, by its name and through its folder,
    // is checked once, under the name that came first.
    QSet<QString> m_seen;
    // Keyed by project root, with one shared entry for files without a project. The analyzers are
    // held by pointer and are not removed during the run, so references to them stay valid.
    std::map<QString, std::unique_ptr<QuorlDocumentAnalyzer>> m_analyzers;
    // Set when a file is turned away for the limit; it ends the folder walk early and makes
    // collect() fail.
    bool m_tooMany = false;
    bool m_anyError = false;
    bool m_readFailed = false;
    // Filled only with --json: one list must be complete before it can be encoded, while text
    // findings are written as they come.
    std::shared_ptr<ValueList> m_json = std::make_shared<ValueList>();
    bool m_colour = colourOnStandardOutput();
};

// The theme files project.json names, at the top and in its configurations (paths inside the
// project, unchecked); none when the manifest does not read.
QStringList manifestThemeFiles(const QString& root, const InputLimits& limits)
{
    // An error in reading is passed on as an error in decoding, so one test covers both. Nothing
    // is reported here because addFolder also adds the manifest as a file to check, and its
    // problems appear as findings there.
    const Result<QString> text = readTextFile(root + u"/project.json"_qs, limits.jsonBytes);
    const Result<ProjectManifest> manifest =
        text ? decodeProjectManifest(*text) : Result<ProjectManifest>(tl::unexpected(text.error()));
    if (!manifest)
        return {};
    std::vector<ProjectTheme> themes;
    if (manifest->theme)
        themes.push_back(*manifest->theme);
    for (const BuildConfiguration& configuration : manifest->configurations) {
        if (configuration.theme)
            themes.push_back(*configuration.theme);
    }
    QStringList paths;
    for (const ProjectTheme& theme : themes) {
        // Only .json paths are taken, each once: a main theme with light "a.json" and a
        // configuration with light "a.json" and dark "b.json" give "a.json" and "b.json".
        for (const std::optional<QString>& path : {theme.light, theme.dark}) {
            if (path && path->endsWith(u".json") && !paths.contains(*path))
                paths << *path;
        }
    }
    return paths;
}

// For problems of a file as a whole. The range is left at its default, as no place in the text can
// be named.
Diagnostic fileFinding(const QString& code, const QString& message)
{
    return {DiagnosticSeverity::error, {}, message, code, {}};
}

// The order is the rule: a given --project holds for all inputs, wherever they lie; then
// --no-project gives none; only without both is a root searched for from the folder.
std::optional<QString> Analysis::projectRootFor(const QString& folder) const
{
    if (m_arguments.project)
        return QDir(*m_arguments.project).absolutePath();
    if (m_arguments.noProject)
        return std::nullopt;
    return findProjectRoot(folder);
}

void Analysis::addFile(AnalyzedFile file)
{
    // Tested before the limit, so repeats use up no places and cannot set the flag. The 20,000th
    // distinct file is still taken and the next one is refused.
    if (m_seen.contains(file.absolute))
        return;
    if (int(m_files.size()) >= kMaxFiles) {
        m_tooMany = true;
        return;
    }
    m_seen.insert(file.absolute);
    m_files.push_back(std::move(file));
}

// Every page below the folder, and for a project folder its manifest and the JSON files under
// its "data" folder. Links are not followed out of the folder.
bool Analysis::addFolder(const QString& folder)
{
    const QString absolute = QDir(folder).absolutePath();
    const Result<ResolvedFolder> resolved = resolveFolder(absolute);
    if (!resolved) {
        writeLine(u"quorl analyze: "_qs + resolved.error().message, stderr);
        return false;
    }
    // Settled once for the whole walk, so all files below the folder share this root, even those
    // in a folder with a manifest of its own.
    const std::optional<QString> projectRoot = projectRootFor(absolute);
    // Only the root itself brings its manifest along. With the project /p, naming /p checks
    // /p/project.json, while naming /p/pages does not.
    const bool isProjectFolder = projectRoot && *projectRoot == absolute;
    const QDir shownBase(folder);
    auto shownPath = [&](const QString& path) {
        // Keeps the user's way of naming: for the folder "site" at /w/site the file
        // /w/site/pages/a.quorl is shown as "site/pages/a.quorl", and for the folder "." in the
        // same place as "pages/a.quorl".
        return QDir::cleanPath(folder + u'/' + QDir(absolute).relativeFilePath(path));
    };
    if (!m_arguments.noProject && !projectRoot) {
        // No project was found and the user did not say that this is intended, so it becomes a
        // finding. The pages below are still checked, without a project.
        addFile({AnalyzedFile::Kind::missingManifest, shownPath(absolute + u"/project.json"_qs),
                 absolute + u"/project.json"_qs, std::nullopt});
    } else if (isProjectFolder && QFileInfo::exists(absolute + u"/project.json"_qs)) {
        addFile({AnalyzedFile::Kind::manifest, shownPath(absolute + u"/project.json"_qs),
                 absolute + u"/project.json"_qs, projectRoot});
        // Theme files the manifest names may lie outside "data".
        for (const QString& theme : manifestThemeFiles(absolute, m_limits)) {
            const QString path = QDir::cleanPath(absolute + u'/' + theme);
            // The path comes from the manifest as written, so it must resolve inside the folder
            // and be a file, or it is passed over. A theme that lies under "data" is met again by
            // the walk and dropped there by addFile.
            if (resolveInside(*resolved, theme) && QFileInfo(path).isFile())
                addFile({AnalyzedFile::Kind::json, shownPath(path), path, projectRoot});
        }
    }
    // Sub-folders reached through links are not entered: the walk stays in the folder.
    QDirIterator walk(absolute, {u"*.quorl"_qs, u"*.json"_qs}, QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    // The iterator promises no order, which is why collect() sorts afterwards.
    while (walk.hasNext() && !m_tooMany) {
        const QString path = walk.next();
        const QString relative = QDir(absolute).relativeFilePath(path);
        const QString fromRoot = projectRoot ? QDir(*projectRoot).relativeFilePath(path) : relative;
        const bool page = path.endsWith(u".quorl");
        const bool projectData = !page && projectRoot && fromRoot.startsWith(u"data/");
        if ((!page && !projectData) || isToolFolder(fromRoot))
            continue;
        // A link to a file is listed by the walk even when its target lies elsewhere. Such a file
        // is reported and skipped, and the folder still counts as usable.
        if (!resolveInside(*resolved, path)) {
            writeLine(u"quorl analyze: "_qs + shownPath(path) +
                          u" leads out of the folder; it is left out"_qs,
                      stderr);
            continue;
        }
        addFile({page ? AnalyzedFile::Kind::page : AnalyzedFile::Kind::json, shownPath(path), path,
                 projectRoot});
    }
    return true;
}

bool Analysis::collect()
{
    bool usable = true;
    for (const QString& input : m_arguments.inputs) {
        const QFileInfo info(input);
        if (info.isDir()) {
            // addFolder stands first on purpose: with the operands swapped, one bad input would
            // keep the later folders from being walked.
            usable = addFolder(input) && usable;
            continue;
        }
        if (!info.exists()) {
            writeLine(u"quorl analyze: no file or folder "_qs + input, stderr);
            usable = false;
            continue;
        }
        const std::optional<QString> projectRoot = projectRootFor(info.absolutePath());
        // A file named directly skips the filters of the folder walk: it is checked even in a tool
        // folder, and as a page unless its name ends in .json.
        AnalyzedFile file{AnalyzedFile::Kind::page, input, info.absoluteFilePath(), projectRoot};
        if (input.endsWith(u".json", Qt::CaseInsensitive)) {
            // The extension is matched in any case, but only the exact name "project.json" makes a
            // file a manifest.
            file.kind = info.fileName() == u"project.json" ? AnalyzedFile::Kind::manifest
                                                           : AnalyzedFile::Kind::json;
        }
        addFile(std::move(file));
    }
    if (m_tooMany) {
        writeLine(u"quorl analyze: more than %1 files to check; name fewer folders or files"_qs.arg(
                      kMaxFiles),
                  stderr);
        return false;
    }
    // Findings come sorted by file, then by place within it.
    std::sort(m_files.begin(), m_files.end(),
              [](const AnalyzedFile& a, const AnalyzedFile& b) { return a.shown < b.shown; });
    return usable;
}

// Building an analyzer loads a vocabulary, catalogues and a theme, so it is done at the first page
// of a project and the result is kept under its root.
const QuorlDocumentAnalyzer& Analysis::analyzerFor(const std::optional<QString>& projectRoot)
{
    const QString key = projectRoot.value_or(QString());
    auto found = m_analyzers.find(key);
    if (found != m_analyzers.end())
        return *found->second;
    QuorlDocumentAnalyzer::Options options;
    options.validators = defaultValidatorChain(ComponentExtractor::shared());
    options.registry = loadVocabulary(projectRoot);
    if (projectRoot) {
        // Loaded once and shared with the providers below, so all pages of the project are checked
        // against the same state of its assets, fonts and theme, even if files change during the
        // run.
        auto assets = std::make_shared<const QuorlAssetCatalog>(assetCatalogOf(*projectRoot));
        auto fonts = std::make_shared<const QuorlFontCatalog>(fontCatalogOf(*projectRoot));
        // The theme as a shown page publishes it: the page's base theme under the project's.
        const Value baseTheme = pageThemeDocuments(std::nullopt).value(Value(u"light"_qs));
        auto theme = std::make_shared<const QuorlThemeCatalog>(
            projectThemeCatalogOf(*projectRoot, baseTheme, publishedTheme));
        options.assetCatalog = [assets] { return assets; };
        options.fontCatalog = [fonts] { return fonts; };
        options.themeCatalog = [theme] { return theme; };
        options.validators.dataShape =
            std::make_shared<DataShapeValidator>(projectDataFileLoader(*projectRoot));
    } else {
        // Without a project no data file is read.
        options.validators.dataShape.reset();
    }
    auto analyzer = std::make_unique<QuorlDocumentAnalyzer>(std::move(options));
    // The returned reference points at the object behind the map's pointer, so analyzers added
    // later do not move it.
    return *m_analyzers.emplace(key, std::move(analyzer)).first->second;
}

std::vector<Diagnostic> Analysis::pageFindings(const AnalyzedFile& file, const QString& source)
{
    const QString pageFolder = QFileInfo(file.absolute).absolutePath();
    // Imports are looked for in the project, else beside the document.
    const QString root = file.projectRoot.value_or(pageFolder);
    // For the root /p and the page /p/pages/a.quorl the analyzer gets "pages/a.quorl", and imports
    // start from "pages". Without a project the root is the page's own folder and the path is just
    // "a.quorl".
    const QString relativePath = QDir(root).relativeFilePath(file.absolute);
    const ProjectImportLoader imports(
        root, {QDir(root).relativeFilePath(pageFolder), m_limits.markupBytes});
    // The loader comes from the local "imports", which must last until the task is through;
    // runToEnd finishes the task before this function returns.
    Task<AnalysisResult> analysing =
        analyzerFor(file.projectRoot).analyzeAsync(source, relativePath, imports.asyncLoader());
    return runToEnd(std::move(analysing)).diagnostics;
}

// Gives the text read through "source" for print() to use. It stays empty when the file could not
// be read or holds a NUL, so those findings come without text. Such failures are findings, not the
// end of the run.
std::vector<Diagnostic> Analysis::findingsOf(const AnalyzedFile& file, QString* source)
{
    if (file.kind == AnalyzedFile::Kind::missingManifest)
        return {missingProjectManifest()};
    const bool page = file.kind == AnalyzedFile::Kind::page;
    // Pages have a size limit of their own; manifests and other JSON files share the second one.
    const Result<QString> text =
        readTextFile(file.absolute, page ? m_limits.markupBytes : m_limits.jsonBytes);
    if (!text)
        return {fileFinding(u"unreadable_file"_qs, text.error().message)};
    if (text->contains(QChar(0)))
        return {fileFinding(u"unreadable_file"_qs,
                            u"The file holds binary data (a NUL character), not text."_qs)};
    *source = *text;
    switch (file.kind) {
    case AnalyzedFile::Kind::page:
        return pageFindings(file, *text);
    case AnalyzedFile::Kind::manifest:
        return validateProjectManifest(*text);
    case AnalyzedFile::Kind::json:
        return validateJsonSyntax(*text);
    case AnalyzedFile::Kind::missingManifest:
        break;
    }
    return {};
}

void Analysis::print(const AnalyzedFile& file, const QString& source,
                     const std::vector<Diagnostic>& findings)
{
    if (m_arguments.json) {
        for (const Diagnostic& diagnostic : findings)
            m_json->push_back(findingJson(file.shown, diagnostic));
        return;
    }
    // Each finding is written as it is made: tens of thousands of them need not wait together.
    for (const Diagnostic& diagnostic : findings) {
        const QByteArray bytes = findingText(file.shown, source, diagnostic, m_colour).toUtf8();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    }
}

int Analysis::run()
{
    for (const AnalyzedFile& file : m_files) {
        QString source;
        std::vector<Diagnostic> findings;
        // Running out of memory on one file must not lose the rest of the run. What the file had
        // given is replaced by a single error, and the text is cleared so that its memory is free
        // again.
        try {
            findings = findingsOf(file, &source);
        } catch (const std::bad_alloc&) {
            source.clear();
            findings = {
                fileFinding(u"unreadable_file"_qs, u"Out of memory while checking the file."_qs)};
        }
        // The sort is stable, so findings at the same offset keep the order in which the checks
        // made them and the output does not vary between runs.
        std::stable_sort(findings.begin(), findings.end(),
                         [](const Diagnostic& a, const Diagnostic& b) {
                             return a.range.start.offset < b.range.start.offset;
                         });
        // Findings below the error level are printed too, but they leave the exit code at 0.
        m_anyError = m_anyError || std::any_of(findings.begin(), findings.end(), [](const auto& d) {
                         return d.severity == DiagnosticSeverity::error;
                     });
        print(file, source, findings);
    }
    if (m_arguments.json) {
        // Written once after all files, also when there are no findings: a reader then gets an
        // empty list and not empty output.
        const Result<QString> text = encodeJson(Value(m_json), JsonStyle::Pretty);
        if (!text) {
            writeLine(text.error().message, stderr);
            return 2;
        }
        writeLine(*text);
    }
    return m_anyError ? 1 : 0;
}

} // namespace

int runAnalyzeCommand(const QStringList& arguments, const InputLimits& limits)
{
    const std::optional<AnalyzeArguments> args = parseAnalyzeArguments(arguments);
    if (!args)
        return printAnalyzeUsage();
    // Checked before the analysis because projectRootFor takes the given path as it is.
    if (args->project && !QFileInfo(*args->project).isDir()) {
        writeLine(u"quorl analyze: no project folder "_qs + *args->project, stderr);
        return 2;
    }
    Analysis analysis(*args, limits);
    const bool usable = analysis.collect();
    // Runs even after a failed collect(), so one mistyped path does not hide the findings of the
    // other inputs.
    const int status = analysis.run();
    // An unusable input outweighs the findings: a missing path beside a page with errors gives 2,
    // not 1, as the check was not complete.
    return usable ? status : 2;
}

} // namespace quorl
