#pragma once

// The view elements that put the studio's workspace views into the editor's own screens:
// "FileTree" (the project file tree) and "PreviewPanel" (a live preview). Each builds one view
// from its parameters on every build through the factory the plug-in registered it with
// (services/workspace_views.h) and publishes nothing. An application without the view fails the
// element's build with a message that names it.
//
// "FileTree" parameters: "rootPath" (text; empty counts as none), "filter" (comma-separated
// file-name endings), and the callbacks "onFileSelected" {"path"} and "onDirectoryOpened"
// {"path"}. Files deleted and renamed in the tree, and the tree's folder scanner, go to the
// nearest EditorStateController; without one they go nowhere.
//
// "PreviewPanel" parameters: "content" (text, default empty), "debounceMs" (whole number,
// default 300, kept between 0 and 10000), "filePath" (text or none). Its child is ignored.
//
// Engine thread only.

#include "editor_builders/services/workspace_views.h"

#include "render/builder_kinds.h"

#include <QStringList>

namespace quorl {

class QuorlFileTreeBuilder final : public QuorlWidgetBuilder {
public:
    explicit QuorlFileTreeBuilder(FileTreeViewFactory makeTree);
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    FileTreeViewFactory m_makeTree;
};

class QuorlPreviewPanelBuilder final : public QuorlWidgetBuilder {
public:
    explicit QuorlPreviewPanelBuilder(PreviewPanelViewFactory makePanel);
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    PreviewPanelViewFactory m_makePanel;
};

// A "filter" text as file-name endings: split at commas, trimmed, blanks dropped.
[[nodiscard]] QStringList fileNameEndingsOf(const QString& filter);

} // namespace quorl
