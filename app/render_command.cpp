/*
 * Turns a markup page into a PNG and holds the helpers that other page-showing commands share.
 * Arguments are read first, page options through readPageOption and the two paths by position.
 * Hooks for errors, images and code colouring are then installed, and the page is parsed, given
 * its theme and data, and rendered. PageReports collects what goes wrong on the way: the parser
 * calls it as an observer, while the renderer and the expression engine reach it through
 * callbacks. Its count of distinct printed lines decides the exit code, so it has to be installed
 * before parsing starts.
 */
#include "render_command.h"

#include "analyzer/quorl_highlight.h"
#include "common/app_logger.h"
#include "editor_core/quorl_code_highlighter.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/parse_observer.h"
#include "element_parser/markup/project_import_loader.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "input_limits.h"
#include "page_runtime.h"
#include "page_theme.h"
#include "project/manifest_file.h"
#include "render/ambient_scope.h"
#include "render/components/project_folder_loader.h"
#include "render/document_render.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/project_image_provider.h"
#include "render/render_reports.h"
#include "render/theme_controller.h"
#include "render/value_parser.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/network_image_client.h"
#include "toolkit/material/color_scheme.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/error_view.h"

#include "base/value_text.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace quorl {

namespace {

// Larger pages than this are refused: the image alone would take gigabytes.
constexpr int kMaxSide = 8192;
// Network pictures that take longer than this are left out of the image (the network client
// gives up on each one sooner).
constexpr Duration kImageWait = Duration::fromMilliseconds(20'000);
// The project's string table of the page's locale and its fonts are read before the snapshot.
constexpr int kProjectDataWait = 10'000;

void printError(const QString& text)
{
    // The newline is joined to the text first, so the whole line goes out in one write. The
    // explicit length means the text needs no terminating null.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// Returns the exit code 2, so that a caller can print the help and leave in one statement;
// failures after the arguments are read give 1 instead.
int usage()
{
    printError(u"usage: quorl render PAGE.quorl OUT.png [--size WIDTHxHEIGHT] "
               u"[--theme light|dark] [--seed COLOR] [--locale TAG]"_qs);
    return 2;
}

// What a valid command line yields. Options that were not given keep the defaults of PageOptions,
// such as a size of 390 by 844.
struct RenderArguments {
    QString page;
    QString output;
    PageOptions options;
};

// Options and paths may come in any order, but exactly two paths must remain. With "--size 800x600
// a.quorl b.png", readPageOption moves i from 0 to 1, the loop steps to 2, and the last two
// arguments become page and output.
std::optional<RenderArguments> parseArguments(const QStringList& args)
{
    RenderArguments parsed;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        switch (readPageOption(u"quorl render"_qs, args, i, parsed.options)) {
        case PageOptionRead::taken:
            continue;
        // The reason has already been printed by readPageOption; the caller adds the usage line
        // after it.
        case PageOptionRead::invalid:
            return std::nullopt;
        case PageOptionRead::notAPageOption:
            // Leaves only the switch, so the argument goes on to the checks below, whereas
            // continue above moves on to the next argument.
            break;
        }
        // Catches unknown options and also a known one without its value: a final "--seed" comes
        // back as notAPageOption and is refused here instead of being taken for a path.
        if (args[i].startsWith(u"--"))
            return std::nullopt;
        positional << args[i];
    }
    if (positional.size() != 2)
        return std::nullopt;
    parsed.page = positional[0];
    parsed.output = positional[1];
    return parsed;
}

// Gives a size only when both sides lie between 1 and kMaxSide: "800x600" is accepted, while
// "0x600", "9000x600" and "800" are not.
std::optional<tk::Size> parseSize(const QString& text)
{
    static const QRegularExpression pattern(u"^(\\d{1,5})x(\\d{1,5})$"_qs);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // At most five digits were matched, so the conversion cannot overflow an int; the range check
    // below does the rest.
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return std::nullopt;
    return tk::Size{double(width), double(height)};
}

// Letters, digits, "-" and "_" in parts of one to eight, starting with a language of letters.
bool isLanguageTag(const QString& tag)
{
    // "ru-RU" and "en" match. "r-RU" fails because the first part needs two letters, and "en-"
    // fails because a separator must be followed by at least one character.
    static const QRegularExpression pattern(u"^[A-Za-z]{2,8}([-_][A-Za-z0-9]{1,8})*$"_qs);
    return pattern.match(tag).hasMatch();
}

} // namespace

// On taken and on invalid after a separate value, `index` rests on that value, so the caller's own
// increment steps past it. On notAPageOption nothing has been changed. After invalid the options
// may already hold a refused value and should be dropped, as parseArguments does.
PageOptionRead readPageOption(const QString& command, const QStringList& args, qsizetype& index,
                              PageOptions& options)
{
    const QString& option = args[index];
    // An option that is the last argument has no value; the tests below then fail and it falls
    // through to notAPageOption.
    const bool hasValue = index + 1 < args.size();
    if (option == u"--theme" && hasValue) {
        options.theme = args[++index];
        if (options.theme == u"light" || options.theme == u"dark")
            return PageOptionRead::taken;
        printError(command + u": the theme must be light or dark, not \""_qs + *options.theme +
                   u'"');
        return PageOptionRead::invalid;
    }
    if (option == u"--seed" && hasValue) {
        // The index moves before the colour is checked, so args[index] in the message below is the
        // value and not the option name.
        options.seed = QuorlValueParser::tryParseColor(Value(args[++index]));
        if (options.seed)
            return PageOptionRead::taken;
        printError(command + u": the seed must be a colour such as #6750A4, not \""_qs +
                   args[index] + u'"');
        return PageOptionRead::invalid;
    }
    if (option == u"--locale" && hasValue) {
        // Kept in a local until it passes the check, so a refused tag leaves options.locale as it
        // was.
        const QString tag = args[++index];
        if (isLanguageTag(tag)) {
            options.locale = tag;
            return PageOptionRead::taken;
        }
        printError(command + u": the locale must be a language tag such as ru-RU, not \""_qs + tag +
                   u'"');
        return PageOptionRead::invalid;
    }
    // Both spellings end in one check: "--size 800x600" takes the next argument, and
    // "--size=800x600" drops its first seven characters and leaves the index where it is.
    QString sizeText;
    if (option == u"--size" && hasValue)
        sizeText = args[++index];
    else if (option.startsWith(u"--size="))
        sizeText = option.mid(7);
    else
        return PageOptionRead::notAPageOption;
    const std::optional<tk::Size> size = parseSize(sizeText);
    if (size) {
        options.size = *size;
        return PageOptionRead::taken;
    }
    printError(command + u": the size must be WIDTHxHEIGHT, each from 1 to "_qs +
               QString::number(kMaxSide) + u", not \""_qs + sizeText + u'"');
    return PageOptionRead::invalid;
}

// The nearest folder at or above `folder` that holds a project manifest, else `folder` itself
// (as the entry point finds the project of a printed document).
QString projectRootFor(const QString& folder)
{
    // The folder itself is tested before its parents, so the nearest manifest wins. The loop ends
    // when cdUp can go no higher.
    QDir dir(folder);
    do {
        if (dir.exists(kProjectManifestFileName.toString()))
            return dir.absolutePath();
    } while (dir.cdUp());
    // `dir` has climbed away by now, so the fallback is built from the folder that was passed in.
    return QDir(folder).absolutePath();
}

// Parse warnings come through the parse observer, render errors and error views through the
// renderer's hooks.
class PageReports final : public QuorlParseObserver {
public:
    // `page` is the entry document's path as the user gave it; `sourcePath` is the path the
    // parser knows it by.
    PageReports(QString page, QString sourcePath);
    // The lines printed so far: none means the page was drawn as written.
    int count() const { return m_count; }
    void reportRenderError(const QuorlErrorInfo& info);
    // A problem found while the page runs (an expression that gave something other than what was
    // written), at its document and offset when known.
    void reportRuntimeIssue(const QString& sourcePath, std::optional<std::int64_t> offset,
                            const QString& message);
    // A parameter value that does not read as the kind asked for (its neutral value is used).
    void reportCoercion(const QuorlParamCoercion& report);

