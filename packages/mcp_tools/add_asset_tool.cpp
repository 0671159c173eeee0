/*
 * Takes one source file through a fixed chain of checks and ends with a landed file, a refusal in
 * words, or an error. The source is resolved and must exist, its name is cleaned, the cleaned name
 * helps choose the folder, and the size is checked before the bytes are read into memory. Only
 * after that is anything created on disk. A taken name leads to a replacement, to no write when
 * the bytes are equal, or to a numbered name beside it. `call` runs `land` and words the outcome,
 * throwing only for the error case.
 */
#include "mcp_tools/add_asset_tool.h"

#include "assets/asset_mime.h"
#include "assets/asset_ref.h"
#include "base/number_text.h"
#include "fs/files.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/tool_set.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorl {

namespace {

constexpr QStringView kFontKinds[] = {u".ttf", u".otf", u".woff", u".woff2"};

// The comparison is exact and the list is lower case. `land` passes a name whose extension
// `sanitise` has already lowered, so `Inter.TTF` arrives as `Inter.ttf` and is caught.
bool isFontKind(const QString& name)
{
    const QString extension = quorlAssetExtension(name);
    for (QStringView font : kFontKinds) {
        if (extension == font)
            return true;
    }
    return false;
}

// A regular file (a link to one counts) exists at the resolved path.
bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// The folder under the project the file goes to; none for anything outside data/.
std::optional<QString> destination(const std::optional<QString>& dir, const QString& name)
{
    const QString given = dir.value_or(QString()).trimmed();
    // A missing or blank folder lets the file name decide, which is why `land` settles the name
    // before it asks for the folder.
    if (given.isEmpty())
        return isQuorlRenderableImage(name) ? u"data/images"_qs : u"data/files"_qs;
    QString path = given;
    // Separators are normalised before parsing, so `data\icons\` is read as `data/icons` and
    // callers can append a slash and a name.
    path.replace(u'\\', u'/');
    while (path.endsWith(u'/'))
        path.chop(1);
    const QuorlAssetRef ref = QuorlAssetRef::parse(path);
    const QuorlProjectAsset* project = ref.as<QuorlProjectAsset>();
    if (!project)
        return std::nullopt;
    // The slash in the prefix is needed: `data/icons` passes, while `database/icons` only shares
    // the first letters and is turned down.
    if (project->path == u"data" || project->path.startsWith(u"data/"))
        return project->path;
    return std::nullopt;
}

bool sameBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Sizes are compared first, so files of different length are never read. A file that cannot be
    // opened counts as different, and `land` then picks a new name instead of reporting the bytes
    // as present.
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

// The first free "<stem>-<n><ext>" beside the taken name.
QString besideIt(const QString& root, const QString& folder, const QString& name)
{
    const QString extension = quorlAssetExtension(name);
    const QString stem = extension.isEmpty() ? name : name.chopped(extension.size());
    // Numbering starts at 2, the taken name being the first: `logo.png` gives `logo-2.png`, then
    // `logo-3.png`. Links and folders with the candidate name also block it if they exist.
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = folder + u'/' + stem + u'-' + QString::number(n) + extension;
        if (!QFileInfo::exists(root + u'/' + candidate))
            return candidate;
    }
    // Reached when every number from 2 to 999 is taken; the clock in milliseconds, times 1000,
    // serves as the number.
    return folder + u'/' + stem + u'-' +
           QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + extension;
}

QString joinedSource(const QString& root, const QString& source)
{
    // cleanPath folds `.` and `..` in the text alone and does not look at the disk. The result
    // proves nothing about containment; `containedSource` decides that.
    return QDir::isAbsolutePath(source) ? QDir::cleanPath(source)
                                        : QDir::cleanPath(root + u'/' + source);
}

// Inside the project, or inside the caller's extra folder.
std::optional<QString> containedSource(const QString& root, const std::optional<QString>& extra,
                                       const QString& source)
{
    // The project is tried first. For the extra folder the source is made absolute against the
    // project root, so a relative path never means a place relative to the extra folder; a caller
    // names files there by absolute path.
    if (Result<QString> inside = resolveInside(root, source))
        return *inside;
    if (extra) {
        if (Result<QString> inside = resolveInside(*extra, joinedSource(root, source)))
            return *inside;
    }
    return std::nullopt;
}

AssetRefused refused(QString message)
{
    return AssetRefused{std::move(message)};
}

} // namespace

std::optional<QuorlImageProbe> AssetLanded::probe() const
{
    // The name gates the probe: picture bytes stored as `notes.txt` are not examined.
    if (!isQuorlRenderableImage(path))
        return std::nullopt;
    return probeImage(bytes);
}

