/*
 * Builds a plan whose website configurations use the chosen locale. The manifest is decoded from
 * the plan, changed in memory and encoded again, then a new plan is put together around it in the
 * original file order. The input plan is left untouched, and a step that fails returns its error
 * before a new plan is started.
 */
#include "project/web_locale.h"

#include "project/manifest_file.h"
#include "project/project_manifest.h"

namespace quorl {

namespace {

const ScaffoldFile* manifestFileOf(const ScaffoldPlan& plan)
{
    for (const ScaffoldFile& file : plan.files) {
        if (file.path == kProjectManifestFileName)
            return &file;
    }
    return nullptr;
}

bool hasStringsFile(const ScaffoldPlan& plan, const QString& locale)
{
    // The dot ends the locale, so for "en" the file "en.json" matches while "en_US.arb" does not.
    const QString prefix = QStringLiteral("data/strings/") + locale + u'.';
    for (const ScaffoldFile& file : plan.files) {
        if (file.path.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

Result<ScaffoldPlan> withWebLocale(const ScaffoldPlan& plan, const std::optional<QString>& locale)
{
    if (!locale || locale->isEmpty())
        return plan;
    const ScaffoldFile* manifestFile = manifestFileOf(plan);
    if (!manifestFile)
        return plan;
    TRY_ASSIGN(manifest, decodeProjectManifest(manifestFile->content));

    bool changed = false;
    std::vector<BuildConfiguration> configurations;
    for (const BuildConfiguration& configuration : manifest.configurations) {
        if (configuration.kind == u"website" && !configuration.locales) {
            configurations.push_back(configuration.copyWith({.locales = ProjectLocales{*locale}}));
            changed = true;
        } else {
            configurations.push_back(configuration);
        }
    }
    // Returning the plan here keeps the manifest's original text, which encoding it again could
    // lay out differently.
    if (!changed)
        return plan;

    const QString stringsPath = QStringLiteral("data/strings/") + *locale + QStringLiteral(".arb");
    TRY(checkScaffoldPath(stringsPath));
    TRY_ASSIGN(manifestText, encodeProjectManifest(manifest.copyWith(configurations)));

    ScaffoldPlan updated;
    for (const ScaffoldFile& file : plan.files) {
        // Compares addresses, not paths: manifestFile points into this same plan.files, so the
        // loop must go by reference.
        if (&file == manifestFile)
            updated.files.push_back(ScaffoldFile{file.path, manifestText, std::nullopt});
        else
            updated.files.push_back(file);
    }
    if (!hasStringsFile(plan, *locale))
        updated.files.push_back(ScaffoldFile{stringsPath, QStringLiteral("{}\n"), std::nullopt});
    return updated;
}

} // namespace quorl
