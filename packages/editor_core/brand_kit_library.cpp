/*
 * Keeps brand kits as folders on disk and describes a kit being edited as text lines. Reading goes
 * through list, which loads the kit folders afresh on each call; find picks one by its stored uid,
 * and view, folderOf, save and remove build on find. Saving converts the request into a
 * BrandKit::Edit with the saved... helpers and applies it to the kit just read. Creating draws a
 * uid, claims it by making the folder, then fills it. No kit is cached between calls, so
 * overlapping writes must be serialised by the caller. brandKitContextLines works on a snapshot
 * alone and touches no disk.
 */
#include "editor_core/brand_kit_library.h"

#include "assets/paths.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "editor_core/user_folders.h"
#include "fs/path_guard.h"
#include "project/brand_kit_files.h"
#include "project/manifest_file.h"
#include "project/project_generator.h"
#include "project/project_manifest.h"
#include "project/scaffold_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

using namespace value_fields;

// Enough draws that a library would have to hold most of the 2^32 uids before creating fails.
constexpr int kUidDraws = 64;

// A uid names a kit only when it could be a folder name directly inside the root.
bool isPlainKitName(const QString& uid)
{
    const std::optional<QStringList> segments = plainRelativeSegments(uid);
    return segments && segments->size() == 1;
}