    void onSource(const QString& sourcePath, const QString& text) override;
    void onTabIndent(std::int64_t position) override;
    void onOddIndent(std::int64_t position, std::int64_t spaces) override;
    void onDetachedByIndent(std::int64_t lineStart, std::int64_t spaces) override;
    void onMissingImport(const QString& path) override;
    void onUnresolvedMacro(const QString& name) override;
    void onNestingTooDeep(std::int64_t lineStart, std::int64_t depthLimit) override;

private:
    // "FILE:LINE: message", or "FILE: message" without a position.
    void print(const QString& sourcePath, std::optional<std::int64_t> offset,
               const QString& message);
    QString shownPath(const QString& sourcePath) const;

    // m_page is only for display; lookups and comparisons use m_sourcePath.
    QString m_page;
    QString m_sourcePath;
    QString m_current; // the document being parsed
    // The text of each document by its parser path, kept so that offsets reported after parsing
    // can still be turned into line numbers.
    QHash<QString, QString> m_texts;
    // Complete lines as printed, file and position included, so the same message at two places
    // counts twice.
    QSet<QString> m_printed;
    int m_count = 0;
};
// The header only declares PageReports, so code outside this file reads the count through this
// function.
int reportedProblems(const PageReports& reports)
{
    return reports.count();
}

// Must build the path the same way as parsePage, or reports on the entry page would not match
// m_sourcePath. With the manifest in /p, the page /p/pages/a.quorl becomes "pages/a.quorl";
// without a manifest it is just "a.quorl".
QString pageSourcePath(const QString& page)
{
    const QFileInfo info(page);
    return QDir(projectRootFor(info.absolutePath())).relativeFilePath(info.absoluteFilePath());
}

// Fails when the page cannot be read or parsed. The parser gets `reports` as a plain pointer, so
// the object must stay alive during the call.
Result<std::shared_ptr<QuorlRootElement>> parsePage(const QString& path, PageReports* reports)
{
    QStringList problems;
    const InputLimits limits =
        InputLimits::fromEnvironment(QProcessEnvironment::systemEnvironment(), &problems);
    // These notes on the limits bypass PageReports, so they do not add to its count.
    for (const QString& problem : problems)
        printError(u"quorl: "_qs + problem);
    TRY_ASSIGN(text, readTextFile(path, limits.markupBytes));
    const QFileInfo info(path);
    const QString projectRoot = projectRootFor(info.absolutePath());
    const QDir project(projectRoot);
    // The page's own folder, relative to the project, goes along with the root, and the byte limit
    // used for the page is handed on for imports.
    ProjectImportLoader loader(projectRoot,
                               {project.relativeFilePath(info.absolutePath()), limits.markupBytes});
    return QuorlElementParser::fromStringWithImports(
        text, project.relativeFilePath(info.absoluteFilePath()), loader.syncLoader(),
        {.observer = reports});
}

// m_current copies the member m_sourcePath, not the parameter, which has been moved from by then.
// This relies on m_sourcePath being declared before m_current.
PageReports::PageReports(QString page, QString sourcePath)
    : m_page(std::move(page))
    , m_sourcePath(std::move(sourcePath))
    , m_current(m_sourcePath)
{}

void PageReports::reportRenderError(const QuorlErrorInfo& info)
{
    // An error that names no file is put down to the entry page.
    print(info.file.value_or(m_sourcePath), info.offset,
          info.element + u": "_qs + valueToText(info.message));
}

void PageReports::reportRuntimeIssue(const QString& sourcePath, std::optional<std::int64_t> offset,
                                     const QString& message)
{
    print(sourcePath.isEmpty() ? m_sourcePath : sourcePath, offset, message);
}

void PageReports::reportCoercion(const QuorlParamCoercion& report)
{
    const QString param =
        report.param.isString() ? report.param.toString() : valueToText(report.param);
    const QString element = report.element ? *report.element + u": "_qs : QString();
    // A negative offset means that no position is known; it becomes an empty optional, so the line
    // is printed without a number.
    print(report.source.value_or(m_sourcePath),
          report.offset >= 0 ? std::optional<std::int64_t>(report.offset) : std::nullopt,
          element + u"the parameter \""_qs + param + u"\" expects a "_qs + report.expectedType +
              u"; the value \""_qs + valueToText(report.value) + u"\" does not read as one"_qs);
}

void PageReports::onSource(const QString& sourcePath, const QString& text)
{
    // The parse warnings below carry no path of their own and are charged to the document
    // announced last. Storing its text here is also what lets print count lines in it.
    m_current = sourcePath;
    m_texts.insert(sourcePath, text);
}

void PageReports::onTabIndent(std::int64_t position)
{
    print(m_current, position,
          u"the line is indented with a tab; indent with spaces (two per level)"_qs);
}

void PageReports::onOddIndent(std::int64_t position, std::int64_t spaces)
{
    print(m_current, position,
          u"the line is indented by %1 spaces, an odd number; the last one is ignored"_qs.arg(
              spaces));
}

void PageReports::onDetachedByIndent(std::int64_t lineStart, std::int64_t spaces)
{
    print(m_current, lineStart,
          u"the line is indented by %1 spaces but has no element above it to belong to; it is "
          u"placed at the top level"_qs.arg(spaces));
}

void PageReports::onMissingImport(const QString& path)
{
    // The callback brings no position, so the line names only the file. A second miss of the same
    // path in the same document gives an identical line and is dropped.
    print(m_current, std::nullopt, u"the import \""_qs + path + u"\" was not found"_qs);
}

void PageReports::onUnresolvedMacro(const QString& name)
{
    print(m_current, std::nullopt,
          name.isEmpty() ? u"a macro use has no name"_qs
                         : u"the macro \""_qs + name + u"\" is not defined"_qs);
}

void PageReports::onNestingTooDeep(std::int64_t lineStart, std::int64_t depthLimit)
{
    print(m_current, lineStart,
          u"the line nests deeper than %1 levels; it and the lines after it are left out"_qs.arg(
              depthLimit));
}

// Turns the entry page's parser path back into what the user typed; imported documents keep their
// path inside the project.
QString PageReports::shownPath(const QString& sourcePath) const
{
    return sourcePath == m_sourcePath ? m_page : sourcePath;
}

void PageReports::print(const QString& sourcePath, std::optional<std::int64_t> offset,
                        const QString& message)
{
    QString where = shownPath(sourcePath);
    const auto text = m_texts.constFind(sourcePath);
    if (offset && text != m_texts.constEnd() && *offset >= 0) {
        const qsizetype end = std::min<qsizetype>(qsizetype(*offset), text->size());
        where += u':' + QString::number(QStringView(*text).first(end).count(u'\n') + 1);
    }
    const QString line = where + u": "_qs + message;
    // Checked before counting, so a problem met again, for instance when something is built twice,
    // neither prints nor raises the count.
    if (m_printed.contains(line))
        return;
    m_printed.insert(line);
    ++m_count;
    printError(line);
}

// Each callback holds its own shared pointer, so the reports live as long as the hooks do, even if
// the caller drops the returned one.
std::shared_ptr<PageReports> installRenderReporting(const QString& page)
{
    auto reports = std::make_shared<PageReports>(page, pageSourcePath(page));
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    hooks.onRenderError = [reports](const QuorlErrorInfo& info) {
        reports->reportRenderError(info);
    };
    hooks.onParamCoerced = [reports](const QuorlParamCoercion& report) {
        reports->reportCoercion(report);
    };
    // Reports the error and still returns a view showing its message. If onRenderError is told of
    // the same error, both produce the same line and print keeps one.
    hooks.errorViewBuilder = [reports](const QuorlErrorInfo& info) {
        reports->reportRenderError(info);
        return tk::make<tk::ErrorView>({.message = valueToText(info.message)});
    };
    QuorlExpressionContext::setOnDegrade([reports](const QuorlExpressionDegradeWarning& warning) {
        reports->reportRuntimeIssue(warning.sourcePath, warning.sourceOffset, warning.reason);
    });
    return reports;
}

void installQuorlCodeHighlighter()
{
    QuorlRegister::hooks().codeHighlighter = makeQuorlCodeHighlighter(highlightQuorl);
}

void installPageImages(const QString& page)
{
    // The page's project files (pictures, data) are read from its project folder, never outside.
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    // A loader that is already installed is kept.
    if (!hooks.dataLoader)
        hooks.dataLoader = std::make_shared<QuorlProjectFolderLoader>(
            projectRootFor(QFileInfo(page).absolutePath()));
    QuorlProjectImageProvider::install();
    tk::ImageCache& cache = tk::ImageCache::current();
    // Works on a copy and replaces only the HTTP client, so the cache's other services stay as
    // they were.
    tk::ImageServices services = cache.services();
    services.http = std::make_shared<tk::NetworkImageClient>();
    cache.setServices(std::move(services));
}

int runRenderCommand(int argc, char** argv)
{
    // Rendering needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin when this object is created, so the variable has to be set
    // before it. A value already in the environment is respected.
    QGuiApplication app(argc, argv);
    // Skips the program name and the word "render".
    const std::optional<RenderArguments> args = parseArguments(app.arguments().mid(2));
    if (!args)
        return usage();

    tk::FontRegistry::instance().ensureBundledFonts();
    EngineContext engine({{}, u"render"_qs});
    // Declared after the engine, so it is left before the engine is destroyed.
    EngineContext::Scope scope(engine);
    initializeAppLogger();
    // The same object serves the hooks and, further down, the parser, so one count covers both
    // parsing and drawing.
    const std::shared_ptr<PageReports> reports = installRenderReporting(args->page);

    // The hosts first: the renderer's register reads them when the page is parsed.
    installPageImages(args->page);
    installQuorlCodeHighlighter();
    const std::unique_ptr<PageRuntime> runtime =
        PageRuntime::install(args->page, {.persistent = false, .locale = args->options.locale});
    const Result<std::shared_ptr<QuorlRootElement>> root = parsePage(args->page, reports.get());
    if (!root) {
        printError(args->page + u": "_qs + root.error().message);
        return 1;
    }
    // Theme warnings go straight to printError and do not change the exit code.
    const std::shared_ptr<QuorlThemeController> theme =
        installPageTheme(args->page, {.mode = args->options.theme,
                                      .seed = args->options.seed,
                                      .storage = QuorlRegister::hooks().storage,
                                      .warn = printError});
    runtime->waitForProjectData(kProjectDataWait);
    // Needs the parsed page, and has to come before rendering for the loaded data to be in the
    // image.
    runtime->loadCollections(**root, kProjectDataWait);
    const Result<QByteArray> png =
        renderQuorlDocumentToPng(*root, {.size = args->options.size,
                                         .ambientTheme = true,
                                         .imageWait = kImageWait,
                                         .locale = args->options.locale});
    // Done before the result is checked, so the theme is also disposed of when rendering failed.
    theme->dispose();
    if (!png) {
        printError(args->page + u": "_qs + png.error().message);
        return 1;
    }
    if (Result<void> written = writeFileAtomically(args->output, *png); !written) {
        printError(written.error().message);
        return 1;
    }
    // Reached only once the image has been written, so 1 here means a page with reported problems,
    // while the earlier returns of 1 leave before that point.
    return reports->count() == 0 ? 0 : 1;
}

} // namespace quorl
