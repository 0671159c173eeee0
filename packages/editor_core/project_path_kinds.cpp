/*
 * Sorts a project's files into kinds by their paths alone. relativeInside() makes the
 * root-relative "/" form that the other functions expect; kindOf() then asks the predicates in
 * turn and takes the first that matches.
 */
#include "editor_core/project_path_kinds.h"

#include "assets/asset_mime.h"
#include "assets/paths.h"
#include "project/manifest_file.h"

namespace quorl::project_paths {

namespace {

// The text after the last "." of the relative path, lower-cased; empty without a ".".
QString extensionOf(QStringView relative)
{
    // A dot in a folder name may be the last one: "data/v1.2/readme" gives "2/readme", which
    // equals none of the extensions compared here.
    const qsizetype dot = relative.lastIndexOf(u'.');
    return dot < 0 ? QString() : relative.sliced(dot + 1).toString().toLower();
}

bool hasHiddenSegment(QStringView relative)
{
    for (QStringView segment : relative.tokenize(u'/')) {
        // The file name is a segment too, so both ".cache/a.png" and "img/.a.png" count as hidden.
        if (segment.startsWith(u'.'))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> relativeInside(const QString& path, const QString& root)
{
    const QString relative = paths::relativeTo(path, root);
    // relativeTo gives "" for the root itself and the path unchanged outside the root.
    if (relative.isEmpty() || relative == path)
        return std::nullopt;
    return relative;
}

bool isQuorlRelative(QStringView relative)
{
    if (!relative.endsWith(u".quorl"))
        return false;
    // Just the first segment decides: "skills/a.quorl" is not a source, but "ui/skills/a.quorl"
    // is.
    const qsizetype slash = relative.indexOf(u'/');
    const QStringView first = slash < 0 ? relative : relative.first(slash);
    return first != u"analyzer" && first != u"skills" && first != u"project_templates";
}

bool isDataFileRelative(QStringView relative)
{
    // The three excluded folders are left to isAmbientRelative(), so "data/prices.json" is a data
    // file and "data/strings/en.json" is not.
    if (!relative.startsWith(u"data/") || relative.startsWith(u"data/strings/") ||
        relative.startsWith(u"data/theme/") || relative.startsWith(u"data/fonts/"))
        return false;
    const QString extension = extensionOf(relative);
    return extension == u"json" || extension == u"jsonl" || extension == u"csv";
}

bool isAmbientRelative(QStringView relative)
{
    // The whole relative path is compared, so these names count directly in the root:
    // "sub/brandkit.json" is not ambient.
    if (relative == kProjectManifestFileName || relative == u"brandkit.json")
        return true;
    const QString extension = extensionOf(relative);
    if (relative.startsWith(u"data/strings/"))
        return extension == u"arb" || extension == u"json";
    if (relative.startsWith(u"data/theme/"))
        return extension == u"json";
    if (relative.startsWith(u"data/fonts/"))
        return extension == u"ttf" || extension == u"otf" || extension == u"woff" ||
               extension == u"woff2";
    return false;
}

bool isAssetRelative(QStringView relative)
{
    if (hasHiddenSegment(relative))
        return false;
    return isQuorlRenderableImage(relative) || isQuorlAudio(relative) || isQuorlVideo(relative);
}

Kind kindOf(QStringView relative)
{
    if (isQuorlRelative(relative))
        return Kind::Source;
    if (isDataFileRelative(relative))
        return Kind::DataFile;
    if (isAmbientRelative(relative))
        return Kind::Ambient;
    if (isAssetRelative(relative))
        return Kind::Asset;
    return Kind::Other;
}

} // namespace quorl::project_paths
