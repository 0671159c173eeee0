/*
 * Reads theme tokens as flat dotted paths and wires the design system controller to the project
 * through callbacks. A read collects its inputs from the sources, then runs on the file worker,
 * where each mode's layers are merged, flattened and labelled with their origin. A write goes
 * through the token editor to the file that reads fall back to, and refreshes the theme sources if
 * something was written. Base value lookups use the same "light" fallback as the merge, so both
 * start from the same document. The callbacks share one copy of the sources and ask them again at
 * each call.
 */
#include "workspace/design_system_source.h"

#include "workspace/theme_sources.h"
#include "workspace/theme_token_editor.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "base/json.h"
#include "base/value.h"
#include "base/value_text.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "render/theme_composition.h"

#include <QFileInfo>

namespace quorl {

namespace {

// Only the first segment decides: "breakpoints.md" counts as built in because of "breakpoints",
// while "colors.mode" does not, its head being "colors".
bool isBuiltinPath(const QString& path)
{
    static const QStringList builtin{u"mode"_qs, u"brightness"_qs, u"sizeClass"_qs,
                                     u"breakpoints"_qs, u"responsive"_qs};
    const QString head = path.section(u'.', 0, 0);
    return builtin.contains(head);
}

// Recurses with the path so far as the prefix: {"colors": {"primary": "#112233"}} gives the one
// leaf "colors.primary". An empty group leaves no trace, and host values are dropped because they
// are not token data.
void collectLeaves(const ValueMap& map, const QString& prefix, QHash<QString, QString>& leaves)
{
    for (const auto& [key, value] : map) {
        const QString name = prefix + (key.isString() ? key.toString() : valueToText(key));
        if (value.isMap())
            collectLeaves(*value.toMap(), name + u'.', leaves);
        else if (!value.isHost())
            leaves.insert(name, valueToText(value));
    }
}

QHash<QString, QString> leavesOf(const ValueMap* map)
{
    QHash<QString, QString> leaves;
    if (map)
        collectLeaves(*map, QString(), leaves);
    return leaves;
}

// Tries the mode itself and then "light", passing over an entry that is not a map, so "sepia" gets
// the light document. The result points into `documents` and is not owned, so that map must
// outlive its use; null means neither entry was usable.
const ValueMap* baseDocumentOf(const ValueMap& documents, const QString& mode)
{
    for (const QString& name : {mode, u"light"_qs}) {
        const Value* document = documents.find(Value(name));
        if (document && document->isMap())
            return document->toMap().get();
    }
    return nullptr;
}

} // namespace

// Works mode by mode, and a mode gets an entry in the result even when its layers hold nothing.
// Without a root the result is empty, not a set of empty catalogues.
DesignTokenCatalogues readDesignTokens(const QString& root, const QuorlThemeLayers& layers,
                                       const ValueMap& baseDocuments, const QStringList& modes)
{
    DesignTokenCatalogues catalogues;
    if (root.isEmpty())
        return catalogues;
    for (const QString& mode : modes) {
        const ThemeLayerPaths paths = themeLayerPaths(layers, mode);
        // When the layers name no project file for the mode, this falls back to the path
        // writeLayer uses, so a token written there is found by the next read.
        const QString projectPath = paths.project.value_or(themeLayerFileFor(layers, mode));
        const MapRef kit = paths.kit ? readThemeLayerFile(root, *paths.kit) : nullptr;
        const MapRef own = readThemeLayerFile(root, projectPath);
        // The later layer wins, so the order is base, kit, project. With "#6750A4" in the base,
        // "#999999" in the kit and "#112233" in the project, the merged value is "#112233". The
        // kit is null for a mode without a kit layer.
        MapRef merged = theme::deepMerge(baseDocumentOf(baseDocuments, mode), kit.get());
        merged = theme::deepMerge(merged.get(), own.get());
        // Both keys describe the mode itself, so they go before flattening and never show up as
        // tokens.
        merged->remove(Value(u"brightness"_qs));
        merged->remove(Value(u"mode"_qs));
        const QHash<QString, QString> ownLeaves = leavesOf(own.get());
        const QHash<QString, QString> kitLeaves = leavesOf(kit.get());
        DesignTokenCatalogue catalogue;
        const QHash<QString, QString> all = leavesOf(merged.get());
        for (auto leaf = all.begin(); leaf != all.end(); ++leaf) {
            QString source = u"base"_qs;
            // The checks run from the strongest claim to the weakest. A built-in path stays
            // "builtin" even when the project file sets it, and a leaf found in both the project
            // and the kit counts as "project", matching the merge order above. What no layer holds
            // must come from the base.
            if (isBuiltinPath(leaf.key()))
                source = u"builtin"_qs;
            else if (ownLeaves.contains(leaf.key()))
                source = u"project"_qs;
            else if (kitLeaves.contains(leaf.key()))
                source = u"kit"_qs;
            catalogue.insert(leaf.key(), DesignToken{leaf.value(), source});
        }
        catalogues.emplace(mode, std::move(catalogue));
    }
    return catalogues;
}

// Walks one segment at a time. For "spacing.md" it finds the "spacing" map, steps into it, and
// returns the text of "md", such as "8". A path that ends on a group, like "colors", gives none.
std::optional<QString> baseTokenValue(const ValueMap& baseDocuments, const QString& mode,
                                      const QString& path)
{
    const ValueMap* map = baseDocumentOf(baseDocuments, mode);
    const QStringList segments = path.split(u'.');
    for (qsizetype i = 0; map && i < segments.size(); ++i) {
        const Value* found = map->find(Value(segments[i]));
        if (!found)
            return std::nullopt;
        if (i + 1 == segments.size())
            return found->isMap() || found->isHost() ? std::nullopt
                                                     : std::optional(valueToText(*found));
        // A plain value in the middle of the path sets the map to null, which ends the loop and
        // gives none.
        map = found->isMap() ? found->toMap().get() : nullptr;
    }
    return std::nullopt;
}

// `projectRoot` must be set, because it is called without a check. The other sources may be empty
// functions, and each has a fallback: light and dark modes, no layers, no base documents, no
// refresh.
void wireDesignSystem(DesignSystemController& controller, DesignSystemSources sources)
{
    // The callbacks outlive this call and std::function copies them, so they hold the sources
    // through one shared pointer.
    auto shared = std::make_shared<DesignSystemSources>(std::move(sources));
    controller.modes = [shared] {
        if (const auto theme = shared->themeController ? shared->themeController() : nullptr)
            return theme->modes();
        return QStringList{u"light"_qs, u"dark"_qs};
    };
    controller.currentMode = [shared] {
        if (const auto theme = shared->themeController ? shared->themeController() : nullptr)
            return theme->effectiveMode();
        return u"light"_qs;
    };
    controller.readTokens = [shared, modes = controller.modes]() -> Task<DesignTokenCatalogues> {
        const std::optional<QString> root = shared->projectRoot();
        if (!root)
            co_return DesignTokenCatalogues{};
        // The sources are asked before the work is handed over, which keeps their callbacks off
        // the file worker; the worker's function captures the results by copy.
        const QuorlThemeLayers layers = shared->layers ? shared->layers() : QuorlThemeLayers{};
        const ValueMap documents = shared->baseDocuments ? shared->baseDocuments() : ValueMap{};
        const QStringList names = modes();
        auto reading = runOnWorker(fileWorker(), [root = *root, layers, documents, names] {
            return readDesignTokens(root, layers, documents, names);
        });
        co_return co_await std::move(reading);
    };
    controller.readKits = []() -> Task<BrandKitState> { co_return BrandKitState{}; };
    controller.baseValueOf = [shared](const QString& mode, const QString& path) {
        const ValueMap documents = shared->baseDocuments ? shared->baseDocuments() : ValueMap{};
        return baseTokenValue(documents, mode, path);
    };
    controller.writeLayer = [shared](QString mode, QString path,
                                     std::optional<Value> value) -> Task<Result<void>> {
        const std::optional<QString> root = shared->projectRoot();
        if (!root)
            co_return fail(u"design.no_project"_qs, u"Проект не открыт"_qs);
        const QuorlThemeLayers layers = shared->layers ? shared->layers() : QuorlThemeLayers{};
        auto writing = writeThemeToken(*root, themeLayerFileFor(layers, mode), mode,
                                       std::move(path), std::move(value));
        const Result<bool> written = co_await std::move(writing);
        if (!written)
            co_return tl::unexpected(written.error());
        // The write can succeed and still answer false; the theme sources are then left alone. An
        // error has already returned above, so a failed write never refreshes either.
        if (*written && shared->refreshThemeSources)
            shared->refreshThemeSources();
        co_return Result<void>();
    };
}

} // namespace quorl
