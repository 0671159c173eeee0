/*
 * Moves a project manifest between its record, its JSON text and the file in a project folder.
 * Loading resolves the path, reads the text, decodes the object and builds the record, stopping at
 * the first failure. The quick look at configuration kinds stands apart: it walks the raw JSON
 * values and builds no manifest.
 */
#include "project/manifest_file.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/json_document.h"
#include "project/json_fields.h"
#include "project/project_manifest.h"

#include <QFileInfo>

namespace quorl {

using namespace value_fields;

QString projectManifestPath(const QString& root)
{
    return root + u'/' + kProjectManifestFileName;
}

// ---- Text form

Result<QString> encodeProjectManifest(const ProjectManifest& manifest)
{
    return encodeJsonDocument(manifest.toJson());
}

Result<ProjectManifest> decodeProjectManifest(QStringView text)
{
    TRY_ASSIGN(object, decodeJsonObject(text, kProjectManifestFileName));
    return ProjectManifest::fromJson(*object);
}

Result<QStringList> peekConfigurationKinds(QStringView text)
{
    QStringList kinds;
    const Result<Value> document = decodeJson(text);
    // A syntax error is swallowed here and gives an empty list; decodeProjectManifest reports it
    // on the full read.
    if (!document)
        return kinds;
    const ValueMap* object = mapOf(*document);
    if (!object)
        return json_fields::typeError(kProjectManifestFileName +
                                      QStringLiteral(" must hold a JSON object, got ") +
                                      typeDisplayName(*document) + u'.');
    const Value configurations = field(*object, u"configurations");
    if (configurations.isNull())
        return kinds;
    const ValueList* items = listOf(configurations);
    if (!items)
        return json_fields::typeError(kProjectManifestFileName +
                                      QStringLiteral(": \"configurations\" must be a list, got ") +
                                      typeDisplayName(configurations) + u'.');
    for (const Value& item : *items) {
        const ValueMap* configuration = mapOf(item);
        // A configuration without a kind adds nothing, although the full read takes it as "app".
        // The list can thus be shorter than the configurations, and repeated kinds stay repeated.
        if (const std::optional<QString> kind =
                configuration ? textOf(field(*configuration, u"kind")) : std::nullopt)
            kinds << *kind;
    }
    return kinds;
}

// ---- In a project folder

Result<std::optional<ProjectManifest>> readProjectManifest(const QString& root)
{
    // Resolved before the existence test, so a link leading out of the folder fails instead of
    // being looked up.
    TRY_ASSIGN(path, resolveInside(root, kProjectManifestFileName.toString()));
    if (!QFileInfo::exists(path))
        return std::optional<ProjectManifest>();
    TRY_ASSIGN(text, readTextFile(path));
    TRY_ASSIGN(manifest, decodeProjectManifest(text));
    return std::optional<ProjectManifest>(std::move(manifest));
}

Result<void> saveProjectManifest(const QString& root, const ProjectManifest& manifest)
{
    // Encoding comes before any writing, so a manifest that cannot be encoded leaves the existing
    // file untouched.
    TRY_ASSIGN(text, encodeProjectManifest(manifest));
    return writeTextFileAtomicallyInside(root, kProjectManifestFileName.toString(), text);
}

} // namespace quorl
