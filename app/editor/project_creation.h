#pragma once

// What a new project is made from: the template, its name and the folder to make it in (the
// studio's "New project", the home's templates and the agents' "create project").

#include "project/template_instantiator.h"

#include <QString>

#include <optional>

namespace quorl {

struct ScaffoldRequest {
    QString name;
    QString templateId;
    std::optional<QString> slug{};
    std::optional<QString> plan{};
    // The folder to create; a fresh one below the base folder when none.
    std::optional<QString> folder{};
    std::optional<FramePixels> frameSize{};
};

} // namespace quorl
