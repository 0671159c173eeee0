/*
 * Maps the shared slug rules onto workspace slugs, with one length limit for both checking and
 * generating them and a separate issue type for the result.
 */
#include "project/workspace_slug.h"

namespace quorl {

WorkspaceSlugIssue toWorkspaceSlugIssue(SlugIssue issue)
{
    switch (issue) {
    case SlugIssue::empty:
        return WorkspaceSlugIssue::empty;
    case SlugIssue::tooShort:
        return WorkspaceSlugIssue::tooShort;
    case SlugIssue::tooLong:
        return WorkspaceSlugIssue::tooLong;
    case SlugIssue::badEdges:
        return WorkspaceSlugIssue::badEdges;
    // WorkspaceSlugIssue has no value for a reserved word, so it is reported as bad characters.
    case SlugIssue::badCharacters:
    case SlugIssue::reserved:
        break;
    }
    return WorkspaceSlugIssue::badCharacters;
}

std::optional<WorkspaceSlugIssue> validateWorkspaceSlug(QStringView slug)
{
    const std::optional<SlugIssue> issue = validateSlug(slug, kWorkspaceSlugMaxLength);
    if (!issue)
        return std::nullopt;
    return toWorkspaceSlugIssue(*issue);
}

QString slugifyWorkspace(QStringView name)
{
    const QString slug = slugify(name, kWorkspaceSlugMaxLength);
    if (slug.isEmpty() || slug.size() > 2)
        return slug;
    // Two characters plus six stay well below the limit: "ab" becomes "ab-space".
    return slug + QStringLiteral("-space");
}

} // namespace quorl
