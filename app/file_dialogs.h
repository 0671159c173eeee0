#pragma once

// The editor window's file and folder dialogs, on the platform thread, for the window channel's
// "pickFiles" ({"extensions": [...] or absent, "multiple": bool}; answers a list of
// {"path", "mimeType"}) and "pickDirectory" (answers the folder's path or null). The dialogs are
// Qt's, opened without a modal loop, so the platform thread keeps serving every window while one
// is open; Qt uses the desktop's own dialog (the desktop portal, GTK) where its platform theme
// offers one. Cancelling answers nothing chosen.

#include "engine_host/method_reply.h"

#include "base/value.h"

#include <QStringList>

class QFileDialog;

namespace quorl {

// A files dialog for "pickFiles" arguments, deleted when it closes; not yet shown.
[[nodiscard]] QFileDialog* newFilesDialog(const Value& arguments);
// The "pickFiles" answer for the chosen paths: a list of {"path", "mimeType"}.
[[nodiscard]] Value chosenFilesAnswer(const QStringList& paths);

void showFilesDialog(const Value& arguments, MethodReply reply);
void showDirectoryDialog(MethodReply reply);
// "pickSaveFile" ({"suggestedName", "typeLabel", "extension"}): the path to write, or null.
void showSaveFileDialog(const Value& arguments, MethodReply reply);
// "confirmOpenProject" ({"path"}): whether the person opens a folder that a link named (any
// program or web page can send the editor a link). Answers true for "Open", false otherwise.
// With a `question` (an agent's request), that text is shown and the button allows it.
void showOpenProjectQuestion(const QString& path, MethodReply reply, const QString& question = {});

} // namespace quorl
