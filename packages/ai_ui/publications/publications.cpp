/*
 * Names publication states, builds the suggested file name for a downloaded artifact and keeps the
 * map from saved keys to paths, notifying listeners when an entry really changes.
 */
#include "ai_ui/publications/publications.h"

namespace quorl {

QString publicationStateName(PublicationState state)
{
    switch (state) {
    case PublicationState::published:
        return u"published"_qs;
    case PublicationState::unpublishing:
        return u"unpublishing"_qs;
    case PublicationState::unpublished:
        return u"unpublished"_qs;
    }
    // Reached just for a value outside the enum; without a default case, compilers can warn when a
    // new state is not handled.
    return u"published"_qs;
}

QString artifactFileNameFor(const PublicationApp& app)
{
    // Slug "shop", revision "12" and target "android" give "shop.rev12.apk".
    QString name = app.projectSlug.isEmpty() ? u"artifact"_qs : app.projectSlug;
    if (app.revision)
        name += u".rev"_qs + *app.revision;
    static const QHash<QString, QString> extensions = {
        {u"ios"_qs, u"ipa"_qs},     {u"android"_qs, u"apk"_qs}, {u"aab"_qs, u"aab"_qs},
        {u"macos"_qs, u"zip"_qs},   {u"windows"_qs, u"zip"_qs}, {u"linux"_qs, u"zip"_qs},
        {u"tizen"_qs, u"tpk"_qs},
    };
    const auto extension = extensions.constFind(app.target);
    if (extension != extensions.constEnd())
        name += u'.' + *extension;
    return name;
}

std::optional<QString> SavedFiles::operator[](const QString& key) const
{
    const auto found = m_paths.constFind(key);
    if (found == m_paths.constEnd())
        return std::nullopt;
    return *found;
}

void SavedFiles::record(const QString& key, const QString& path)
{
    // value() gives an empty text for an unknown key, so contains() is needed to tell that from a
    // stored empty path.
    if (m_paths.value(key) == path && m_paths.contains(key))
        return;
    m_paths.insert(key, path);
    notifyListeners();
}

void SavedFiles::forget(const QString& key)
{
    if (m_paths.remove(key) > 0)
        notifyListeners();
}

} // namespace quorl
