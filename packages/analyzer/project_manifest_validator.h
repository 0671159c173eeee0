#pragma once

// The checks of a project's "project.json" against the project model: JSON syntax, the keys the
// manifest and its build configurations read (an unknown key is most often a misspelt one, and
// the model drops it without a word), the kinds and targets the editor and the builds know, and
// the model's own reading of the file. Each finding is placed at its key or value.
//
// Pure functions; any thread.

#include "diagnostics/diagnostic.h"

#include <vector>

namespace quorl {

// The findings of a manifest text, sorted by position.
[[nodiscard]] std::vector<Diagnostic> validateProjectManifest(const QString& text);

// The finding for a project folder that holds no project.json (placed at the file's start).
[[nodiscard]] Diagnostic missingProjectManifest();

// The finding for a JSON file of the project (a theme or data file) that is not JSON, at the
// place the reading stops; none for a readable file.
[[nodiscard]] std::vector<Diagnostic> validateJsonSyntax(const QString& text);

} // namespace quorl