// QFileInfo::exists() follows links and answers no for one whose target is gone. Such a link still
// occupies the name, so links are asked about separately.
bool anythingAtPath(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A whole number is written as an integer, as the kit's own numbers are ("16", not "16.0").
Value kitNumber(double number)
{
    // Up to this size a double holds whole numbers exactly. 16.0 becomes the integer 16 and 1.5
    // stays a double. The limit also keeps infinity, which equals its own truncation, out of the
    // integer cast; NaN fails the first comparison.
    constexpr double kExactIntegers = 9007199254740992.0; // 2^53
    if (std::trunc(number) == number && std::fabs(number) <= kExactIntegers)
        return Value(std::int64_t(number));
    return Value(number);
}

// Missing and blank families both become none, so "  " is never stored as a font name, and " Inter
// " is stored as "Inter".
std::optional<QString> trimmedFamily(const std::optional<QString>& family)
{
    if (!family)
        return std::nullopt;
    QString trimmed = family->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// ---- From a save request to the file model

std::vector<BrandColor> savedColors(const std::vector<BrandKitColorToken>& colors)
{
    std::vector<BrandColor> saved;
    saved.reserve(colors.size());
    for (const BrandKitColorToken& color : colors) {
        // The request marks a missing role with an empty text, while the file model uses an absent
        // value.
        const std::optional<QString> role =
            color.role.isEmpty() ? std::nullopt : std::optional<QString>(color.role);
        saved.push_back({color.token, role, color.light, color.dark});
    }
    return saved;
}

BrandTextStyle savedTextStyle(const BrandKitTextStyleSpec& style)
{
    BrandTextStyle saved;
    saved.fontSize = kitNumber(style.size);
    saved.fontWeight = style.weight;
    if (style.lineHeight)
        saved.lineHeight = kitNumber(*style.lineHeight);
    if (style.letterSpacing)
        saved.letterSpacing = kitNumber(*style.letterSpacing);
    saved.fontFamily = trimmedFamily(style.fontFamily);
    saved.color = style.color;
    return saved;
}

// Keyed by name: a later style of a name replaces the earlier one where that one stood.
NamedEntries<BrandTextStyle> savedTextStyles(const std::vector<BrandKitTextStyleSpec>& styles)
{
    NamedEntries<BrandTextStyle> saved;
    for (const BrandKitTextStyleSpec& style : styles) {
        // For Body, Title, Body the result is Body, Title, with Body holding the values of its
        // second appearance. A linear search keeps the order of first appearance.
        const auto same = std::find_if(saved.begin(), saved.end(), [&](const auto& entry) {
            return entry.first == style.name;
        });
        if (same != saved.end())
            same->second = savedTextStyle(style);
        else
            saved.emplace_back(style.name, savedTextStyle(style));
    }
    return saved;
}

std::optional<BrandKitTypography> savedTypography(const BrandKitSaveRequest& request,
                                                  const BrandKit& stored)
{
    BrandKitTypography typography;
    typography.fontFamily = trimmedFamily(request.fontFamily);
    typography.fontFamilyMono = trimmedFamily(request.fontFamilyMono);
    // The scale comes from the stored kit, because the request's values replace the rest; leaving
    // this out would drop the scale on each save.
    if (stored.typography)
        typography.scale = stored.typography->scale;
    typography.styles = savedTextStyles(request.textStyles);
    typography.fontAssets = request.fontAssets;
    // With nothing typographic left, the kit gets no typography at all instead of an empty record.
    if (typography.isEmpty())
        return std::nullopt;
    return typography;
}

// Spacing and radii as the kit file holds them: a number per token, or a non-empty map of
// numbers per size class; anything else would be dropped by the next read, so it is not written.
ValueMap savedSizeTokens(const std::vector<std::pair<QString, Value>>& tokens)
{
    ValueMap saved;
    for (const auto& [name, token] : tokens) {
        if (token.isNumber()) {
            saved.insert(name, token);
        } else if (const ValueMap* perClass = mapOf(token)) {
            // Entries that are not numbers are left out one by one: {sm: 8, lg: "big"} is stored
            // as {sm: 8}. If none remains, the whole token is dropped.
            auto numbers = std::make_shared<ValueMap>();
            for (const auto& [sizeClass, number] : *perClass) {
                if (number.isNumber())
                    numbers->insert(sizeClass, number);
            }
            if (!numbers->empty())
                saved.insert(name, Value(std::move(numbers)));
        }
    }
    return saved;
}

ValueMap savedNumbers(const std::vector<std::pair<QString, double>>& numbers)
{
    ValueMap saved;
    for (const auto& [name, number] : numbers)
        saved.insert(name, kitNumber(number));
    return saved;
}

NamedEntries<BrandShadowSpec>
savedShadows(const std::vector<std::pair<QString, BrandKitShadowSpec>>& shadows)
{
    NamedEntries<BrandShadowSpec> saved;
    for (const auto& [name, shadow] : shadows) {
        // A shadow without a colour is no shadow to the kit file.
        if (shadow.color.isEmpty())
            continue;
        saved.emplace_back(name, BrandShadowSpec{kitNumber(shadow.x), kitNumber(shadow.y),
                                                 kitNumber(shadow.blur), kitNumber(shadow.spread),
                                                 shadow.color});
    }
    return saved;
}

std::vector<BrandComponent> savedComponents(const std::vector<BrandKitComponentSpec>& components)
{
    std::vector<BrandComponent> saved;
    for (const BrandKitComponentSpec& component : components) {
        // The text-style macros are made from the styles on every compile; storing them would
        // turn them into authored components.
        if (component.generated || component.name.isEmpty())
            continue;
        saved.push_back({component.name, component.source});
    }
    return saved;
}

// Rebuilds the kit's editable parts from the request. The stored kit is consulted only for the
// typography scale, so a list that is empty in the request is empty in the edit too.
BrandKit::Edit editOf(const BrandKitSaveRequest& request, const BrandKit& stored)
{
    BrandKit::Edit edit;
    edit.name = request.name;
    edit.colors = savedColors(request.colors);
    edit.typography = savedTypography(request, stored);
    edit.spacing = savedSizeTokens(request.spacing);
    edit.radii = savedSizeTokens(request.radii);
    edit.shadows = savedShadows(request.shadows);
    edit.breakpoints = savedNumbers(request.breakpoints);
    edit.responsive = savedNumbers(request.responsive);
    for (const BrandKitLogoSpec& logo : request.logos)
        edit.logos.push_back({logo.name, logo.path, logo.tint});
    edit.components = savedComponents(request.components);
    for (const BrandKitIconSet& icon : request.icons)
        edit.icons.push_back({icon.slug, icon.family, icon.path, icon.styled});
    if (request.voice) {
        const BrandKitVoiceSpec& voice = *request.voice;
        edit.voice = BrandVoice{voice.tone, voice.forbidden, voice.keywords, voice.good, voice.bad};
    }
    return edit;
}

// ---- Folders

// Removes a kit folder and what it holds. A link is removed as a link, here and inside the
// folder: what it points at is not the library's to delete.
Result<void> deleteKitFolder(const QString& folder)
{
    // The link test has to come first: removeRecursively on a link to a folder would empty the
    // folder it points at, while QFile::remove takes away just the link.
    const QFileInfo info(folder);
    const bool removed =
        info.isSymLink() ? QFile::remove(folder) : QDir(folder).removeRecursively();
    // The path is looked at again after the deletion, so success means that nothing is left under
    // that name.
    if (!removed || anythingAtPath(folder))
        return fail(u"fs.write"_qs, u"cannot delete everything in "_qs + folder);
    return {};
}

bool hasKitWithUid(const std::vector<BrandKitRepository::Entry>& kits, const QString& uid)
{
    return std::any_of(kits.begin(), kits.end(),
                       [&](const BrandKitRepository::Entry& entry) { return entry.uid == uid; });
}

// ---- Context lines

// A snapshot field as text: texts as they are, numbers written out, anything else empty.
QString snapshotText(const Value& value)
{
    if (value.isString())
        return value.toString();
    if (value.isNumber())
        return valueToText(value);
    return {};
}

// Collects the maps listed under a key and skips other items; a missing key or a value that is no
// list gives no records. The pointers are borrowed, so the snapshot must outlive the result.
std::vector<const ValueMap*> snapshotRecords(const ValueMap& snapshot, QStringView key)
{
    std::vector<const ValueMap*> records;
    if (const ValueList* items = listOf(field(snapshot, key))) {
        for (const Value& item : *items) {
            if (const ValueMap* record = mapOf(item))
                records.push_back(record);
        }
    }
    return records;
}

// Two colours give, for example, "Colors (2): primary #0055ff, ink #111111". Callers pass at least
// one part.
QString countedLine(const QString& label, const QStringList& parts)
{
    return label + u" ("_qs + QString::number(parts.size()) + u"): "_qs + parts.join(u", "_qs);
}

QString colorsLine(const ValueMap& snapshot)
{
    QStringList parts;
    // Only the light value is given; a colour's dark value does not reach the line.
    for (const ValueMap* color : snapshotRecords(snapshot, u"colors"))
        parts << snapshotText(field(*color, u"token")) + u' ' +
                     snapshotText(field(*color, u"light"));
    return parts.isEmpty() ? QString() : countedLine(u"Colors"_qs, parts);
}

QString textStylesLine(const ValueMap& snapshot)
{
    QStringList parts;
    // A style reads "Title Inter 24/700", size before weight, or "Title 24/700" when it has no
    // family of its own.
    for (const ValueMap* style : snapshotRecords(snapshot, u"textStyles")) {
        QString part = snapshotText(field(*style, u"name")) + u' ';
        const QString family = snapshotText(field(*style, u"fontFamily"));
        if (!family.isEmpty())
            part += family + u' ';
        part +=
            snapshotText(field(*style, u"size")) + u'/' + snapshotText(field(*style, u"weight"));
        parts << part;
    }
    return parts.isEmpty() ? QString() : countedLine(u"Text styles"_qs, parts);
}

} // namespace

// ---- BrandKitRepository

BrandKitRepository::BrandKitRepository()
    : BrandKitRepository(Options{})
{}

// Both defaults are settled here, so the methods can use the root and call the random source
// without checking them again.
BrandKitRepository::BrandKitRepository(Options options)
    : m_root(options.root.isEmpty() ? QDir(userQuorlFolder()).filePath(u"brand_kits"_qs)
                                    : std::move(options.root))
    , m_randomBits(options.randomBits ? std::move(options.randomBits)
                                      : [] { return QRandomGenerator::system()->generate(); })
{}

Result<std::vector<BrandKitRepository::Entry>> BrandKitRepository::list() const
{
    const QFileInfo rootInfo(m_root);
    // A library that was never used has no folder yet; create makes it on first use.
    if (!rootInfo.exists())
        return std::vector<Entry>{};
    if (!rootInfo.isDir() || !rootInfo.isReadable())
        return fail(u"fs.read"_qs, u"cannot read the brand kit library "_qs + m_root);
    QStringList names =
        QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    // find returns the first match, so this order decides which kit wins when two folders store
    // the same uid. Sorting here makes that choice independent of the order in which QDir lists
    // names.
    std::sort(names.begin(), names.end());
    std::vector<Entry> kits;
    for (const QString& name : names) {
        const QString folder = QDir(m_root).filePath(name);
        // A folder whose kit does not load is passed over, so one damaged kit does not hide the
        // others. In the entry the uid is copied before the kit is moved, as braces evaluate from
        // left to right.
        if (Result<BrandKit> kit = readBrandKitFile(folder))
            kits.push_back({kit->uid, folder, std::move(*kit)});
    }
    return kits;
}

Result<std::optional<BrandKitRepository::Entry>> BrandKitRepository::find(const QString& uid) const
{
    // Rejected before the disk is read, with the same answer as for an unknown kit.
    if (!isPlainKitName(uid))
        return std::nullopt;
    TRY_ASSIGN(kits, list());
    for (Entry& entry : kits) {
        // The stored uid is compared, not the folder name, so a kit whose folder was renamed is
        // still found.
        if (entry.uid == uid)
            return std::move(entry);
    }
    return std::nullopt;
}

std::optional<BrandKitView> BrandKitRepository::view(const QString& uid) const
{
    // A failed read and an unknown uid both end as none here; a caller that has to tell them apart
    // needs list.
    const Result<std::optional<Entry>> entry = find(uid);
    if (!entry || !*entry)
        return std::nullopt;
    return brandKitViewOf((*entry)->kit, (*entry)->uid);
}

std::optional<QString> BrandKitRepository::folderOf(const QString& uid) const
{
    Result<std::optional<Entry>> entry = find(uid);
    if (!entry || !*entry)
        return std::nullopt;
    return std::move((*entry)->folder);
}

QStringList BrandKitRepository::usage(const QString& uid, const QStringList& projectPaths) const
{
    QStringList projects;
    for (const QString& path : projectPaths) {
        const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(path);
        // The checks run from the outside in: the read succeeded, a manifest exists, it refers to
        // a kit, and the uid matches. Each matching path adds an entry, so two projects with the
        // same folder name appear twice.
        if (manifest && *manifest && (*manifest)->brandKit && (*manifest)->brandKit->uid == uid)
            projects << paths::lastSegment(path);
    }
    return projects;
}

QString BrandKitRepository::drawUid() const
{
    // Padding with zeros on the left keeps the length fixed: the draw 0x2af gives "bk_000002af".
    return u"bk_"_qs + QString::number(m_randomBits(), 16).rightJustified(8, u'0');
}

Result<QString> BrandKitRepository::create(const QString& name) const
{
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(m_root))
        return fail(u"fs.write"_qs, u"cannot create the brand kit library "_qs + m_root);
    TRY_ASSIGN(kits, list());
    for (int draw = 0; draw < kUidDraws; ++draw) {
        const QString uid = drawUid();
        // Stored uids are checked as well as folder names, because a kit can carry this uid in a
        // folder named differently, which mkdir below would not notice.
        if (hasKitWithUid(kits, uid))
            continue;
        // The plan is made before the folder, so a failure here leaves nothing behind on disk.
        TRY_ASSIGN(plan, ProjectGenerator::brandKit(name, uid));
        const QString folder = QDir(m_root).filePath(uid);
        // Making the folder claims the uid: it fails when anything already has that name.
        if (!QDir(m_root).mkdir(uid)) {
            // Tells a name that is taken, which deserves another draw, from a failure such as
            // missing write permission, which another draw would not cure.
            if (anythingAtPath(folder))
                continue;
            return fail(u"fs.write"_qs, u"cannot create the folder "_qs + folder);
        }
        // The half-filled folder is cleared away. The result of that cleanup is dropped on
        // purpose, so the caller gets the write error that caused it.
        if (Result<void> written = writeScaffoldPlan(folder, plan); !written) {
            (void)deleteKitFolder(folder);
            return tl::unexpected(written.error());
        }
        return uid;
    }
    return fail(u"fs.write"_qs, u"found no free brand kit uid in "_qs + m_root);
}

