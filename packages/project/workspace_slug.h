#pragma once

// Workspace (organisation) slugs: at most 63 characters, no reserved words.

#include "project/slug_core.h"

namespace quorl {

inline constexpr qsizetype kWorkspaceSlugMaxLength = 63;

enum class WorkspaceSlugIssue { empty, tooShort, tooLong, badCharacters, badEdges };

[[nodiscard]] WorkspaceSlugIssue toWorkspaceSlugIssue(SlugIssue issue);

[[nodiscard]] std::optional<WorkspaceSlugIssue> validateWorkspaceSlug(QStringView slug);
// A slug for a workspace name; one of one or two characters gets "-space" appended.
[[nodiscard]] QString slugifyWorkspace(QStringView name);

} // namespace quorl
