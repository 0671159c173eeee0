/*
 * Builds the file tree and the live preview from markup parameters through factories handed in by
 * the application. The preview builder calls its factory directly. The tree builder instead
 * returns a small wrapper view, because its own build gets no BuildContext, and the wrapper needs
 * one to find the editor state controller before it calls the factory. Events then run two ways:
 * opened files and picked roots go to the markup callbacks, deletions, renames and the folder
 * scanner to the controller.
 */
#include "editor_builders/workspace_view_elements.h"

#include "editor_builders/panel_elements.h"

#include "code_editor/editor_state_controller.h"
#include "render/quorl_params.h"

#include "toolkit/widgets/component.h"

#include <algorithm>

namespace quorl {

namespace {

using TreeCallback = std::function<void(std::initializer_list<std::pair<const char16_t*, Value>>)>;

// Binds the tree's deletions, renames and folder scanner to the nearest editor state controller,
// looked up on every build.
class FileTreeWithStateBinding final : public tk::StatelessView {
public:
    struct Props {
        FileTreeViewFactory makeTree{};
        FileTreeViewConfig config{};
    };
    TK_VIEW_CLASS(FileTreeWithStateBinding)
    explicit FileTreeWithStateBinding(Props props)
        : tk::StatelessView(props.config.key)
        , m_props(std::move(props))
    {}

    tk::ViewPtr build(tk::BuildContext& context) const override
    {
        // A copy, because m_props has to stay intact for the next build.
        FileTreeViewConfig config = m_props.config;
        // Without a controller above, these three callbacks keep whatever the given config holds.
        // The lambdas hold a bare pointer and do not keep the controller alive.
        if (EditorStateController* controller = EditorStateProvider::of(context)) {
            config.onFileDeleted = [controller](const QString& path) {
                controller->notifyFileDeleted(path);
            };
            config.onFileRenamed = [controller](const QString& oldPath, const QString& newPath) {
                controller->notifyFileRenamed(oldPath, newPath);
            };
            config.onScannerReady = [controller](std::function<std::optional<FileEntry>()> scan) {
                controller->setDirectoryScanner(std::move(scan));
            };
        }
        // The wrapper already took this key in its constructor, so the inner view goes without it
        // and the same key is not used twice.
        config.key = {};
        return m_props.makeTree(std::move(config));
    }

private:
    Props m_props;
};

// A missing markup callback stays an empty function instead of becoming a lambda that would call
// nothing.
std::function<void(const QString&)> pathCallback(TreeCallback callback)
{
    if (!callback)
        return {};
    return [callback](const QString& path) { callback({{u"path", Value(path)}}); };
}

} // namespace

QStringList fileNameEndingsOf(const QString& filter)
{
    // For example, ".html, .css,," gives ".html" and ".css"; an empty filter gives an empty list.
    QStringList endings;
    for (const QString& part : filter.split(u','))
        if (const QString ending = part.trimmed(); !ending.isEmpty())
            endings << ending;
    return endings;
}

QuorlFileTreeBuilder::QuorlFileTreeBuilder(FileTreeViewFactory makeTree)
    : QuorlWidgetBuilder(u"FileTree"_qs)
    , m_makeTree(std::move(makeTree))
{}

tk::ViewPtr QuorlFileTreeBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    if (!m_makeTree)
        throw QuorlBuildFailure(u"FileTree: this application has no file tree"_qs);
    // An absent and an empty rootPath both end up as no root, so the tree has one case to handle.
    std::optional<QString> root = params->get<QString>(Value(u"rootPath"_qs));
    if (root && root->isEmpty())
        root.reset();
    FileTreeViewConfig config{
        .key = params->getWidgetKey(),
        .rootPath = std::move(root),
        .endings = fileNameEndingsOf(params->getValue<QString>(Value(u"filter"_qs))),
        .onFileOpened = pathCallback(markupCallbackOf(*params, u"onFileSelected"_qs)),
        .onRootPicked = pathCallback(markupCallbackOf(*params, u"onDirectoryOpened"_qs)),
    };
    // The factory is copied, not moved, since this builder serves many builds.
    return tk::make<FileTreeWithStateBinding>(
        {.makeTree = m_makeTree, .config = std::move(config)});
}

QuorlPreviewPanelBuilder::QuorlPreviewPanelBuilder(PreviewPanelViewFactory makePanel)
    : QuorlWidgetBuilder(u"PreviewPanel"_qs)
    , m_makePanel(std::move(makePanel))
{}

tk::ViewPtr QuorlPreviewPanelBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    if (!m_makePanel)
        throw QuorlBuildFailure(u"PreviewPanel: this application has no live preview"_qs);
    constexpr std::int64_t kMaxDebounceMs = 10000;
    // Clamped while still 64 bits wide, so the narrowing to int below cannot overflow: 25000
    // becomes 10000 and -5 becomes 0.
    const std::int64_t debounce = std::clamp<std::int64_t>(
        params->getValue<std::int64_t>(Value(u"debounceMs"_qs), 300), 0, kMaxDebounceMs);
    return m_makePanel({.key = params->getWidgetKey(),
                        .content = params->getValue<QString>(Value(u"content"_qs)),
                        .filePath = params->get<QString>(Value(u"filePath"_qs)),
                        .debounceMs = int(debounce),
                        .pollsInspector = false,
                        .offersEditMode = false});
}

} // namespace quorl
