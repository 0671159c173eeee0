#pragma once

// The view elements that put the code editor and its panels into the editor's own screens:
// "CodeEditor", "SearchResults", "FileOutline" and "StatusBar". Each builds one view from its
// parameters on every build and publishes nothing; what happens in the view reaches the screen
// through callback parameters (a markup callback, directly or as a variable's value, called with
// one map of named values). Any other value leaves that action unset.
//
// Engine thread only.

#include "render/builder_kinds.h"

#include "async/notifier.h"
#include "async/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AnalysisResult;
class BuilderRegistry;
class CodeEditorModel;
class DiagnosticsHub;
class EditorFileSystem;
class EditorProjectState;
class EditorToolSlots;
class FolderWatcher;
class OpenDocuments;
class QuorlAssetCatalog;
class QuorlFontCatalog;
class QuorlThemeCatalog;

// What the "CodeEditor" element's editors are made with; the window's plug-in owns all of it.
struct CodeEditorElementServices {
    EditorFileSystem* fileSystem = nullptr;
    // The window's project state, made at its first use; none without one.
    std::function<EditorProjectState*()> projectState{};
    DiagnosticsHub* diagnosticsHub = nullptr;
    // The open project's folder, read when an editor is made; empty without a project.
    std::function<QString()> projectRoot{};
    std::function<QSet<QString>()> projectKinds{};
    // Starts the watch of the project folder that every open document of an editor shares, so
    // that another program's change reaches the buffer; none (or no project): not watched.
    FolderWatcher* folderWatcher = nullptr;
    // The element vocabulary the editor's analysis checks elements against, read at each
    // analysis; none: elements are not checked.
    std::function<std::shared_ptr<const BuilderRegistry>()> registry{};
    // The open project's theme catalogue, for the analysis and for completing and explaining
    // theme and string keys; none: no keys are known.
    std::function<std::shared_ptr<const QuorlThemeCatalog>()> themeCatalog{};
    // The open project's font and asset catalogues, read at each analysis; none: fonts and
    // asset paths are not checked.
    std::function<std::shared_ptr<const QuorlFontCatalog>()> fontCatalog{};
    std::function<std::shared_ptr<const QuorlAssetCatalog>()> assetCatalog{};
    // Hands the editor's open documents to the git service once per editor; none: not handed.
    std::function<void(OpenDocuments& documents)> attachBuffers{};
    // Hands the editor's model over once per editor, for the window to make a content provider of
    // it for the embedded MCP service; none: not handed.
    std::function<void(const std::shared_ptr<CodeEditorModel>& model)> handOverContentProvider{};
    // Where the editor installs the agents' navigation and active-editor handlers (the window's
    // tool service); none: the agents' editor tools answer that no editor is there.
    EditorToolSlots* toolSlots = nullptr;
    // The editor's chrome documents by key ("chrome/components/editor_empty"); none: the welcome
    // page is the native one.
    std::function<Task<std::optional<QString>>(QString key)> loadChromeMarkup{};
};

// The code editor's welcome page: the editor screen "chrome/components/editor_empty" on a chrome
// surface, with the native page as its fallback. The screen reads the interface's language (the
// nearest EditorLocalizationsScope, "en" or "ru") from its variable "language" and the editor
// theme's text colours from "colors" ("textPrimary", "textSecondary", "textMuted", and "focus", the
// ground of a focused control, as "#aarrggbb").
// With an editor, "recentFiles" lists its project's recent files (maps of "path", "name",
// "folder") and "editor:open-recent:<path>" opens one in it. Its other "editor:" actions go to the
// nearest editor state controller, others to the enclosing action views.
[[nodiscard]] tk::ViewPtr
editorWelcomePage(std::function<Task<std::optional<QString>>(QString key)> loadChromeMarkup,
                  tk::ViewPtr nativePage, std::weak_ptr<CodeEditorModel> editor = {});

class QuorlCodeEditorBuilder final : public QuorlWidgetBuilder {
public:
    explicit QuorlCodeEditorBuilder(CodeEditorElementServices services);
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    std::shared_ptr<const CodeEditorElementServices> m_services;
};

class QuorlSearchResultsBuilder final : public QuorlWidgetBuilder {
public:
    QuorlSearchResultsBuilder();
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

using AnalysisNotifier = ValueNotifier<std::shared_ptr<const AnalysisResult>>;

class QuorlFileOutlineBuilder final : public QuorlWidgetBuilder {
public:
    explicit QuorlFileOutlineBuilder(std::shared_ptr<AnalysisNotifier> analysis);
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    std::shared_ptr<AnalysisNotifier> m_analysis;
};

// The application's version and build number, shown by the status bar.
struct ApplicationBuildInfo {
    QString version{};
    QString buildNumber{};
};

class QuorlStatusBarBuilder final : public QuorlWidgetBuilder {
public:
    explicit QuorlStatusBarBuilder(std::optional<ApplicationBuildInfo> build = std::nullopt);
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    std::optional<ApplicationBuildInfo> m_build;
};

// The markup callback under the key as a function of its named arguments; empty when the value
// is no callback.
[[nodiscard]] std::function<void(std::initializer_list<std::pair<const char16_t*, Value>>)>
markupCallbackOf(const QuorlParams& params, const QString& key);

} // namespace quorl
