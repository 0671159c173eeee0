// The application's entry point. Until the window and the renderer exist, it starts one engine and
// offers what the system can already do from the command line.

#include "analyze_command.h"
#include "async/worker_thread_start.h"
#include "base/json.h"
#include "base/line_index.h"
#include "command_help.h"
#include "common/app_logger.h"
#include "edit_command.h"
#include "preview_command.h"
#include "editor_app.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/parse_observer.h"
#include "element_parser/markup/project_import_loader.h"
#include "element_parser/markup/root_element.h"
#include "element_parser/markup/tree_dump.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "input_limits.h"
#include "kit_gallery_command.h"
#include "lang_command.h"
#include "media_command.h"
#include "mcp_serve_command.h"
#include "agent_chat_command.h"
#include "new_command.h"
#include "project/manifest_file.h"
#include "project_root.h"
#include "render_command.h"
#include "shell/app_identity.h"
#include "browse_command.h"
#include "site_command.h"
#include "view_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <new>
#include <optional>

namespace {

void printLine(const QString& text, FILE* stream = stdout)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// For a file over its limit: which setting raises it.
QString limitHint(const quorl::Error& error, const char* setting)
{
    if (error.kind != u"fs.too_large")
        return QString();
    return QStringLiteral(" (set ") + QString::fromLatin1(setting) +
           QStringLiteral(" to read larger files)");
}

// Reads a JSON file and prints it in the canonical two-space form; 0 on success.
int printJsonFile(const QString& path, const quorl::InputLimits& limits)
{
    const quorl::Result<QByteArray> bytes = quorl::readFileBytes(path, limits.jsonBytes);
    if (!bytes) {
        printLine(bytes.error().message + limitHint(bytes.error(), "QUORL_MAX_JSON_BYTES"), stderr);
        return 1;
    }
    const quorl::Result<quorl::Value> value = quorl::decodeJsonUtf8(*bytes);
    if (!value) {
        printLine(path + QStringLiteral(": ") + value.error().message, stderr);
        return 1;
    }
    const quorl::Result<QString> text = quorl::encodeJson(*value, quorl::JsonStyle::Pretty);
    if (!text) {
        printLine(path + QStringLiteral(": ") + text.error().message, stderr);
        return 1;
    }
    printLine(*text);
    return 0;
}

// Prints what the parser noticed, with the line and column in the document.
class PrintingObserver final : public quorl::QuorlParseObserver {
public:
    PrintingObserver(QString path, const QString& text)
        : m_path(std::move(path))
        , m_lines(text)
    {}

    void onTabIndent(std::int64_t position) override
    {
        warn(position, QStringLiteral("a tab is not indentation"));
    }
    void onOddIndent(std::int64_t position, std::int64_t spaces) override
    {
        warn(position, QStringLiteral("odd indentation (%1 spaces)").arg(spaces));
    }
    void onDetachedByIndent(std::int64_t lineStart, std::int64_t spaces) override
    {
        warn(lineStart, QStringLiteral("indented by %1 spaces with no element above").arg(spaces));
    }
    void onMissingImport(const QString& path) override
    {
        printLine(m_path + QStringLiteral(": missing import ") + path, stderr);
    }
    void onUnresolvedMacro(const QString& name) override
    {
        printLine(m_path + QStringLiteral(": unresolved macro ") + name, stderr);
    }
    void onNestingTooDeep(std::int64_t lineStart, std::int64_t depthLimit) override
    {
        warn(lineStart, QStringLiteral("nested deeper than %1 levels; left out").arg(depthLimit));
    }

private:
    void warn(std::int64_t offset, const QString& what)
    {
        printLine(m_path + u':' + quorl::lineColumn(m_lines, offset) + QStringLiteral(": ") + what,
                  stderr);
    }

