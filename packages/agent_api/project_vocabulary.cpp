/*
 * Collects names from a project's JSON catalogues and turns them into a prompt section. The loader
 * walks the theme folder and then the strings folder through one shared reader, which hands each
 * decoded object to a callback that picks out the names. The collected lists are sorted and
 * stripped of duplicates before they are returned, and the renderer works from that result alone,
 * without touching the disk.
 */
#include "agent_api/project_vocabulary.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

namespace {

// A theme or string catalogue is a small file; a larger one is skipped like an unreadable one.
constexpr qint64 kMaxCatalogueBytes = 4 << 20;
// The files of one folder read at most.
constexpr int kMaxCatalogueFiles = 1000;
constexpr int kListedNames = 80;

// Sorting comes first because std::unique only drops equal neighbours.
QStringList sortedUnique(QStringList names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The decoded top-level objects of the folder's files with this suffix, in path order, each read
// only when it resolves inside the folder.
template <class Visit>
void forEachCatalogue(const QString& projectFolder, const QString& folder, const QString& suffix,
                      Visit visit)
{
    const QString path = projectFolder + u"/data/"_qs + folder;
    if (!QFileInfo(path).isDir())
        return;
    const Result<QString> inside = resolveInside(projectFolder, u"data/"_qs + folder);
    if (!inside)
        return;
    QStringList files;
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files, QDir::Name)) {
        if (entry.fileName().endsWith(suffix))
            files << entry.filePath();
        // Only files with the right suffix count towards the limit, so other files in the folder
        // do not use it up.
        if (files.size() >= kMaxCatalogueFiles)
            break;
    }
    // Sorted again by plain string comparison, so that the visiting order follows the paths alone.
    std::sort(files.begin(), files.end());
    for (const QString& file : files) {
        // The folder itself was checked above, but an entry in it may still lead elsewhere, so
        // each file is resolved and compared with the resolved folder.
        const Result<QString> resolved = resolvePath(file);
        if (!resolved || !isAtOrBelow(*resolved, *inside))
            continue;
        const Result<QByteArray> bytes = readFileBytes(*resolved, kMaxCatalogueBytes);
        if (!bytes)
            continue;
        const Result<Value> decoded = decodeJsonUtf8(*bytes);
        if (decoded && decoded->isMap())
            visit(*decoded->toMap());
    }
}

// Keeps the prompt short: 100 names give the first 80 and then the total of 100. The 43 built-in
// tokens alone are listed in full.
QString nameList(const QStringList& names)
{
    if (names.size() <= kListedNames)
        return names.join(u", "_qs);
    return names.mid(0, kListedNames).join(u", "_qs) + u", … ("_qs +
           QString::number(names.size()) + u" total — `quorl_tokens` lists them all)"_qs;
}

} // namespace

// Built once, on the first call, and shared by reference; the loader copies the list before adding
// a project's own tokens.
const QStringList& builtInThemeTokens()
{
    static const QStringList tokens = {
        u"accent"_qs,           u"accentPressed"_qs,      u"accentSoft"_qs,
        u"backgroundActive"_qs, u"backgroundElevated"_qs, u"backgroundHover"_qs,
        u"backgroundPage"_qs,   u"backgroundSurface"_qs,  u"border"_qs,
        u"borderFocus"_qs,      u"borderSoft"_qs,         u"error"_qs,
        u"errorPressed"_qs,     u"errorSoft"_qs,          u"gradPrimaryFrom"_qs,
        u"gradPrimaryTo"_qs,    u"heroBorder"_qs,         u"heroCard"_qs,
        u"heroMuted"_qs,        u"icon"_qs,               u"iconMuted"_qs,
        u"onAccent"_qs,         u"onPrimary"_qs,          u"primary"_qs,
        u"primaryPressed"_qs,   u"primarySoft"_qs,        u"primaryUnfocused"_qs,
        u"proBackground"_qs,    u"proBorder"_qs,          u"proText"_qs,
        u"scrim"_qs,            u"shadowFocus"_qs,        u"shadowLift"_qs,
        u"shadowPop"_qs,        u"success"_qs,            u"successSoft"_qs,
        u"textFaint"_qs,        u"textMuted"_qs,          u"textPrimary"_qs,
        u"textSecondary"_qs,    u"warning"_qs,            u"warningPressed"_qs,
        u"warningSoft"_qs};
    return tokens;
}

// Without a project the vocabulary is empty, but a project without theme files still gets the
// built-in tokens. A theme is flattened by one level: {"name": "Dark", "colors": {"brand":
// "#123456"}} adds "name" and "brand".
ProjectVocabulary defaultVocabularyLoader(const std::optional<QString>& projectFolder)
{
    if (!projectFolder || projectFolder->isEmpty())
        return {};
    QStringList tokens = builtInThemeTokens();
    forEachCatalogue(*projectFolder, u"theme"_qs, u".json"_qs, [&](const ValueMap& theme) {
        for (const auto& [key, value] : theme) {
            if (!key.isString())
                continue;
            if (key.toString() == u"colors" && value.isMap()) {
                for (const auto& [color, unused] : *value.toMap()) {
                    if (color.isString())
                        tokens << color.toString();
                }
            }
            // Maps and lists are groups, not tokens, which also keeps the "colors" map itself out
            // of the list.
            if (!value.isMap() && !value.isList())
                tokens << key.toString();
        }
    });
    QStringList keys;
    forEachCatalogue(*projectFolder, u"strings"_qs, u".arb"_qs, [&](const ValueMap& strings) {
        for (const auto& [key, unused] : strings) {
            // In an ARB file the keys that start with "@" hold metadata about the file or a
            // string, not text to show.
            if (key.isString() && !key.toString().startsWith(u'@'))
                keys << key.toString();
        }
    });
    return {sortedUnique(tokens), sortedUnique(keys)};
}

// Each part appears only when it has names, which is also what makes taking the first one as the
// example valid. The empty strings become blank lines between the Markdown items.
QString renderVocabulary(const ProjectVocabulary& vocabulary)
{
    if (vocabulary.isEmpty())
        return {};
    QStringList lines;
    lines << u"This project makes these available in EVERY `.quorl` file, with no import and no "
             u"declaration:"_qs;
    if (!vocabulary.themeTokens.isEmpty())
        lines << QString()
              << u"- `$theme.<token>` (e.g. `$theme."_qs + vocabulary.themeTokens.first() +
                     u"`) — "_qs + nameList(vocabulary.themeTokens);
    if (!vocabulary.stringKeys.isEmpty())
        lines << QString()
              << u"- `$strings.<key>` (e.g. `$strings."_qs + vocabulary.stringKeys.first() +
                     u"`) — "_qs + nameList(vocabulary.stringKeys);
    lines << QString()
          << u"Use these names as written; do not invent a token or a key that is not listed. For "
             u"a token's"_qs
          << u"actual value call `quorl_tokens` when it is available."_qs;
    return lines.join(u'\n');
}

} // namespace quorl
