#include "analyze_command.h"

#include "analyzer/catalogue_fillers.h"
#include "analyzer/data_shape_validator.h"
#include "analyzer/document_analyzer.h"
#include "async/task.h"
#include "base/json.h"
#include "base/value_map.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/project_import_loader.h"
#include "element_vocabulary.h"
#include "finding_text.h"
#include "fs/files.h"
#include "input_limits.h"
#include "page_theme.h"
#include "project_root.h"
#include "render_command.h"
#include "vocabulary/builder_registry.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

#include <optional>
#include <unistd.h>

namespace quorl {

namespace {

struct AnalyzeArguments {
    std::optional<QString> project;
    bool noProject = false;
    bool json = false;
    QString file;
};

void writeLine(const QString& text, FILE* stream = stdout)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// Runs the task to its end on this thread's event loop.
template <class T> T runToEnd(Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto done = std::move(task).then([&result, &loop](T value) {
        result.emplace(std::move(value));
        loop.quit();
    });
    if (!result)
        loop.exec();
    return std::move(*result);
}

int printAnalyzeUsage()
{
    writeLine(u"usage: quorl analyze [--project ROOT | --no-project] [--json] FILE\n"
              u"(quorl analyze --help describes the options)"_qs,
              stderr);
    return 2;
}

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
            if (++i >= arguments.size())
                return std::nullopt;
            parsed.project = arguments[i];
        } else if (argument.startsWith(u"--") || !parsed.file.isEmpty()) {
            return std::nullopt;
        } else {
            parsed.file = argument;
        }
    }
    if (parsed.file.isEmpty() || (parsed.noProject && parsed.project))
        return std::nullopt;
    return parsed;
}

// The detected vocabulary with the project's own descriptors over it; null when none loads.
std::shared_ptr<const BuilderRegistry> loadVocabulary(const std::optional<QString>& projectRoot)
{
    Result<std::shared_ptr<const BuilderRegistry>> loaded =
        runToEnd(loadElementVocabulary(projectRoot));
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
    map->insert(Value(u"message"_qs), Value(diagnostic.message));
    map->insert(Value(u"messageRu"_qs),
                diagnostic.messageRu ? Value(*diagnostic.messageRu) : Value());
    return Value(map);
}

int printFindings(const QString& file, const QString& source,
                  const std::vector<Diagnostic>& findings, bool json)
{
    if (json) {
        auto list = std::make_shared<ValueList>();
        for (const Diagnostic& diagnostic : findings)
            list->push_back(findingJson(file, diagnostic));
        const Result<QString> text = encodeJson(Value(list), JsonStyle::Pretty);
        if (!text) {
            writeLine(text.error().message, stderr);
            return 2;
        }
        writeLine(*text);
    } else {
        const bool colour = colourOnStandardOutput();
        QString text;
        for (const Diagnostic& diagnostic : findings)
            text += findingText(file, source, diagnostic, colour);
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    }
    const bool anyError = std::any_of(findings.begin(), findings.end(), [](const Diagnostic& d) {
        return d.severity == DiagnosticSeverity::error;
    });
    return anyError ? 1 : 0;
}

} // namespace

int runAnalyzeCommand(const QStringList& arguments, const InputLimits& limits)
{
    const std::optional<AnalyzeArguments> args = parseAnalyzeArguments(arguments);
    if (!args)
        return printAnalyzeUsage();
    const Result<QString> source = readTextFile(args->file, limits.markupBytes);
    if (!source) {
        writeLine(u"quorl analyze: "_qs + source.error().message, stderr);
        return 2;
    }
    const QFileInfo info(args->file);
    std::optional<QString> projectRoot;
    if (args->project) {
        if (!QFileInfo(*args->project).isDir()) {
            writeLine(u"quorl analyze: no project folder "_qs + *args->project, stderr);
            return 2;
        }
        projectRoot = QDir(*args->project).absolutePath();
    } else if (!args->noProject) {
        projectRoot = findProjectRoot(info.absolutePath());
    }
    // Imports are looked for in the project, else beside the document.
    const QString root = projectRoot.value_or(info.absolutePath());
    const QString relativePath = QDir(root).relativeFilePath(info.absoluteFilePath());
    const ProjectImportLoader imports(root, {QDir(root).relativeFilePath(info.absolutePath())});

    QuorlDocumentAnalyzer::Options options;
    options.registry = loadVocabulary(projectRoot);
    if (projectRoot) {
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
    const QuorlDocumentAnalyzer analyzer(std::move(options));
    Task<AnalysisResult> analysing =
        analyzer.analyzeAsync(*source, relativePath, imports.asyncLoader());
    const AnalysisResult result = runToEnd(std::move(analysing));
    return printFindings(args->file, *source, result.diagnostics, args->json);
}

} // namespace quorl
