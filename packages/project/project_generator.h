#pragma once

// New brand kit folders and the names of new configurations.

#include "base/result.h"
#include "project/brand_kit.h"
#include "project/scaffold_file.h"

namespace quorl {

class ProjectGenerator {
public:
    // The kit of a new brand kit: fourteen colour tokens with light and dark values, the "Inter"
    // family and the text styles h1, h2, h3, body and caption.
    [[nodiscard]] static BrandKit defaultBrandKit(const QString& name, const QString& uid);

    // The plan of a new brand kit folder: "project.json" (entry "brandkit.json", one
    // configuration of target and kind "brandkit") and "brandkit.json" (the default kit).
    [[nodiscard]] static Result<ScaffoldPlan> brandKit(const QString& name, const QString& uid);

    // prefix + "_" + target: the name of a new project's configuration for that target.
    [[nodiscard]] static QString composeConfigName(const QString& prefix, const QString& target);
};

} // namespace quorl
