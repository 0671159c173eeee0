#pragma once

// The window of "quorl edit". The code editor fills the left; a side column on the right shows
// the active file's outline, and below it the project search once the editor asks to find in
// files (Ctrl+Shift+F) until the search is closed; the problems strip opens below the editor
// when the problem counts of the status bar are tapped; the status bar, the window's one status
// row, runs along the bottom. The panels follow the editor's model (its active document and that
// document's latest analysis) and the window's diagnostics hub, and every place they name opens in
// the editor.
//
// The model, the hub, the controller and the notifier belong to the command and outlive the
// view. Engine thread only.

#include "async/notifier.h"

#include <functional>
#include <memory>

namespace tk {
class View;
using ViewPtr = std::shared_ptr<const View>;
} // namespace tk

namespace quorl {

class CodeEditorModel;
class DiagnosticsHub;
class EditorDiagnostics;
class EditorStateController;

struct EditWindowParts {
    std::shared_ptr<CodeEditorModel> model;
    DiagnosticsHub* hub = nullptr;
    // The Problems panel's Fix and Fix all; none: the buttons stay away.
    EditorDiagnostics* diagnostics = nullptr;
    // Makes the outline's go-to-line reach the editor; holds the active document's analysis.
    EditorStateController* controller = nullptr;
    // Counts the editor's find-in-files requests; each change opens the search.
    std::shared_ptr<ValueNotifier<int>> findInFilesRequests;
    // Whether the problems strip is open when the window first shows.
    bool problemsOpen = false;
    // What the editor shows while no tab is open, given the window's own note (its welcome in
    // the interface's language) as the fallback; none: that note.
    std::function<tk::ViewPtr(tk::ViewPtr nativePage)> welcomePage{};
    // The live preview, right of the code; none: the window has none.
    std::function<tk::ViewPtr()> preview{};
};

[[nodiscard]] tk::ViewPtr editWindowLayout(EditWindowParts parts);

} // namespace quorl
