/*
 * Binds the general slug functions to the project length limit and the reserved names, and derives
 * a slug from a folder name.
 */
#include "project/project_slug.h"

namespace quorl {

const QStringList& reservedProjectSlugs()
{
    static const QStringList names{
        QStringLiteral("api"),        QStringLiteral("auth"),         QStringLiteral("identity"),
        QStringLiteral("projects"),   QStringLiteral("traefik"),      QStringLiteral("grafana"),
        QStringLiteral("prometheus"), QStringLiteral("alertmanager"), QStringLiteral("mailpit"),
        QStringLiteral("nats"),       QStringLiteral("minio"),        QStringLiteral("registry")};
    return names;
}

std::optional<SlugIssue> validateProjectSlug(QStringView slug)
{
    return validateSlug(slug, kProjectSlugMaxLength, reservedProjectSlugs());
}

QString slugifyProject(QStringView text)
{
    // Neither the reserved names nor the minimum length is checked here; validateProjectSlug does
    // that.
    return slugify(text, kProjectSlugMaxLength);
}

QString slugFromDirectoryName(QStringView name)
{
    QString dashed = name.toString();
    dashed.replace(u'_', u'-');
    const QString slug = slugifyProject(dashed);
    // Validation asks for at least three characters, so "my" becomes "my-app" while "app" stays.
    // An empty slug is returned as it is, so that the caller can tell nothing usable was found.
    if (slug.isEmpty() || slug.size() > 2)
        return slug;
    return slug + QStringLiteral("-app");
}

} // namespace quorl