    QString m_path;
    // Built once: a document with many warnings would otherwise be scanned from the start for each.
    quorl::LineIndex m_lines;
};

// The nearest folder at or above `folder` that holds a project.json, else `folder` itself.
QString projectRootFor(const QString& folder)
{
    return quorl::findProjectRoot(folder).value_or(QDir(folder).absolutePath());
}

// Parses a markup document with its imports and prints its element tree; 0 on success.
int printMarkupFile(const QString& path, const quorl::InputLimits& limits)
{
    const quorl::Result<QString> text = quorl::readTextFile(path, limits.markupBytes);
    if (!text) {
        printLine(text.error().message + limitHint(text.error(), "QUORL_MAX_MARKUP_BYTES"), stderr);
        return 1;
    }
    const QFileInfo info(path);
    const QString root = projectRootFor(info.absolutePath());
    const QString relativePath = QDir(root).relativeFilePath(info.absoluteFilePath());
    quorl::ProjectImportLoader loader(
        root, {QDir(root).relativeFilePath(info.absolutePath()), limits.markupBytes});
    PrintingObserver observer(path, *text);
    const auto parsed = quorl::QuorlElementParser::fromStringWithImports(
        *text, relativePath, loader.syncLoader(), {&observer, nullptr});
    if (!parsed) {
        printLine(path + QStringLiteral(": ") + parsed.error().message, stderr);
        return 1;
    }
    QString tree = quorl::dumpElementTree(**parsed, *text);
    if (tree.endsWith(u'\n'))
        tree.chop(1);
    printLine(tree);
    return 0;
}

int readFile(const QString& path, const quorl::InputLimits& limits)
{
    if (path.endsWith(u".json", Qt::CaseInsensitive))
        return printJsonFile(path, limits);
    if (path.endsWith(u".quorl", Qt::CaseInsensitive))
        return printMarkupFile(path, limits);
    printLine(QStringLiteral("quorl: cannot open ") + path +
                  QStringLiteral(": only JSON and .quorl files can be read so far"),
              stderr);
    return 2;
}

// Reads the file; running out of memory on the way is reported like any other failure instead of
// ending the process.
int runOnFile(const QString& path, const quorl::InputLimits& limits)
{
    try {
        return readFile(path, limits);
    } catch (const std::bad_alloc&) {
        printLine(QStringLiteral("quorl: ") + path +
                      QStringLiteral(": out of memory; the file is too large to read on this "
                                     "machine"),
                  stderr);
        return 1;
    }
}

} // namespace

// Whether an argument after the verb asks for the verb's help page.
bool asksForHelp(int argc, char** argv)
{
    for (int i = 2; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--help" || QByteArrayView(argv[i]) == "-h")
            return true;
    }
    return false;
}

// Whether the arguments ask for the editor: no verb at all, the preview guest, or a window's
// launch options ("--open", "--link" and their "=" forms).
bool asksForEditor(int argc, char** argv)
{
    if (argc == 1)
        return true;
    for (int i = 1; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--preview")
            return true;
    }
    const QByteArrayView first(argv[1]);
    return first == "--open" || first.startsWith("--open=") || first == "--link" ||
           first.startsWith("--link=");
}

namespace {

int runCommand(int argc, char** argv)
{
    // Every command's application object, made below, carries the name and version.
    quorl::setApplicationIdentity();
    if (asksForEditor(argc, argv))
        return quorl::runEditorApplication(argc, argv);
    if (argc > 2 && asksForHelp(argc, argv)) {
        if (const std::optional<QString> help = quorl::verbHelp(QString::fromLocal8Bit(argv[1]))) {
            printLine(*help);
            return 0;
        }
    }
    // Rendering needs a GUI application object of its own.
    if (argc > 1 && QByteArrayView(argv[1]) == "render") {
        try {
            return quorl::runRenderCommand(argc, argv);
        } catch (const std::bad_alloc&) {
            printLine(QStringLiteral("quorl render: out of memory"), stderr);
            return 1;
        }
    }
    if (argc > 1 && QByteArrayView(argv[1]) == "view")
        return quorl::runViewCommand(argc, argv);
    if (argc > 1 && QByteArrayView(argv[1]) == "edit")
        return quorl::runEditCommand(argc, argv);
    if (argc > 1 && QByteArrayView(argv[1]) == "preview")
        return quorl::runPreviewCommand(argc, argv);
    if (argc > 1 && QByteArrayView(argv[1]) == "kit")
        return quorl::runKitGalleryCommand(argc, argv);
    QCoreApplication app(argc, argv);

    quorl::EngineContext engine({{}, QStringLiteral("main")});
    quorl::EngineContext::Scope scope(engine);
    quorl::initializeAppLogger();

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.first() == u"--help" || args.first() == u"-h") {
        printLine(quorl::commandLineHelp());
        return 0;
    }
    if (args.first() == u"--version") {
        printLine(QStringLiteral("quorl ") + QCoreApplication::applicationVersion());
        return 0;
    }
    QStringList problems;
    const quorl::InputLimits limits =
        quorl::InputLimits::fromEnvironment(QProcessEnvironment::systemEnvironment(), &problems);
    for (const QString& problem : problems)
        printLine(QStringLiteral("quorl: ") + problem, stderr);
    if (args.first() == u"analyze")
        return quorl::runAnalyzeCommand(args.mid(1), limits);
    if (args.first() == u"lang")
        return quorl::runLangCommand(args.mid(1), limits);
    if (args.first() == u"site")
        return quorl::runSiteCommand(args.mid(1));
    if (args.first() == u"browse")
        return quorl::runBrowseCommand(args.mid(1), limits);
    if (args.first() == u"new")
        return quorl::runNewCommand(args.mid(1));
    if (args.first() == u"mcp")
        return quorl::runMcpCommand(args.mid(1));
    if (args.first() == u"agent")
        return quorl::runAgentCommand(args.mid(1));
    if (args.first() == u"media")
        return quorl::runMediaCommand(args.mid(1));
    return runOnFile(args.first(), limits);
}

} // namespace

int main(int argc, char** argv)
{
    const int status = runCommand(argc, argv);
    quorl::checkLeaksBeforePoolThreadsEnd();
    return status;
}
