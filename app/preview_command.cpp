/*
 * Runs the preview command: it checks the arguments and the document, then opens a window whose
 * engine shows the document and follows its changes on disk. runPreviewCommand hands "--tool"
 * calls to another command, and otherwise builds an engine host, whose entry point posts back to
 * the platform thread to attach a PreviewedFile to the window. The state of that view owns the
 * text, the file watcher, the selection and the optional timeline session, and lends them to the
 * widgets it builds. Edits made on the timeline are written to the file and return through the
 * watcher, so the disk stays the source of the text. The exit code is 2 for bad arguments and 1
 * for an unsuitable file or an engine that did not start.
 */
#include "preview_command.h"

#include "board_preview.h"
#include "command_window.h"
#include "input_limits.h"
#include "preview_tool_command.h"
#include "project_root.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/local_editor_file_system.h"
#include "engine/engine_mailbox.h"
#include "engine_host/engine_host.h"
#include "engine_host/hosted_engine.h"
#include "guest_view/guest_view_channel.h"
#include "guest_view_plugin/guest_view_plugin.h"
#include "editing/edit_selection_controller.h"
#include "preview/preview_panel_widget.h"
#include "visual_edit/layers_panel_widget.h"
#include "editor/editor_scene_timeline.h"
#include "editing/keyframe_edit.h"
#include "fs/files.h"
#include "timeline/scene_timeline_session.h"
#include "timeline/scene_timeline_strip.h"

#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include "toolkit/hosts/window_host.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QLocale>
#include <QThread>

#include <cstdio>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace preview_command {

void printError(const QString& text)
{
    // The bytes are written with an explicit length and not as a format string, so a "%" in a path
    // prints as it is.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

int usage()
{
    printError(u"usage: quorl preview PATH [--size WxH] [--edit | --board]\n"
               u"       quorl preview PATH --tool NAME JSON [--out FILE]"_qs);
    return 2;
}

// The layers column of "--edit".
constexpr double kLayersWidth = 240;
// The scene timeline under the preview of a motion project.
constexpr double kTimelineHeight = 176;

struct Request {
    QString path;
    std::optional<PreviewSize> size;
    // The edit board: every route screen and variant, editable.
    bool board = false;
    // The live preview in edit mode: the layout overlay over the running app.
    bool edit = false;
};

// Takes the arguments after the command's name, in any order, and gives nullopt as soon as one
// does not fit. A repeated "--size" replaces the earlier one.
std::optional<Request> parse(const QStringList& arguments)
{
    Request request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--board") {
            request.board = true;
        } else if (argument == u"--edit") {
            request.edit = true;
        } else if (argument == u"--size" && i + 1 < arguments.size()) {
            // The increment consumes the value, so the loop does not take it for the path. A
            // "--size" at the very end has no value, falls through to the check for a leading "-"
            // and is refused.
            request.size = parsePreviewSize(arguments[++i]);
            if (!request.size)
                return std::nullopt;
        } else if (argument.startsWith(u"--size=")) {
            // "--size=" is 7 characters long, so "--size=390x844" leaves "390x844".
            request.size = parsePreviewSize(argument.mid(7));
            if (!request.size)
                return std::nullopt;
        } else if (argument.startsWith(u"-") || !request.path.isEmpty()) {
            // Reached by an unknown option and by a second path.
            return std::nullopt;
        } else {
            // Made absolute here because the project root, the watcher and the keyframe writes all
            // start from this path.
            request.path = QFileInfo(argument).absoluteFilePath();
        }
    }
    // Board and edit mode build different views, so asking for both is an error and not a matter
    // of priority.
    if (request.path.isEmpty() || (request.board && request.edit))
        return std::nullopt;
    return request;
}

