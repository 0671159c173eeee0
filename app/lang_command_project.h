#pragma once

// The project around a document that "quorl lang" works on: its root, the document's
// project-relative path, and the texts of the project's markup sources (for the macro index and
// the paths a new component must not take).

#include "base/result.h"

#include <QString>

#include <map>
#include <optional>

namespace quorl {

struct InputLimits;

struct LangDocument {
    // The folder paths are relative to: the project root, else the document's own folder.
    QString root;
    bool inProject = false;
    // Project-relative, "/" separators.
    QString path;
};

[[nodiscard]] LangDocument langDocumentOf(const QString& file);

// At most this many sources are read from one project.
inline constexpr int kMaxLangProjectSources = 5000;

// Every ".quorl" file under `root` by its relative path, hidden and tool folders left out and links
// that lead out of the folder skipped. Fails past kMaxLangProjectSources files; a file past the
// markup limit or unreadable fails the read with its name.
[[nodiscard]] Result<std::map<QString, QString>> readLangProjectSources(const QString& root,
                                                                        const InputLimits& limits);

} // namespace quorl
