#pragma once

// The language of a document, decided by its file name alone: it says whether the document is
// analysed and whether completion is offered. Pure; any thread.

#include <QString>

#include <optional>

namespace quorl {

enum class EditorLanguage { quorl, json, plainText };

// ".quorl" (any case) and untitled documents are markup, ".json" (any case) is JSON, anything
// else (".jsonl" included) is plain text.
[[nodiscard]] EditorLanguage editorLanguageForPath(const std::optional<QString>& path);

// The directory part of a "/"-separated path; empty when it has none.
[[nodiscard]] QString parentOf(const QString& path);

} // namespace quorl
