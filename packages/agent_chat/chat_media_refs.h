#pragma once

// The audio and video files a chat message names, as rows for the players under the message.
// chatMediaRows finds the mentions (a span in backticks, or a bare path between white space,
// quotes, brackets and sentence punctuation), resolves each against the project folder ("~/"
// against HOME), and keeps one row per distinct ordinary file that exists, in the order of the
// first mention, at most kChatMediaRowLimit of them. A row is {"path", "name", "kind"}: the
// clean absolute path, its last segment, and "video" or "audio".
//
// Mentions are read-only and may name files outside the project: an agent names the clip it
// rendered wherever it wrote it; only files with a media extension are ever looked at.
//
// Pure apart from the file-existence tests; the patterns are compiled once. Any thread.

#include "base/value.h"

#include <QString>

namespace quorl {

inline constexpr int kChatMediaRowLimit = 12;

// `projectFolder` empty: relative mentions resolve to nothing.
[[nodiscard]] ValueList chatMediaRows(const QString& text, const QString& projectFolder);

} // namespace quorl