Result<BrandKitRepository::Outcome>
BrandKitRepository::save(const BrandKitSaveRequest& request) const
{
    TRY_ASSIGN(entry, find(request.uid));
    if (!entry)
        return Outcome::notFound;
    // The kit was read from disk just above and serves as the base of the edit. Another write
    // between that read and this one would be overwritten. The file goes back to the folder where
    // the kit was found, whatever its name.
    TRY(writeBrandKitFile(entry->folder, entry->kit.copyWith(editOf(request, entry->kit))));
    return Outcome::done;
}

Result<BrandKitRepository::Outcome> BrandKitRepository::remove(const QString& uid) const
{
    TRY_ASSIGN(entry, find(uid));
    // Removing the same kit a second time ends here with notFound, not with an error.
    if (!entry)
        return Outcome::notFound;
    TRY(deleteKitFolder(entry->folder));
    return Outcome::done;
}

// ---- Context lines

WorkspaceContext brandKitContextLines(const Value& snapshot)
{
    // Stands in for a snapshot that is not a map, so the lookups below need no special case; the
    // result is then "Brand Kit: Untitled" without lines. It is declared first because map may
    // refer to it.
    const ValueMap noFields;
    const ValueMap* fields = mapOf(snapshot);
    const ValueMap& map = fields ? *fields : noFields;

    WorkspaceContext context;
    context.kind = u"brandkit"_qs;
    const QString name = snapshotText(field(map, u"name"));
    context.title = u"Brand Kit: "_qs + (name.isEmpty() ? u"Untitled"_qs : name);
    // Each line is added only when it has content, so a part missing from the snapshot leaves no
    // empty line. The order is fixed: colours, default font, text styles.
    if (const QString colors = colorsLine(map); !colors.isEmpty())
        context.lines << colors;
    if (const QString family = snapshotText(field(map, u"fontFamily")); !family.isEmpty())
        context.lines << u"Default font: "_qs + family;
    if (const QString styles = textStylesLine(map); !styles.isEmpty())
        context.lines << styles;
    return context;
}

} // namespace quorl
