/*
 * Turns free text into folder names and finds a free folder for them. Both identifier functions go
 * through the slug function, so what they return holds nothing but a-z, 0-9 and "_" and can be
 * joined to a base folder as a single path piece. Finding a free folder creates nothing; making
 * folders is a separate step.
 */
#include "editor/project_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorl {

QString asciiSnakeSlug(const QString& text)
{
    QString slug;
    slug.reserve(text.size());
    bool separator = false;
    for (const QChar c : text.toLower()) {
        const char16_t unit = c.unicode();
        if ((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9')) {
            // The "_" is written when the next kept character arrives, so a run at the end leaves
            // none. "My App!" gives "my", a pending separator, then "_app"; the "!" stays pending.
            if (separator && !slug.isEmpty())
                slug += u'_';
            separator = false;
            slug += c;
        } else {
            separator = true;
        }
    }
    return slug;
}

QString projectIdentifier(const std::optional<QString>& slug, const QString& name,
                          const QString& templateId)
{
    // A missing slug enters as an empty string, which slugs to nothing and passes the choice on.
    for (const QString& candidate : {slug.value_or(QString()), name, templateId}) {
        const QString slugged = asciiSnakeSlug(candidate);
        if (!slugged.isEmpty())
            return slugged;
    }
    return u"app"_qs;
}

QString defaultProjectsBaseDir()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + u"/QuorlProjects";
}

QString projectsBaseDir(const std::optional<QString>& preference)
{
    // A preference of blanks counts as unset; another one is returned untrimmed.
    if (preference && !preference->trimmed().isEmpty())
        return *preference;
    return defaultProjectsBaseDir();
}

bool ensureFolder(const QString& folder)
{
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

QString freshProjectFolder(const QString& base, const QString& identifier)
{
    const QString first = base + u'/' + identifier;
    // Links count as taken too, dangling ones included.
    const auto taken = [](const QString& path) {
        // exists() follows a link, so a dangling one needs the second test.
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    };
    if (!taken(first))
        return first;
    for (int n = 2;; ++n) {
        const QString candidate = first + u'_' + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

QString cloudProjectIdentifier(const QString& slug, const QString& name)
{
    return projectIdentifier(slug.isEmpty() ? std::nullopt : std::optional<QString>(slug), name,
                             QString());
}

} // namespace quorl
