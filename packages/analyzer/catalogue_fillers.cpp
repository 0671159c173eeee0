/*
 * Reads a project folder into the asset, font and theme catalogues. Assets come from a walk over
 * the folder; the rest comes from JSON and font files read through readInside, which confines the
 * path to the root and limits the size. For themes, the layers are merged into one value, passed
 * through the publisher if there is one, and then flattened into dotted tokens, whose origin is
 * looked up in leaf sets taken from the separate layers. The project's locales feed two of the
 * catalogues: fonts use the scripts of them all, the theme's string keys come from the table of
 * the first.
 */
#include "analyzer/catalogue_fillers.h"

#include "analyzer/font_coverage.h"
#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/project_theme.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace quorl {

namespace {

// Manifests and theme or string documents are small; font files may be large CJK fonts.
constexpr qint64 kMaxJsonFileBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxFontFileBytes = 64 * 1024 * 1024;

// A path that does not resolve inside the root, a non-file, a file over the limit and a failed
// read all give nullopt, so callers cannot tell them apart and treat each as absent. The size is
// tested before the read, so an oversized file is not loaded; a file of exactly maxBytes is
// accepted.
std::optional<QByteArray> readInside(const QString& root, const QString& path, qint64 maxBytes)
{
    const Result<QString> resolved = resolveInside(root, path);
    if (!resolved)
        return std::nullopt;
    const QFileInfo info(*resolved);
    if (!info.isFile() || info.size() > maxBytes)
        return std::nullopt;
    Result<QByteArray> bytes = readFileBytes(*resolved);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

// The root value is not checked for being a map, so callers test that themselves or go through
// fieldOf, which does.
std::optional<Value> readJsonInside(const QString& root, const QString& path)
{
    const std::optional<QByteArray> bytes = readInside(root, path, kMaxJsonFileBytes);
    if (!bytes)
        return std::nullopt;
    Result<Value> value = decodeJsonUtf8(*bytes);
    if (!value)
        return std::nullopt;
    return std::move(*value);
}

// The pointer leads into the object's own map, so it must not be used once that map is gone or
// changed.
const Value* fieldOf(const Value& object, const char16_t* name)
{
    if (!object.isMap())
        return nullptr;
    return object.toMap()->find(Value(QString::fromUtf16(name)));
}

// Returns false when the walk went over the budget.
bool listFiles(const QString& folder, const QString& prefix, QSet<QString>& paths)
{
    // Hidden and System keep files that the platform marks as hidden in the listing; only a
    // leading dot in the name, tested below, leaves an entry out. A folder left out this way is
    // not entered, so its whole subtree goes with it.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(u'.'))
            continue;
        // Two paths run in parallel: entry.filePath() is used to descend, while this one is
        // recorded, as in "images" and "logo.png" giving "images/logo.png".
        const QString path = prefix.isEmpty() ? name : prefix + u'/' + name;
        if (entry.isDir()) {
            // Links to folders are not followed.
            if (entry.isSymLink())
                continue;
            if (!listFiles(entry.filePath(), path, paths))
                return false;
            continue;
        }
        paths.insert(path);
        // Exactly kMaxCatalogueFiles paths still pass; the next one stops the walk. The false
        // result travels up through each level of recursion, and the set is left partly filled.
        if (paths.size() > kMaxCatalogueFiles)
            return false;
    }
    return true;
}

// Appends to what is already there, so the list can be built over several calls while a repeated
// locale keeps its first place. An object with "default" set to "ru" and "supported" listing "ru"
// and "en" adds "ru", then "en".
void addLocales(const Value& value, QStringList& locales)
{
    auto add = [&locales](const QString& locale) {
        if (!locale.isEmpty() && !locales.contains(locale))
            locales.append(locale);
    };
    if (value.isString()) {
        add(value.toString());
    } else if (value.isList()) {
        for (const Value& item : *value.toList()) {
            if (item.isString())
                add(item.toString());
        }
    } else if (value.isMap()) {
        for (const char16_t* key : {u"default", u"supported", u"available"}) {
            if (const Value* inner = fieldOf(value, key)) {
                // An object inside an object is ignored, which limits the recursion to one step.
                if (!inner->isMap())
                    addLocales(*inner, locales);
            }
        }
    }
}

// Lists count as leaves and an empty map adds nothing. A "primary" value under "colors" is
// recorded both as "colors.primary" and as "primary", so walkTheme can trace the token to its
// layer under either path.
void collectLeaves(const Value& value, const QString& path, QSet<QString>& leaves)
{
    if (value.isMap()) {
        for (const auto& [key, inner] : *value.toMap()) {
            if (!key.isString())
                continue;
            collectLeaves(inner, path.isEmpty() ? key.toString() : path + u'.' + key.toString(),
                          leaves);
        }
        return;
    }
    // The path is empty when the value itself is not a map. The two names are skipped at the top
    // level only; "card.mode" would be recorded.
    if (path.isEmpty() || path == u"brightness" || path == u"mode")
        return;
    leaves.insert(path);
    // "colors." is seven characters long, which is what mid(7) cuts off.
    if (path.startsWith(u"colors."))
        leaves.insert(path.mid(7));
}

// The paths the renderer adds to every published theme, and what lies under them.
bool isBuiltinPath(const QString& path)
{
    static const QSet<QString> builtin{QStringLiteral("mode"), QStringLiteral("brightness"),
                                       QStringLiteral("sizeClass"), QStringLiteral("breakpoints"),
                                       QStringLiteral("responsive")};
    // Only the part before the first dot is compared, so "breakpoints.md" is found through
    // "breakpoints", while "modes" does not match "mode".
    const qsizetype dot = path.indexOf(u'.');
    return builtin.contains(dot < 0 ? path : path.left(dot));
}

// The text form of a token's value.
QString tokenText(const Value& value)
{
    if (value.isString())
        return value.toString();
    // Texts are returned above without JSON quotes; lists, numbers and the like become compact
    // JSON. A value that cannot be encoded gives an empty text, and its token is still recorded.
    Result<QString> json = encodeJson(value, JsonStyle::Compact);
    return json ? *json : QString();
}

// Each map below the root becomes a group, even an empty one, and each other value becomes a
// token, except host values, which are skipped.
void walkTheme(const Value& value, const QString& path, const QSet<QString>& projectLeaves,
               const QSet<QString>& kitLeaves, QHash<QString, ThemeToken>& tokens,
               QSet<QString>& groups)
{
    if (value.isMap()) {
        if (!path.isEmpty())
            groups.insert(path);
        for (const auto& [key, inner] : *value.toMap()) {
            if (key.isString()) {
                walkTheme(inner, path.isEmpty() ? key.toString() : path + u'.' + key.toString(),
                          projectLeaves, kitLeaves, tokens, groups);
            }
        }
        return;
    }
    if (path.isEmpty() || value.isHost())
        return;
    QString origin = QStringLiteral("base");
    // The first match decides: a built-in path stays "builtin" even if a layer sets it, and a path
    // set by both the project and the kit is reported as "project". What no layer set is "base".
    if (isBuiltinPath(path))
        origin = QStringLiteral("builtin");
    else if (projectLeaves.contains(path))
        origin = QStringLiteral("project");
    else if (kitLeaves.contains(path))
        origin = QStringLiteral("kit");
    tokens.insert(path, ThemeToken{tokenText(value), origin});
}

// `over` laid over `base`: maps merge key by key, anything else replaces.
Value overlay(const Value& base, const Value& over)
{
    if (!base.isMap() || !over.isMap())
        return over;
    // The merge works on its own copy of the map. With a = 1 and b.c = 2 in the base and b.d = 3
    // laid over it, the result holds a = 1, b.c = 2 and b.d = 3. A null laid over a value replaces
    // it and does not remove the key.
    ValueMap merged = *base.toMap();
    for (const auto& [key, value] : *over.toMap()) {
        const Value* existing = merged.find(key);
        merged.insert(key, existing ? overlay(*existing, value) : value);
    }
    return Value(std::make_shared<ValueMap>(std::move(merged)));
}

} // namespace

