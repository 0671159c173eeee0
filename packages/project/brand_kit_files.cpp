#include "project/brand_kit_files.h"

#include "fs/files.h"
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
    TRY_ASSIGN(text, readTextFile(brandKitFilePath(folder)));
    TRY_ASSIGN(object, decodeJsonObject(text, u"brandkit.json"));
    return BrandKit::fromJson(*object);
}

Result<void> writeBrandKitFile(const QString& folder, const BrandKit& kit)
{
    TRY_ASSIGN(text, encodeJsonDocument(kit.toJson()));
    return writeTextFileAtomically(brandKitFilePath(folder), text);
}

Result<void> writeBrandKitArtifacts(const QString& projectRoot, const BrandKit& kit)
{
    for (const auto& [mode, document] : BrandKitCompiler::compileTheme(kit)) {
        TRY_ASSIGN(text, encodeJsonDocument(document));
        TRY(writeTextFileAtomically(projectRoot + u'/' + brandKitThemePath(mode), text));
    }
    const QString macroPath = projectRoot + u'/' + brandMacroFilePath();
    if (BrandKitComponentsCompiler::hasContent(kit))
        return writeTextFileAtomically(macroPath, BrandKitComponentsCompiler::compile(kit) + u'\n');
    QFile stale(macroPath);
    if (stale.exists() && !stale.remove())
        return fail(QStringLiteral("fs.write"), QStringLiteral("cannot remove ") + macroPath +
                                                    QStringLiteral(": ") + stale.errorString());
    return {};
}

} // namespace quorl