std::optional<QuorlImageSize> AssetLanded::size() const
{
    const std::optional<QuorlImageProbe> found = probe();
    return found ? found->size() : std::nullopt;
}

AddAssetTool::AddAssetTool(QString workspaceRoot, ContentProviderRef provider)
    : AddAssetTool(std::move(workspaceRoot), std::move(provider), Options{})
{}

AddAssetTool::AddAssetTool(QString workspaceRoot, ContentProviderRef provider, Options options)
    : m_workspaceRoot(std::move(workspaceRoot))
    , m_provider(std::move(provider))
    , m_options(std::move(options))
{}

// Refusals travel as a value inside a successful Result, so callers must look at the variant as
// well. The error side carries failures to resolve the target, read the source, create the folder
// or write the file.
Result<AssetLanding> AddAssetTool::land(const Value& args) const
{
    const ProjectFiles project(m_workspaceRoot, m_provider);
    if (!project.hasRoot())
        return AssetLanding(refused(u"There is no project folder to land the file in."_qs));
    const QString root = project.root();

    const QString source = tool_args::text(args, u"source").value_or(QString()).trimmed();
    if (source.isEmpty())
        return AssetLanding(refused(u"Give `source` — the path of the file to take."_qs));
    const QString joined = joinedSource(root, source);
    const std::optional<QString> resolvedSource =
        containedSource(root, m_options.extraSourceFolder, source);
    if (!resolvedSource)
        return AssetLanding(refused(
            u"`"_qs + joined +
            u"` is outside the project, so it is not taken. Attachments are staged inside it "
            u"(under `.quorl/attachments/`); give that path."_qs));
    if (!fileExists(*resolvedSource))
        return AssetLanding(refused(u"No file at `"_qs + joined + u"`."_qs));

    const std::optional<QString> givenName = tool_args::text(args, u"name");
    // The default name comes from the path as the caller wrote it, not from the resolved one. A
    // blank `name` counts as not given. Both routes go through `sanitise`, so no slash from the
    // caller reaches the target path.
    const QString name = sanitise(givenName && !givenName->trimmed().isEmpty()
                                      ? *givenName
                                      : QFileInfo(joined).fileName());
    if (isFontKind(name))
        return AssetLanding(refused(
            u"A font is not copied like this. Dropping `"_qs + name +
            u"` under `data/` would ship the bytes and change nothing: a typeface has to be "
            u"registered in the theme to be usable."_qs));
    const std::optional<QString> dir = tool_args::text(args, u"dir");
    const std::optional<QString> folder = destination(dir, name);
    if (!folder)
        return AssetLanding(refused(
            u"Files go under `data/`, and nowhere else: anything outside it either misses the "
            u"build or misses the published snapshot. Asked for `"_qs +
            dir.value_or(QString()) + u"`."_qs));

    // The size is taken from the file's metadata, so an oversized source is refused before it
    // fills memory. The shift by 20 turns bytes into MiB for the message: the default limit prints
    // as 256.
    if (QFileInfo(*resolvedSource).size() > m_options.maxSourceBytes)
        return AssetLanding(refused(u"`"_qs + joined + u"` is larger than "_qs +
                                    QString::number(m_options.maxSourceBytes >> 20) +
                                    u" MiB, so it is not copied into the project."_qs));
    Result<QByteArray> bytes = readFileBytes(*resolvedSource, m_options.maxSourceBytes);
    if (!bytes)
        return tl::unexpected(bytes.error());
    // The folder and the target are resolved inside the project: a data/images that is a link
    // out of it is refused here, before anything is created.
    if (!resolveInside(root, *folder))
        return AssetLanding(refused(u"`"_qs + *folder +
                                    u"` leads out of the project (through a link), so nothing "
                                    u"is written there."_qs));
    if (Result<void> made = createFolderInside(root, *folder); !made)
        return tl::unexpected(made.error());

    QString target = *folder + u'/' + name;
    // The file is resolved separately from its folder, because an entry with this name may itself
    // be a link leading elsewhere.
    Result<QString> resolvedTarget = resolveInside(root, target);
    if (!resolvedTarget)
        return tl::unexpected(resolvedTarget.error());
    const bool taken = QFileInfo::exists(*resolvedTarget);
    QString note;
    // `overwrite` is tested before the bytes are compared, so with it set even an identical file
    // is written again and noted as replaced. Without it an existing file is left untouched.
    if (!taken || tool_args::flag(args, u"overwrite") == true) {
        if (taken)
            note = u"Replaced the file that was there."_qs;
    } else if (sameBytes(*resolvedTarget, *bytes)) {
        // Nothing is written, yet this counts as landed and gives the existing path, so repeating
        // a call makes no second copy.
        return AssetLanding(AssetLanded{root, target, *bytes, u"Already in the project — same bytes."_qs});
    } else {
        target = besideIt(root, *folder, name);
        note = u"A different `"_qs + name + u"` was already there, so this one is `"_qs +
               QFileInfo(target).fileName() + u"`."_qs;
    }
    if (Result<void> written = writeFileAtomicallyInside(root, target, *bytes); !written)
        return tl::unexpected(written.error());
    return AssetLanding(AssetLanded{root, target, std::move(*bytes), note});
}