QuorlAssetCatalog assetCatalogOf(const QString& projectRoot)
{
    if (projectRoot.isEmpty() || !QFileInfo(projectRoot).isDir())
        return {};
    QSet<QString> paths;
    // A walk that went over the budget is dropped whole, because a partial list would make
    // existing files look missing.
    if (!listFiles(projectRoot, QString(), paths))
        return {};
    return QuorlAssetCatalog(std::move(paths));
}

QStringList projectLocalesOf(const QString& projectRoot)
{
    QStringList locales;
    if (const std::optional<Value> manifest =
            readJsonInside(projectRoot, QStringLiteral("project.json"))) {
        if (const Value* value = fieldOf(*manifest, u"locales"))
            addLocales(*value, locales);
        // The configurations are read after the top-level field, so the project's own locales come
        // first. That order matters, as projectThemeCatalogOf picks its string table by the first
        // one.
        if (const Value* configurations = fieldOf(*manifest, u"configurations")) {
            if (configurations->isList()) {
                for (const Value& configuration : *configurations->toList()) {
                    if (const Value* value = fieldOf(configuration, u"locales"))
                        addLocales(*value, locales);
                }
            }
        }
    }
    // This keeps the result from ever being empty, which projectThemeCatalogOf relies on when it
    // calls first().
    if (locales.isEmpty())
        locales.append(QStringLiteral("en"));
    return locales;
}

