#pragma once

// "EditorState": wraps a part of a screen in an editor state controller, so that the code
// editor, the file tree and the screens below share one. "editor:" action texts that reach it
// go to the controller ("editor:close-tab", "editor:open-folder"); others travel on to the
// enclosing action views. Opening a folder makes it the window's project root and then calls
// the screen's "onOpenFolder" callback with {"path": folder}.
//
// Shortcuts: the keymap's bindings of "closeTab", "openFolder" and "toggleChat" (in this order,
// the first binding of each) close the current tab, open a folder, and do nothing here; a command
// without a binding or with a stroke that does not read gets none. They act while the focus is
// inside the element's child, which takes the focus when it is first shown.
//
// The element's view owns its controller from mount to disposal. Engine thread only.

#include "render/builder_kinds.h"

#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class AnalysisResult;

struct EditorStateElementServices {
    // The plug-in's notifier of the active document's analysis.
    std::shared_ptr<ValueNotifier<std::shared_ptr<const AnalysisResult>>> analysis{};
    // Makes the folder the window's project root.
    std::function<void(const QString& folder)> setProjectRoot{};
    // The folder dialog; none: the platform's.
    std::function<Task<Result<std::optional<QString>>>()> pickDirectory{};
    // The keymap's effective bindings: command id and stroke text ("mod+w"), in keymap order;
    // none: no shortcuts.
    std::function<std::vector<std::pair<QString, QString>>()> keyBindings{};
};

class QuorlEditorStateBuilder final : public QuorlWidgetBuilder {
public:
    explicit QuorlEditorStateBuilder(EditorStateElementServices services);
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    std::shared_ptr<const EditorStateElementServices> m_services;
};

} // namespace quorl
