/*
 * Reads and writes a project's cloud link and tells whether it belongs to a given server. Reading
 * treats a missing identifier as no link at all, but a mistyped optional key as an error. Servers
 * are compared by the reduced form that serverPartOf builds, not by the address text, so paths and
 * letter case in the host do not matter.
 */
#include "project/project_remote.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

#include <QHashFunctions>
#include <QUrl>

namespace quorl {

using namespace json_fields;
using namespace value_fields;

namespace {

constexpr QStringView kManifestFile = u"project.json";

int defaultPortOf(const QString& scheme)
{
    if (scheme == u"http")
        return 80;
    if (scheme == u"https")
        return 443;
    // For other schemes -1 stands for no known default, so a port given explicitly is kept in the
    // server part.
    return -1;
}

} // namespace

Result<std::optional<ProjectRemote>> ProjectRemote::fromJson(const Value& value)
{
    const ValueMap* object = mapOf(value);
    if (!object)
        return std::optional<ProjectRemote>();
    // The identifier is checked before the optional keys, so an object without one reads as no
    // link even when its "host" is mistyped.
    const std::optional<QString> projectId = nonEmptyTextOf(field(*object, u"projectId"));
    if (!projectId)
        return std::optional<ProjectRemote>();
    ProjectRemote remote;
    remote.projectId = *projectId;
    TRY_ASSIGN(orgId, textOrAbsent(*object, u"orgId", kManifestFile));
    TRY_ASSIGN(host, textOrAbsent(*object, u"host", kManifestFile));
    TRY_ASSIGN(name, textOrAbsent(*object, u"name", kManifestFile));
    TRY_ASSIGN(slug, textOrAbsent(*object, u"slug", kManifestFile));
    TRY_ASSIGN(contentBaseUrl, textOrAbsent(*object, u"contentBaseUrl", kManifestFile));
    remote.orgId = std::move(orgId);
    remote.host = std::move(host);
    remote.name = std::move(name);
    remote.slug = std::move(slug);
    remote.contentBaseUrl = std::move(contentBaseUrl);
    return std::optional<ProjectRemote>(std::move(remote));
}

Value ProjectRemote::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("projectId"), projectId);
    // The pointers refer to members of this object, and the order of the rows is the order of the
    // keys in the output.
    const std::pair<const char16_t*, const std::optional<QString>*> optionalKeys[] = {
        {u"orgId", &orgId},
        {u"host", &host},
        {u"name", &name},
        {u"slug", &slug},
        {u"contentBaseUrl", &contentBaseUrl}};
    for (const auto& [key, member] : optionalKeys) {
        // Only presence is tested, so an optional that holds an empty text is still written.
        if (*member)
            object.insert(QString::fromUtf16(key), **member);
    }
    return objectValue(std::move(object));
}

bool ProjectRemote::isOn(const std::optional<QString>& server) const
{
    // An address that cannot be reduced gives the empty text, just like an absent one, so two such
    // sides count as the same server.
    return serverPartOf(host) == serverPartOf(server);
}

QString serverPartOf(const std::optional<QString>& address)
{
    // Text such as "localhost:8080" has no server part, because a scheme must be written out.
    if (!address || !address->contains(QStringLiteral("://")))
        return {};
    const QUrl url(address->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    QString part = scheme + QStringLiteral("://") + url.host().toLower();
    const int port = url.port();
    // QUrl gives -1 when no port is written. With https, port 443 is dropped and 8443 is kept;
    // with http, 443 is kept because the default there is 80.
    if (port != -1 && port != defaultPortOf(scheme))
        part += u':' + QString::number(port);
    return part;
}

std::size_t qHash(const ProjectRemote& remote, std::size_t seed)
{
    // value_or turns an absent text and an empty one into the same input. The has_value flags tell
    // them apart, as operator== does.
    return qHashMulti(seed, remote.projectId, remote.orgId.value_or(QString()),
                      remote.host.value_or(QString()), remote.name.value_or(QString()),
                      remote.slug.value_or(QString()), remote.contentBaseUrl.value_or(QString()),
                      remote.orgId.has_value(), remote.host.has_value(), remote.name.has_value(),
                      remote.slug.has_value(), remote.contentBaseUrl.has_value());
}

} // namespace quorl
