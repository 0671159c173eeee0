#pragma once

// The window's studio as the editor's screens place it: the "AiStudio" element's shell and the
// "FileTree" element's tree, made over the plug-in's services.
//
// Engine thread only.

#include "editor/editor_builders.h"

namespace quorl {

class QuorlEditorPlugin;

[[nodiscard]] AiStudioHost makeStudioHost(QuorlEditorPlugin& plugin,
                                          const EditorBuilderServices& services);
// Shows the studio once the editor's screens route: at once when they already do, else as soon as
// their router is in place (the launch's project opens before the first screen has loaded).
void showStudioOnceRouted(QuorlEditorPlugin& plugin);

[[nodiscard]] FileTreeViewFactory makeStudioFileTree(QuorlEditorPlugin& plugin,
                                                     const EditorBuilderServices& services);

} // namespace quorl
