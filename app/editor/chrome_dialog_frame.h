#pragma once

// The frame of the project dialogs that show an editor markup screen (version history, film
// export): the page background with corners of 12 inside an inset of 40, a box of the dialog's
// normal size; maximised, an inset of 16 and the screen less 32 in each direction. And the
// document loaders such a dialog gives its `ChromeSurface`.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "async/task.h"
#include "base/value.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/navigator.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

struct ChromeDialogSize {
    double width = 0;
    double height = 0;
};

[[nodiscard]] tk::ViewPtr chromeDialogFrame(tk::BuildContext& context, ChromeDialogSize normal,
                                            bool maximized, tk::ViewPtr child);

// Loads `fragment` ("chrome/export") through the plug-in's loader; none without a loader.
[[nodiscard]] std::function<Task<std::optional<QString>>()>
chromeDocumentLoad(ChromeMarkupLoader loader, QString fragment);
// The screen's imports through the same loader.
[[nodiscard]] std::function<Task<std::optional<QString>>(QString path)>
chromeImportLoad(ChromeMarkupLoader loader);

// The text of the dialog's language: Russian when the editor's localisations are, else English.
[[nodiscard]] QString dialogText(bool russian, const char16_t* english, const char16_t* russianText);
[[nodiscard]] bool isRussianEditor(tk::BuildContext& context);

// Shows `makeView()` as a modal dialog in the editor theme and the localisations of the window
// `opener` is in (a dialog opens in the overlay, above both).
[[nodiscard]] tk::RouteFuture showEditorDialog(tk::BuildContext& opener,
                                               std::function<tk::ViewPtr()> makeView);

// Pops the dialog route `context` is in, when there is one, with `answer` as its result.
void closeDialogAt(tk::BuildContext& context, const Value& answer = {});

} // namespace quorl
