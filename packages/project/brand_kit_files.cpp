/*
 * Moves a kit between its typed form and the disk. Reading goes from a checked path through text
 * and a JSON object to the model, and writing takes the reverse way. Applying a kit to a project
 * compiles the theme documents first and then writes or removes the macro file, which refers to
 * entries of those documents.
 */
#include "project/brand_kit_files.h"

#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/brand_kit.h"
#include "project/brand_kit_compiler.h"
#include "project/brand_kit_components_compiler.h"
#include "project/brand_kit_theme_layers.h"
#include "project/json_document.h"

#include <QFile>

namespace quorl {

QString brandKitFilePath(const QString& folder)
{
    return folder + QStringLiteral("/brandkit.json");
}

QString brandMacroFilePath()
{
    return QStringLiteral("quorl/_brand.quorl");
}

Result<BrandKit> readBrandKitFile(const QString& folder)
{
    TRY_ASSIGN(path, resolveInside(folder, QStringLiteral("brandkit.json")));
    TRY_ASSIGN(text, readTextFile(path));
    TRY_ASSIGN(object, decodeJsonObject(text, u"brandkit.json"));
    return BrandKit::fromJson(*object);
}

Result<void> writeBrandKitFile(const QString& folder, const BrandKit& kit)
{
    TRY_ASSIGN(text, encodeJsonDocument(kit.toJson()));
    return writeTextFileAtomicallyInside(folder, QStringLiteral("brandkit.json"), text);
}

Result<void> writeBrandKitArtifacts(const QString& projectRoot, const BrandKit& kit)
{
    // The files are replaced one by one, not as a group: if the dark document fails, the new light
    // one is already in place.
    for (const auto& [mode, document] : BrandKitCompiler::compileTheme(kit)) {
        TRY_ASSIGN(text, encodeJsonDocument(document));
        TRY(writeTextFileAtomicallyInside(projectRoot, brandKitThemePath(mode), text));
    }
    if (BrandKitComponentsCompiler::hasContent(kit))
        return writeTextFileAtomicallyInside(projectRoot, brandMacroFilePath(),
                                             BrandKitComponentsCompiler::compile(kit) + u'\n');
    // A macro file left from an earlier kit could refer to styles or shadows that the new theme no
    // longer has. The path is resolved inside the project before anything is deleted, and a file
    // that does not exist counts as success.
    TRY_ASSIGN(macroPath, resolveInside(projectRoot, brandMacroFilePath()));
    QFile stale(macroPath);
    if (stale.exists() && !stale.remove())
        return fail(QStringLiteral("fs.write"), QStringLiteral("cannot remove ") + macroPath +
                                                    QStringLiteral(": ") + stale.errorString());
    return {};
}

} // namespace quorl