Value AddAssetTool::call(const Value& args) const
{
    Result<AssetLanding> landing = land(args);
    if (!landing)
        throw ToolError(landing.error().message.toStdString());
    // A refusal is an ordinary answer with its message, while the errors above are thrown.
    if (const auto* refusal = std::get_if<AssetRefused>(&*landing))
        return mdResult(refusal->message, true);
    const auto& landed = std::get<AssetLanded>(*landing);
    return mdResult(report(landed.path, landed.bytes, landed.note));
}

QString AddAssetTool::sanitise(const QString& given)
{
    QString name = given;
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1);
    QString kept;
    kept.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Control characters are dropped before white space is turned into dashes, so a tab
        // vanishes without a trace: `a`, tab, `b` becomes `ab`, not `a-b`.
        if (u <= 0x1F || u == 0x7F || u == u'"' || u == u'\'' || u == u'`' || u == u'/' ||
            u == u'\\')
            continue;
        kept.append(c);
    }
    QString dashed;
    bool inSpace = false;
    for (QChar c : kept) {
        if (c.isSpace()) {
            if (!inSpace)
                dashed.append(u'-');
            inSpace = true;
            continue;
        }
        inSpace = false;
        dashed.append(c);
    }
    // Removing the leading dots keeps the result from being `..` or a hidden name. A bare `.png`
    // becomes `png`, with no extension left, and a name of dots alone falls back to `file`.
    qsizetype dots = 0;
    while (dots < dashed.size() && dashed[dots] == u'.')
        ++dots;
    dashed.remove(0, dots);
    if (dashed.isEmpty())
        return u"file"_qs;
    const qsizetype dot = dashed.lastIndexOf(u'.');
    if (dot < 0)
        return dashed;
    // Only the part from the last dot is lowered: `Archive.TAR.GZ` becomes `Archive.TAR.gz`.
    return dashed.first(dot) + dashed.sliced(dot).toLower();
}

QString AddAssetTool::report(const QString& path, const QByteArray& bytes, const QString& note)
{
    const std::optional<QuorlImageProbe> probe =
        isQuorlRenderableImage(path) ? probeImage(bytes) : std::nullopt;
    const std::optional<QuorlImageSize> size = probe ? probe->size() : std::nullopt;
    QString out = mdH(u"`"_qs + path + u"`"_qs) + u'\n';
    out += u"- type: `"_qs + quorlAssetMime(path) + u"`\n"_qs;
    if (size)
        out += u"- size: "_qs + intToText(size->width) + u"×"_qs + intToText(size->height) + u'\n';
    out += u"- weight: "_qs + intToText(bytes.size()) + u" bytes\n"_qs;
    if (!note.isEmpty())
        out += u'\n' + note + u'\n';
    if (probe && !probe->format.isEmpty()) {
        const QString lower = path.toLower();
        // The probed format is compared with the end of the path, and `jpg` is accepted as the
        // other spelling of `jpeg`. PNG bytes landed as `logo.jpg` therefore get the mismatch
        // line, but are still landed.
        const bool matches = lower.endsWith(probe->format) ||
                             (probe->format == u"jpeg" && lower.endsWith(u"jpg"));
        if (!matches)
            out += u"\nThe bytes look like `"_qs + probe->format + u"`, not `"_qs +
                   quorlAssetExtension(path) + u"`.\n"_qs;
    }
    out += u'\n';
    // Without a recognised picture there is no Image markup to offer, so the report ends with the
    // served path.
    if (!probe) {
        out += u"On a `kind:website` project it is served at `/"_qs + path + u"`.\n"_qs;
        return out;
    }
    QString markup = u"Image src:\""_qs + path + u'"';
    if (size)
        markup += u" width:"_qs + intToText(size->width) + u" height:"_qs + intToText(size->height);
    out += u"Reference it BY PATH FROM THE PROJECT ROOT:\n"_qs + mdCode(markup) + u'\n';
    return out;
}

} // namespace quorl
