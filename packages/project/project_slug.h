#pragma once

// Project slugs: at most 40 characters, and never the name of one of the platform's own services.

#include "project/slug_core.h"

namespace quorl {

inline constexpr qsizetype kProjectSlugMaxLength = 40;

// The names of the platform's own services, which a project cannot take.
[[nodiscard]] const QStringList& reservedProjectSlugs();

[[nodiscard]] std::optional<SlugIssue> validateProjectSlug(QStringView slug);
[[nodiscard]] QString slugifyProject(QStringView text);
// A slug for a project folder: "_" counts as "-"; a slug of one or two characters gets "-app"
// appended; empty when the name has no letters or digits.
[[nodiscard]] QString slugFromDirectoryName(QStringView name);

} // namespace quorl