QString scriptOfLocale(const QString& locale)
{
    // The cut is at whichever separator comes first: "zh_Hant-TW" has "-" at 7 and "_" at 2, so
    // end becomes 2 and "zh" gives "cjk". Without a separator the whole text is the language.
    qsizetype end = locale.size();
    for (QChar separator : {u'-', u'_'}) {
        const qsizetype at = locale.indexOf(separator);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString language = locale.left(end).toLower();
    static const QHash<QString, QString> scripts{{QStringLiteral("ru"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("uk"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("be"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("bg"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("sr"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("mk"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("kk"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("ky"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("tg"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("mn"), QStringLiteral("cyrillic")},
                                                 {QStringLiteral("el"), QStringLiteral("greek")},
                                                 {QStringLiteral("ar"), QStringLiteral("arabic")},
                                                 {QStringLiteral("fa"), QStringLiteral("arabic")},
                                                 {QStringLiteral("ur"), QStringLiteral("arabic")},
                                                 {QStringLiteral("he"), QStringLiteral("hebrew")},
                                                 {QStringLiteral("yi"), QStringLiteral("hebrew")},
                                                 {QStringLiteral("zh"), QStringLiteral("cjk")},
                                                 {QStringLiteral("ja"), QStringLiteral("cjk")},
                                                 {QStringLiteral("ko"), QStringLiteral("cjk")}};
    // A language not in the table, or an empty one, counts as "latin".
    return scripts.value(language, QStringLiteral("latin"));
}

QuorlFontCatalog fontCatalogOf(const QString& projectRoot)
{
    if (projectRoot.isEmpty())
        return {};
    const std::optional<Value> manifest =
        readJsonInside(projectRoot, QStringLiteral("data/fonts/fonts.json"));
    if (!manifest || !manifest->isMap())
        return {};
    QSet<QString> families;
    QHash<QString, QStringList> coverage;
    for (const auto& [key, value] : *manifest->toMap()) {
        if (!key.isString())
            continue;
        const QString family = key.toString();
        // The family is recorded before its file is looked at, so one with an unreadable file is
        // still a known family, only without coverage.
        families.insert(family);
        if (!value.isString())
            continue;
        QString path = value.toString();
        // The path is resolved against the project root, so one leading slash is dropped to make
        // it relative.
        if (path.startsWith(u'/'))
            path.remove(0, 1);
        const std::optional<QByteArray> bytes = readInside(projectRoot, path, kMaxFontFileBytes);
        if (!bytes)
            continue;
        if (std::optional<QStringList> scripts = FontCoverage::scriptsOf(*bytes))
            coverage.insert(family, std::move(*scripts));
    }
    // Scripts are not made unique here: the locales "ru" and "uk" put "cyrillic" in the list
    // twice.
    QStringList required;
    for (const QString& locale : projectLocalesOf(projectRoot))
        required.append(scriptOfLocale(locale));
    return QuorlFontCatalog(std::move(families), std::move(coverage), std::move(required));
}

QSet<QString> themeLayerLeaves(const Value& layer)
{
    QSet<QString> leaves;
    if (layer.isMap())
        collectLeaves(layer, QString(), leaves);
    return leaves;
}

QuorlThemeCatalog themeCatalogOf(const Value& theme, const QSet<QString>& projectLeaves,
                                 const QSet<QString>& kitLeaves, const QStringList& strings)
{
    if (!theme.isMap())
        return {};
    QHash<QString, ThemeToken> tokens;
    QSet<QString> groups;
    walkTheme(theme, QString(), projectLeaves, kitLeaves, tokens, groups);
    return QuorlThemeCatalog(std::move(tokens), std::move(groups), strings);
}

QuorlThemeCatalog projectThemeCatalogOf(const QString& projectRoot)
{
    // With a null base and no publisher the theme consists of the files on disk alone, under the
    // paths they use.
    return projectThemeCatalogOf(projectRoot, Value(), ThemePublisher());
}

QuorlThemeCatalog projectThemeCatalogOf(const QString& projectRoot, const Value& baseTheme,
                                        const ThemePublisher& publish)
{
    if (projectRoot.isEmpty())
        return {};
    QString projectLayerPath = QStringLiteral("data/theme/light.json");
    QString darkLayerPath = QStringLiteral("data/theme/dark.json");
    if (const std::optional<Value> manifest =
            readJsonInside(projectRoot, QStringLiteral("project.json"))) {
        if (const Value* themeField = fieldOf(*manifest, u"theme")) {
            if (const std::optional<ProjectTheme> theme = ProjectTheme::fromJson(*themeField)) {
                // The order of these two lines matters, since the second falls back to the path
                // the first has just set. With only a light file named, both paths are that file;
                // with only a dark one, both are the dark file; with neither, both are
                // "data/theme/light.json". So once the manifest's theme parses, the default dark
                // path is no longer used.
                projectLayerPath = theme->light.value_or(theme->dark.value_or(projectLayerPath));
                darkLayerPath = theme->dark.value_or(projectLayerPath);
            }
        }
    }
    // A layer that cannot be read becomes a null value, which the merge below skips and which adds
    // no leaves.
    const Value kit = readJsonInside(projectRoot, QStringLiteral("data/theme/brandkit/light.json"))
                          .value_or(Value());
    const Value own = readJsonInside(projectRoot, projectLayerPath).value_or(Value());
    // The dark layers first, so a token the dark mode alone names is known and the light values
    // are the ones shown.
    const Value kitDark =
        readJsonInside(projectRoot, QStringLiteral("data/theme/brandkit/dark.json"))
            .value_or(Value());
    // Equal paths mean there is no separate dark file, so the same document is not read and merged
    // a second time.
    const Value ownDark = darkLayerPath == projectLayerPath
                              ? Value()
                              : readJsonInside(projectRoot, darkLayerPath).value_or(Value());
    Value theme = baseTheme.isMap() ? baseTheme : Value();
    // Later layers win, and the first map starts the theme when there is no base. The kit's light
    // layer comes after the project's dark one, so a value set in both is shown as the kit has it
    // unless the project's light file sets it too.
    for (const Value& layer : {kitDark, ownDark, kit, own}) {
        if (layer.isMap())
            theme = theme.isMap() ? overlay(theme, layer) : layer;
    }
    // Calling an empty std::function throws, hence the test. Publishing comes after the merge and
    // before the walk, so the tokens carry the published paths.
    if (publish && theme.isMap())
        theme = publish(theme);

    QStringList strings;
    const QString stringsPath =
        QStringLiteral("data/strings/") + projectLocalesOf(projectRoot).first() + u".json";
    if (const std::optional<Value> table = readJsonInside(projectRoot, stringsPath)) {
        if (table->isMap()) {
            for (const auto& [key, value] : *table->toMap()) {
                // Only the top-level keys of the table are taken; a nested map counts as one key.
                if (key.isString() && !value.isHost())
                    strings.append(key.toString());
            }
        }
    }
    // themeCatalogOf would return an empty catalogue for such a theme and lose the string keys, so
    // they are passed on here.
    if (!theme.isMap())
        return QuorlThemeCatalog({}, {}, strings);
    // The leaves are taken from the separate layers because the merged theme no longer shows which
    // layer set a value. Light and dark are joined, so a token that only the dark file names still
    // gets its origin.
    QSet<QString> projectLeaves = themeLayerLeaves(own);
    projectLeaves.unite(themeLayerLeaves(ownDark));
    QSet<QString> kitLeaves = themeLayerLeaves(kit);
    kitLeaves.unite(themeLayerLeaves(kitDark));
    return themeCatalogOf(theme, projectLeaves, kitLeaves, strings);
}

} // namespace quorl
