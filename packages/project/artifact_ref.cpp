/*
 * Converts an artifact reference between its JSON object and the struct. Reading tells two
 * outcomes apart: an unusable object or uid gives an empty optional, while a bad "projectId" or
 * "host" gives an error. Writing leaves out absent fields.
 */
#include "project/artifact_ref.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

namespace quorl {

using namespace json_fields;
using namespace value_fields;

Result<std::optional<ArtifactRef>> ArtifactRef::fromJson(const Value& value)
{
    const ValueMap* object = mapOf(value);
    if (!object)
        return std::optional<ArtifactRef>();
    const std::optional<QString> uid = nonEmptyTextOf(field(*object, u"uid"));
    if (!uid)
        return std::optional<ArtifactRef>();
    ArtifactRef ref;
    ref.uid = *uid;
    // A revision of any other type, such as the text "3", is dropped without an error, so the
    // reference is then unpinned.
    const Value revision = field(*object, u"revision");
    if (revision.isInt())
        ref.revision = revision.toInt();
    TRY_ASSIGN(projectId, textOrAbsent(*object, u"projectId", u"project.json"));
    TRY_ASSIGN(host, textOrAbsent(*object, u"host", u"project.json"));
    ref.projectId = std::move(projectId);
    ref.host = std::move(host);
    return std::optional<ArtifactRef>(std::move(ref));
}

Value ArtifactRef::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("uid"), uid);
    if (revision)
        object.insert(QStringLiteral("revision"), *revision);
    if (projectId)
        object.insert(QStringLiteral("projectId"), *projectId);
    if (host)
        object.insert(QStringLiteral("host"), *host);
    return objectValue(std::move(object));
}

} // namespace quorl
