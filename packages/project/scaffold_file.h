#pragma once

// The files that make up a new project: an ordered plan of paths and contents that the
// project-creation command writes into an empty folder.

#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quorl {

struct ScaffoldFile {
    // Project-relative, "/"-separated.
    QString path;
    // The text of a text file; empty for a byte file.
    QString content;
    // The data of a byte file taken from a template.
    std::optional<QByteArray> bytes;

    friend bool operator==(const ScaffoldFile&, const ScaffoldFile&) = default;
};

struct ScaffoldPlan {
    std::vector<ScaffoldFile> files;

    friend bool operator==(const ScaffoldPlan&, const ScaffoldPlan&) = default;
};

// The result of instantiating a project template.
struct TemplateInstance {
    ScaffoldPlan plan;
};

// Plans come from templates and user input, and their paths become files on disk: a path must be
// relative, "/"-separated and stay inside the project. Fails with "project.path" for an empty
// path, a leading "/", a backslash, a drive letter, an empty, "." or ".." segment, or a control
// character.
[[nodiscard]] Result<void> checkScaffoldPath(const QString& path);

} // namespace quorl