// The file's text as the preview shows it, read again when another program changes the file.
class PreviewedFile final : public tk::StatefulView {
public:
    struct Props {
        QString path;
        std::optional<PreviewSize> size;
        std::optional<QString> projectRoot;
        bool board = false;
        bool edit = false;
        // The project's first configuration is a motion one: the timeline shows under the
        // preview.
        std::optional<FolderMotion> motion;
    };
    TK_VIEW_CLASS(PreviewedFile)
    explicit PreviewedFile(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Holds everything that must survive a rebuild. build() passes raw pointers to m_files,
// m_selection and the timeline's clock into the preview, so these members have to outlive the
// widgets that use them.
class PreviewedFileState final : public tk::State<PreviewedFile> {
public:
    void initState() override
    {
        // From here on a non-null m_timeline is the sign that a timeline is shown. It also
        // guarantees that props().motion is set, which withTimeline relies on.
        if (view().props().motion && !view().props().board)
            m_timeline = std::make_unique<SceneTimelineSession>();
        m_watcher.addPath(view().props().path);
        // The connection ends with m_watcher, a member of this object, so the captured this cannot
        // outlive the state.
        QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, [this](const QString& path) {
            // An atomic save replaces the file: watch the new one.
            if (!m_watcher.files().contains(path) && QFileInfo::exists(path))
                m_watcher.addPath(path);
            reread();
        });
        // The first read does not wait for a change signal, so the view starts with the file's
        // text.
        reread();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const auto& props = view().props();
        if (props.board)
            return tk::make<BoardPreview>(
                {.path = props.path, .text = m_text, .projectRoot = props.projectRoot});
        // The values are copied into locals because the callbacks below capture them by value and
        // may run after build() has returned.
        const std::optional<PreviewSize> size = props.size;
        const bool edit = props.edit;
        LocalEditorFileSystem* files = &m_files;
        const std::optional<QString> root = props.projectRoot;
        // Outside edit mode the preview gets no selection controller, even though m_selection
        // exists.
        EditSelectionController* selection = edit ? m_selection.get() : nullptr;
        SceneClockController* clock = m_timeline ? &m_timeline->clock() : nullptr;
        tk::ViewPtr preview = tk::make<PreviewPanelWidget>(
            {.inputs = {.sourceText = m_text,
                        .filePath = props.path,
                        .debounceMs = 120,
                        .editingEnabled = edit},
             .services =
                 [files, root, selection, clock] {
                     return PreviewPanelServices{.fileSystem = files,
                                                 .selection = selection,
                                                 .projectRoot = root,
                                                 .systemLocales = QLocale::system().uiLanguages(),
                                                 .sceneClock = clock};
                 },
             .onStarted =
                 [size, edit](PreviewPanelCore& core) {
                     if (edit)
                         core.setEditMode(true);
                     // Without "--size" the panel's own settings stay untouched.
                     if (!size)
                         return;
                     core.changeSettings([size](PreviewSettings& settings) {
                         // The preset goes to "Custom" together with the width and height, so that
                         // all three change in one settings update.
                         settings.preset = u"Custom"_qs;
                         settings.customWidth = size->width;
                         settings.customHeight = size->height;
                     });
                 }});
        // The timeline is wrapped first and the layers second, so the layers column runs the full
        // height beside both the preview and the timeline.
        if (m_timeline)
            preview = withTimeline(std::move(preview));
        if (!edit)
            return preview;
        return withLayers(std::move(preview));
    }

private:
    // The scene timeline under the preview.
    tk::ViewPtr withTimeline(tk::ViewPtr preview)
    {
        // Reads motion without a check, so it may be called only while m_timeline exists.
        const QuorlColors& colors = QuorlEditorTheme::of(context()).colors();
        const bool russian = QLocale::system().language() == QLocale::Russian;
        auto timeline = tk::make<SceneTimelineStrip>(
            {.key = tk::valueKey(Value(u"preview:timeline"_qs)),
             .session = m_timeline.get(),
             .activePath = view().props().path,
             .activeText = m_text,
             .entryPath = view().props().motion->entryPath,
             .selectedLine = m_timelineLine,
             .onSelect = [this](int line) { setState([&] { m_timelineLine = line; }); },
             .onMoveKeyframe =
                 [this](const QString& path, int line, double seconds) {
                     moveKeyframe(path, line, seconds);
                 },
             .russian = russian});
        // The divider takes 1 of the timeline's height and the strip the other 175, so together
        // they fill the 176 that runPreviewCommand adds to the window.
        return tk::make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {tk::make<tk::Expanded>({.child = std::move(preview)}),
                          tk::make<tk::SizedBox>(
                              {.height = 1, .child = tk::make<tk::ColoredBox>({.color = colors.border})}),
                          tk::make<tk::SizedBox>({.height = kTimelineHeight - 1,
                                                  .child = std::move(timeline)})}});
    }

    // Writes the keyframe's new time into its file, atomically and inside the project; the
    // watcher then shows the new text.
    void moveKeyframe(const QString& path, int line, double seconds)
    {
        // A document outside a project may be written only within its own folder.
        const QString root =
            view().props().projectRoot.value_or(QFileInfo(view().props().path).absolutePath());
        // For the shown file the edit starts from m_text, the same text the strip was given, so
        // the line number matches it. Another file is read from disk at this moment.
        Result<QString> before = path == view().props().path ? Result<QString>(m_text)
                                                              : readTextFile(path);
        // A failed read is passed on as it is, and a failed edit likewise skips the write below.
        // Whichever step fails first, its message reaches the single print at the end.
        Result<QString> moved =
            before ? QuorlKeyframeEdit::moveTo(*before, line, seconds) : before;
        Result<void> written = moved ? writeTextFileAtomicallyInside(root, path, *moved)
                                     : Result<void>(tl::unexpected(moved.error()));
        if (!written)
            printError(u"quorl preview: the keyframe was not moved: "_qs + written.error().message);
    }

    // The layers of what the preview shows, right of it: a row selects its element there.
    tk::ViewPtr withLayers(tk::ViewPtr preview)
    {
        // The controller is handed over as a shared pointer here, while the preview gets a raw
        // pointer to the same object; that shared object is what links a row to its element.
        const QuorlColors& colors = QuorlEditorTheme::of(context()).colors();
        return tk::make<tk::Row>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {tk::make<tk::Expanded>({.child = std::move(preview)}),
                          tk::make<tk::SizedBox>(
                              {.width = 1, .child = tk::make<tk::ColoredBox>({.color = colors.border})}),
                          tk::make<tk::SizedBox>(
                              {.width = kLayersWidth,
                               .child = tk::make<tk::ColoredBox>(
                                   {.color = colors.backgroundSurface,
                                    .child = tk::make<LayersPanelWidget>(
                                        {.key = tk::valueKey(Value(u"preview:layers"_qs)),
                                         .editSelection = m_selection,
                                         .emptyText = layersEmptyText(QLocale::system().language() ==
                                                                      QLocale::Russian)})})})}});
    }

    // Brings m_text in line with the file. A file that cannot be opened or is larger than the
    // markup limit counts as empty text.
    void reread()
    {
        const InputLimits limits =
            InputLimits::fromEnvironment(QProcessEnvironment::systemEnvironment(), nullptr);
        QFile file(view().props().path);
        QString text;
        // The size is checked before opening, so an oversized file is not loaded into memory.
        if (file.size() <= limits.markupBytes && file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
        // One save can raise several change signals, and equal text needs no rebuild. m_read lets
        // the first read through even for an empty file, whose text equals the initial m_text.
        if (text == m_text && m_read)
            return;
        m_read = true;
        setState([&] { m_text = std::move(text); });
    }

    LocalEditorFileSystem m_files;
    // Null when the project has no motion configuration or the board is shown.
    std::unique_ptr<SceneTimelineSession> m_timeline;
    // The line last picked in the strip; empty until the first pick.
    std::optional<int> m_timelineLine;
    // Shared by the preview's overlay, which publishes its tree, and the layers beside it.
    std::shared_ptr<EditSelectionController> m_selection = std::make_shared<EditSelectionController>();
    QFileSystemWatcher m_watcher;
    QString m_text;
    bool m_read = false;
};

