#pragma once

// A file on the clipboard, for pasting into the chat: the first local file of a "text/uri-list"
// that is an existing regular file, else a clipboard image written as PNG into a fresh private
// folder; none for text or anything else. pasteboardFileFrom() runs on the platform thread
// (where the clipboard lives); fileFromClipboard() asks it from an engine through the editor
// window's channel ("pasteboardFile"), answering none where the window does not answer.

#include "async/task.h"

#include <QString>

#include <optional>

class QMimeData;

namespace quorl {

[[nodiscard]] std::optional<QString> pasteboardFileFrom(const QMimeData* data);

[[nodiscard]] Task<std::optional<QString>> fileFromClipboard();

} // namespace quorl