// Defined down here because make_unique needs the complete state class, which itself refers to
// PreviewedFile.
std::unique_ptr<tk::StateBase> PreviewedFile::createState() const
{
    return std::make_unique<PreviewedFileState>();
}

} // namespace preview_command

int runPreviewCommand(int argc, char** argv)
{
    // Looks at the raw arguments from index 2, past the program and the command name, before the
    // application object is created, so a tool call does not go through the window setup below.
    for (int i = 2; i < argc; ++i)
        if (QByteArray(argv[i]) == "--tool")
            return runPreviewToolCommand(argc, argv);
    QGuiApplication app(argc, argv);
    // Qt removes the options it handles itself from app.arguments(), so parse() does not stumble
    // over them.
    const std::optional<preview_command::Request> request =
        preview_command::parse(app.arguments().mid(2));
    if (!request)
        return preview_command::usage();
    const QFileInfo info(request->path);
    if (!info.isFile()) {
        preview_command::printError(request->path + u": no such file"_qs);
        return 1;
    }
    // The suffix is the part after the last dot and is compared with case: "a.b.quorl" passes and
    // "a.QUORL" does not.
    if (info.suffix() != u"quorl") {
        preview_command::printError(request->path + u": not a .quorl document"_qs);
        return 1;
    }
    tk::FontRegistry::instance().ensureBundledFonts();

    const std::optional<QString> projectRoot = findProjectRoot(info.absolutePath());
    // The board has no timeline, so motion stays empty for it and no height is added to the
    // window.
    const std::optional<FolderMotion> motion =
        projectRoot && !request->board ? folderMotion(*projectRoot) : std::nullopt;
    const preview_command::PreviewedFile::Props file{request->path, request->size, projectRoot,
                                                     request->board, request->edit, motion};
    // Room for the size editor and the status lines under a device of the given size.
    const tk::Size windowSize = request->board ? tk::Size{1280, 860}
                                : request->size
                                    ? tk::Size{request->size->width, request->size->height + 120}
                                    : tk::Size{420, 820};
    // The extra 1 is the divider beside the layers; the timeline's height already includes its
    // own. With "--size 390x844 --edit" on a motion project the window is 390 + 241 = 631 wide and
    // 844 + 120 + 176 = 1140 high.
    const double layersWidth = request->edit ? preview_command::kLayersWidth + 1 : 0;
    const double timelineHeight = motion ? preview_command::kTimelineHeight : 0;
    // Does not own the window: createWindow fills it in and gives the ownership away. It is
    // declared before the host, together with it, because the callbacks capture both by reference.
    CommandWindow* window = nullptr;
    std::unique_ptr<EngineHost> host;
    EngineHost::Options options;
    // Captures the host by reference because it does not exist yet; it is assigned below, before
    // startEngine runs this.
    options.entryPoints[QStringLiteral("main")] = [&window, &host, file](EngineStart) -> Task<> {
        EngineContext* engine = &EngineContext::require();
        // The preview's guests end before the sweep of child processes would end them from
        // outside.
        EngineShutdown::current().addStep(u"guest engines"_qs, shutdownAllGuests);
        // Taken before posting, since inside the posted function the current thread would be the
        // platform's and not the engine's.
        QThread* thread = QThread::currentThread();
        host->platformMailbox()->post([&window, engine, thread, file] {
            if (!window)
                return;
            window->attach(*engine, thread, [file](tk::EngineConnection& connection) {
                connection.binding().attachRootView(EditorThemeScope::wrap(
                    QuorlEditorTheme::dark(),
                    tk::make<tk::AppRoot>(
                        {.child = std::make_shared<preview_command::PreviewedFile>(file)})));
            });
            window->show();
        });
        // The entry point ends once the work is posted. What keeps the command running is
        // app.exec().
        co_return;
    };
    options.platformPlugins.push_back(
        {QStringLiteral("guest_view"),
         [](PlatformPluginRegistrar& registrar) { GuestViewPlugin::registerWith(registrar); }});
    options.createWindow = [&window, &file, windowSize, layersWidth, timelineHeight](EngineHost& engineHost,
                                                        const EngineStart& start) {
        auto made = std::make_unique<CommandWindow>(
            engineHost, start.id, u"Quorl preview - "_qs + QFileInfo(file.path).fileName(),
            tk::Size{windowSize.width + layersWidth, windowSize.height + timelineHeight});
        // The pointer is taken before the move on the next line, which leaves made empty.
        window = made.get();
        return std::unique_ptr<EngineWindow>(std::move(made));
    };
    host = std::make_unique<EngineHost>(std::move(options));
    const Result<EngineId> started = host->startEngine(
        {QStringLiteral("main"), app.arguments(), QString(), QStringLiteral("preview"), nullptr});
    if (!started) {
        preview_command::printError(u"quorl preview: "_qs + started.error().message);
        return 1;
    }
    const int exitCode = app.exec();
    // The host goes while the application and the locals its callbacks refer to are still alive.
    host.reset();
    return exitCode;
}

} // namespace quorl
