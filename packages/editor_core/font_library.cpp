/*
 * Keeps a catalogue of fonts from two sources: a fixed table of shipped faces, and imported files
 * listed in an index inside the library folder. An import is parsed first, which both checks the
 * file and reads its family, scripts, variability and category. Parsed facts of shipped files are
 * cached, while the index is read again at each lookup. Slugs tie it together: shipped ones are
 * reserved, each import gets a free one, and previews and copies into a brand kit start from a
 * slug. An import saves the font before the index that names it.
 */
#include "editor_core/font_library.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "common/transliteration.h"
#include "editor_core/user_folders.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <array>
#include <cstdint>
#include <cstring>

namespace quorl {

using namespace value_fields;

namespace {

// More than any font the library is meant for; a bigger file is refused unread.
constexpr qint64 kMaxFontBytes = FontLibraryService::kMaxImportBytes;
// 4 MiB, or 4,194,304 bytes. importedFonts() treats an index it cannot read as an empty one.
constexpr qint64 kMaxIndexBytes = qint64(4) << 20;
// Applied before uniqueSlug() adds a number, so a finished slug can be slightly longer.
constexpr qsizetype kMaxSlugLength = 48;

const QString kIndexFile = QStringLiteral("index.json");
const QString kKitFontsFolder = QStringLiteral("fonts");

// ---- Reading a font file

// Big-endian reads that answer none past the end. Offsets are 64-bit so that no sum of a 32-bit
// offset and a length from the file wraps.
class FontReader {
public:
    // Keeps a pointer into the caller's bytes without copying them, so those bytes must outlive
    // the reader.
    explicit FontReader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.data()))
        , m_length(std::uint64_t(bytes.size()))
    {}

    // The size is compared with what remains after the offset, and the first test keeps that
    // subtraction from wrapping. In a file of 100 bytes, 4 bytes at 96 fit, but at 97 only 3
    // remain.
    bool fits(std::uint64_t at, std::uint64_t size) const
    {
        return at <= m_length && size <= m_length - at;
    }
    std::optional<std::uint32_t> u8(std::uint64_t at) const
    {
        if (!fits(at, 1))
            return std::nullopt;
        return m_data[at];
    }
    std::optional<std::uint32_t> u16(std::uint64_t at) const
    {
        if (!fits(at, 2))
            return std::nullopt;
        return std::uint32_t(m_data[at]) << 8 | m_data[at + 1];
    }
    // Each byte is widened to unsigned before its shift; it would otherwise be promoted to a
    // signed int, and a high first byte would reach the sign bit.
    std::optional<std::uint32_t> u32(std::uint64_t at) const
    {
        if (!fits(at, 4))
            return std::nullopt;
        return std::uint32_t(m_data[at]) << 24 | std::uint32_t(m_data[at + 1]) << 16 |
               std::uint32_t(m_data[at + 2]) << 8 | m_data[at + 3];
    }
    // The array type takes exactly four characters and the terminator, so a tag of another length
    // does not compile. The terminator is not compared.
    bool tagIs(std::uint64_t at, const char (&tag)[5]) const
    {
        return fits(at, 4) && std::memcmp(m_data + at, tag, 4) == 0;
    }

private:
    const unsigned char* m_data;
    std::uint64_t m_length;
};

struct FontTable {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// The font's tables by tag; none when the header or a table record lies outside the file.
std::optional<std::map<QByteArray, FontTable>> readTableDirectory(const FontReader& font)
{
    const std::optional<std::uint32_t> version = font.u32(0);
    // A file with any other start is refused, including a font collection, which begins with
    // "ttcf".
    if (!version || (*version != 0x00010000 && !font.tagIs(0, "OTTO") && !font.tagIs(0, "true")))
        return std::nullopt;
    const std::optional<std::uint32_t> count = font.u16(4);
    if (!count || *count == 0)
        return std::nullopt;
    std::map<QByteArray, FontTable> tables;
    for (std::uint64_t i = 0; i < *count; ++i) {
        // The header takes 12 bytes and each record 16: tag, checksum, offset and length. Record 2
        // thus starts at byte 44, with its offset at 52 and its length at 56.
        const std::uint64_t record = 12 + 16 * i;
        const std::optional<std::uint32_t> offset = font.u32(record + 8);
        const std::optional<std::uint32_t> length = font.u32(record + 12);
        if (!offset || !length || !font.fits(*offset, *length))
            return std::nullopt;
        QByteArray tag(4, '\0');
        // The tag bytes can be dereferenced unchecked because the length, which ends the same
        // record, was read above.
        for (int c = 0; c < 4; ++c)
            tag[c] = char(*font.u8(record + c));
        // Each stored table lies wholly inside the file, which later reads rely on. If a tag
        // occurs twice, the last record wins.
        tables[tag] = FontTable{*offset, *length};
    }
    return tables;
}

// One kind of outline is enough. The glyf table needs loca to find its glyphs, while either CFF
// table stands alone, so a font with bitmaps only is refused. Tags are four bytes long, hence the
// space in "CFF ".
bool hasEveryRequiredTable(const std::map<QByteArray, FontTable>& tables)
{
    for (const char* tag : {"head", "cmap", "name", "maxp", "hhea", "hmtx"}) {
        if (!tables.contains(QByteArray(tag)))
            return false;
    }
    const bool trueTypeOutlines = tables.contains("glyf") && tables.contains("loca");
    const bool cffOutlines = tables.contains("CFF ") || tables.contains("CFF2");
    return trueTypeOutlines || cffOutlines;
}

// The full head table is 54 bytes long, and the standard puts a fixed number at byte 12. A failed
// read compares unequal to it.
bool headIsSound(const FontReader& font, const FontTable& head)
{
    constexpr std::uint32_t kMagic = 0x5F0F3CF5;
    return head.length >= 54 && font.u32(head.offset + 12) == kMagic;
}

// The text of one name record: UTF-16 for the Unicode and Windows platforms, single bytes (taken
// as Latin-1, which matches Mac Roman for the ASCII that family names use) for Macintosh.
QString nameText(const FontReader& font, std::uint64_t at, std::uint32_t length,
                 std::uint32_t platform)
{
    QString text;
    // The caller must have checked that the whole text lies inside the file, as the reads here are
    // dereferenced directly.
    if (platform == 1) {
        for (std::uint32_t i = 0; i < length; ++i)
            text += QChar(char16_t(*font.u8(at + i)));
        return text;
    }
    // An odd last byte is left out: a length of 5 reads the units at 0 and 2. Surrogate pairs need
    // no joining, since QString holds UTF-16 too.
    for (std::uint32_t i = 0; i + 1 < length; i += 2)
        text += QChar(char16_t(*font.u16(at + i)));
    return text;
}

// The typographic family (name 16) before the family (name 1); within each, English on Windows
// first, then any Windows, Unicode and Macintosh record.
QString familyName(const FontReader& font, const FontTable& name)
{
    const std::optional<std::uint32_t> count = font.u16(name.offset + 2);
    const std::optional<std::uint32_t> stringOffset = font.u16(name.offset + 4);
    if (!count || !stringOffset)
        return {};
    int bestRank = 0;
    QString best;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const std::uint64_t record = name.offset + 6 + 12 * i;
        // A record must end inside the name table, not merely inside the file, or bytes of another
        // table would be read as names. Later records lie further on, so the scan stops.
        if (!font.fits(record, 12) || record + 12 > name.offset + name.length)
            break;
        const std::uint32_t platform = *font.u16(record);
        const std::uint32_t encoding = *font.u16(record + 2);
        const std::uint32_t language = *font.u16(record + 4);
        const std::uint32_t nameId = *font.u16(record + 6);
        const std::uint32_t length = *font.u16(record + 8);
        const std::uint64_t at = name.offset + *stringOffset + *font.u16(record + 10);
        // A text outside the file costs only its own record; the scan goes on. This check is also
        // what nameText() depends on.
        if ((nameId != 16 && nameId != 1) || !font.fits(at, length))
            continue;
        int platformRank = 0;
        // Encodings 1 and 10 are the Unicode ones on Windows, and 0x0409 is US English. A Windows
        // symbol encoding keeps rank 0 and is skipped.
        if (platform == 3 && (encoding == 1 || encoding == 10))
            platformRank = language == 0x0409 ? 4 : 3;
        else if (platform == 0)
            platformRank = 2;
        else if (platform == 1 && encoding == 0)
            platformRank = 1;
        if (platformRank == 0)
            continue;
        // The 10 lifts any name 16 over any name 1: a Macintosh typographic family scores 11, an
        // English Windows family only 4. Among equal ranks the first record stays.
        const int rank = (nameId == 16 ? 10 : 0) + platformRank;
        if (rank <= bestRank)
            continue;
        const QString text = nameText(font, at, length, platform).trimmed();
        // The rank rises only with a text that is not blank, so an empty typographic family does
        // not hide a usable plain one.
        if (!text.isEmpty()) {
            bestRank = rank;
            best = text;
        }
    }
    return best;
}

// One character map subtable: format 4 (the Basic Multilingual Plane) or format 12 (all
// planes).
struct CharacterMap {
    std::uint64_t offset = 0;
    std::uint32_t format = 0;
};

std::optional<CharacterMap> unicodeCharacterMap(const FontReader& font, const FontTable& cmap)
{
    const std::optional<std::uint32_t> count = font.u16(cmap.offset + 2);
    if (!count)
        return std::nullopt;
    std::optional<CharacterMap> best;
    for (std::uint64_t i = 0; i < *count; ++i) {
        // The subtable records follow a 4-byte header and take 8 bytes each. Their offsets count
        // from the start of the cmap table, not of the file.
        const std::uint64_t record = cmap.offset + 4 + 8 * i;
        const std::optional<std::uint32_t> platform = font.u16(record);
        const std::optional<std::uint32_t> encoding = font.u16(record + 2);
        const std::optional<std::uint32_t> offset = font.u32(record + 4);
        if (!platform || !encoding || !offset)
            break;
        const bool unicode =
            *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
        const std::uint64_t at = cmap.offset + *offset;
        const std::optional<std::uint32_t> format = font.u16(at);
        if (!unicode || !format || (*format != 4 && *format != 12))
            continue;
        // Format 12 replaces format 4 and is not replaced by it, as it also reaches codes above
        // U+FFFF. Within one format the first subtable stays.
        if (!best || (*format == 12 && best->format == 4))
            best = CharacterMap{at, *format};
    }
    return best;
}

bool format4Maps(const FontReader& font, std::uint64_t at, char32_t code)
{
    const std::optional<std::uint32_t> segCountX2 = font.u16(at + 6);
    if (!segCountX2 || code > 0xFFFF)
        return false;
    // Four parallel arrays of segCountX2 bytes follow the 14-byte header, with two bytes of
    // padding after the first. With 3 segments segCountX2 is 6, so the end codes start at 14, the
    // start codes at 22, the deltas at 28 and the range offsets at 34.
    const std::uint64_t ends = at + 14;
    const std::uint64_t starts = ends + *segCountX2 + 2;
    const std::uint64_t deltas = starts + *segCountX2;
    const std::uint64_t rangeOffsets = deltas + *segCountX2;
    for (std::uint64_t segment = 0; segment < *segCountX2 / 2; ++segment) {
        const std::optional<std::uint32_t> end = font.u16(ends + 2 * segment);
        const std::optional<std::uint32_t> start = font.u16(starts + 2 * segment);
        const std::optional<std::uint32_t> delta = font.u16(deltas + 2 * segment);
        const std::optional<std::uint32_t> rangeOffset = font.u16(rangeOffsets + 2 * segment);
        if (!end || !start || !delta || !rangeOffset)
            return false;
        // Segments are sorted by end code, so the first that ends at or after the code is the only
        // one that can hold it. If that one starts later, the code falls into a gap.
        if (code > *end)
            continue;
        if (code < *start)
            return false;
        // The sum wraps at 65536: code 0x41 with delta 0xFFC2 gives 0x10003, which is glyph 3.
        // Glyph 0 stands for a missing character.
        if (*rangeOffset == 0)
            return ((code + *delta) & 0xFFFF) != 0;
        // The range offset counts from its own place in the array, so that place is added back. A
        // stored 0 already means missing and is tested before the delta, which could turn it into
        // another glyph.
        const std::optional<std::uint32_t> glyph =
            font.u16(rangeOffsets + 2 * segment + *rangeOffset + 2 * (code - *start));
        return glyph && *glyph != 0 && ((*glyph + *delta) & 0xFFFF) != 0;
    }
    return false;
}

// The groups are sorted by code, so a binary search finds the one that holds it.
bool format12Maps(const FontReader& font, std::uint64_t at, char32_t code)
{
    // The groups start at byte 16 and take 12 bytes each. Checking them all at once here lets the
    // search dereference its reads without further tests.
    const std::optional<std::uint32_t> groups = font.u32(at + 12);
    if (!groups || !font.fits(at + 16, std::uint64_t(*groups) * 12))
        return false;
    std::uint64_t low = 0;
    std::uint64_t high = *groups;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        // The glyph is the group's first glyph plus the distance from its start: a group from 0x41
        // with glyph 36 maps 0x43 to glyph 38. As in format 4, glyph 0 counts as unmapped.
        const std::uint64_t group = at + 16 + 12 * middle;
        const std::uint32_t start = *font.u32(group);
        const std::uint32_t end = *font.u32(group + 4);
        if (code < start)
            high = middle;
        else if (code > end)
            low = middle + 1;
        else
            return *font.u32(group + 8) + (code - start) != 0;
    }
    return false;
}

bool mapsCode(const FontReader& font, const CharacterMap& map, char32_t code)
{
    return map.format == 4 ? format4Maps(font, map.offset, code)
                           : format12Maps(font, map.offset, code);
}

// Both ends are included. A range whose first code lies after its last makes the loop in
// subsetsOf() run no steps, so it asks for no letters.
struct CodeRange {
    char32_t first;
    char32_t last;
};

// A range that holds nothing, for scripts with fewer ranges.
constexpr CodeRange kNoCodes{1, 0};

struct Script {
    const char* subset;
    // The letters of its basic alphabet.
    std::array<CodeRange, 3> letters;
};

// Greek skips U+03A2, which is no letter (final sigma has no capital).
constexpr std::array<Script, 3> kScripts = {{
    {"latin", {{{U'A', U'Z'}, {U'a', U'z'}, kNoCodes}}},
    {"cyrillic", {{{0x0410, 0x044F}, kNoCodes, kNoCodes}}},
    {"greek", {{{0x0391, 0x03A1}, {0x03A3, 0x03A9}, {0x03B1, 0x03C9}}}},
}};

QStringList subsetsOf(const FontReader& font, const CharacterMap& map)
{
    QStringList subsets;
    for (const Script& script : kScripts) {
        // A script counts only when each listed letter has a glyph, and the first missing one ends
        // its checks. Latin takes 52 lookups. Cyrillic takes 64, which leave out U+0451, so a font
        // without that letter still passes.
        bool all = true;
        for (const CodeRange& range : script.letters) {
            for (char32_t code = range.first; all && code <= range.last; ++code)
                all = mapsCode(font, map, code);
        }
        if (all)
            subsets << QString::fromLatin1(script.subset);
    }
    return subsets;
}

// What the font says of its design: fixed pitch (post) first, then the IBM family class of its
// OS/2 table.
QString categoryOf(const FontReader& font, const std::map<QByteArray, FontTable>& tables)
{
    // The fixed-pitch flag is the four bytes at 12, so the table must reach byte 16. A
    // proportional font goes on to the OS/2 table.
    if (const auto post = tables.find("post"); post != tables.end() && post->second.length >= 16) {
        if (font.u32(post->second.offset + 12).value_or(0) != 0)
            return QStringLiteral("monospace");
    }
    const auto os2 = tables.find("OS/2");
    if (os2 == tables.end() || os2->second.length < 32)
        return {};
    // The class is the high byte of the two at 30: 0x0802 gives 8, a sans-serif. A class not
    // listed, such as 0 for unclassified, leaves the category empty.
    switch (font.u16(os2->second.offset + 30).value_or(0) >> 8) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
        return QStringLiteral("serif");
    case 8:
        return QStringLiteral("sans-serif");
    case 9:
        return QStringLiteral("display");
    case 10:
        return QStringLiteral("handwriting");
    default:
        return {};
    }
}

// ---- The shipped fonts

struct ShippedFont {
    const char16_t* slug;
    const char16_t* family;
    const char16_t* category;
    // The file of the family's regular face, the one a kit takes.
    const char16_t* fileName;
};

// The families are those the toolkit registers the files under.
constexpr std::array<ShippedFont, 4> kShippedFonts = {{
    {u"inter", u"Inter", u"sans-serif", u"Inter-Regular.otf"},
    {u"dejavu-sans", u"DejaVu Sans", u"sans-serif", u"DejaVuSans.ttf"},
    {u"dejavu-serif", u"DejaVu Serif", u"serif", u"DejaVuSerif.ttf"},
    {u"dejavu-sans-mono", u"DejaVu Sans Mono", u"monospace", u"DejaVuSansMono.ttf"},
}};

// Also used to tell shipped slugs from imported ones: fileOf() asks it first, and importedFonts()
// drops rows that claim a shipped slug. The pointer leads into a constant table and stays valid.
const ShippedFont* shippedFont(const QString& slug)
{
    for (const ShippedFont& font : kShippedFonts) {
        if (slug == QStringView(font.slug))
            return &font;
    }
    return nullptr;
}

// ---- The import index

Value indexRow(const AiFontEntry& entry, const QString& fileName)
{
    // The cached and local flags are not stored, because importedFonts() sets them itself when it
    // reads the row back. The keys here must stay the same as those it looks up.
    ValueList subsets;
    for (const QString& subset : entry.subsets)
        subsets.push_back(Value(subset));
    Value row = Value::map();
    row.toMap()->insert(Value(u"slug"_qs), Value(entry.slug));
    row.toMap()->insert(Value(u"family"_qs), Value(entry.family));
    row.toMap()->insert(Value(u"file"_qs), Value(fileName));
    row.toMap()->insert(Value(u"category"_qs), Value(entry.sub));
    row.toMap()->insert(Value(u"subsets"_qs), Value::list(std::move(subsets)));
    row.toMap()->insert(Value(u"variable"_qs), Value(entry.variable));
    return row;
}

// A file name the index may name: one plain segment, so that it stays in the library folder.
bool isPlainFileName(const QString& name)
{
    const std::optional<QStringList> segments = plainRelativeSegments(name);
    return segments && segments->size() == 1;
}

// A name that leaves no slug becomes "font". Numbering starts at 2: with "lato" and "lato-2"
// taken, "lato" becomes "lato-3".
QString uniqueSlug(const QString& wanted, const QSet<QString>& taken)
{
    const QString base = wanted.isEmpty() ? QStringLiteral("font") : wanted;
    QString slug = base;
    for (int n = 2; taken.contains(slug); ++n)
        slug = base + u'-' + QString::number(n);
    return slug;
}

} // namespace

Result<FontFileFacts> readFontFileFacts(QByteArrayView bytes)
{
    const FontReader font(bytes);
    const auto notFont = [] {
        return fail(QStringLiteral("font_library.not_font"),
                    QStringLiteral("The file is not a TrueType or OpenType font"));
    };
    const std::optional<std::map<QByteArray, FontTable>> tables = readTableDirectory(font);
    if (!tables || !hasEveryRequiredTable(*tables) || !headIsSound(font, tables->at("head")))
        return notFont();
    // From here on nothing is refused. A font without a readable family or Unicode character map
    // still succeeds with those facts empty, and importFontBytes() supplies a family in their
    // place.
    FontFileFacts facts;
    facts.family = familyName(font, tables->at("name"));
    if (const std::optional<CharacterMap> map = unicodeCharacterMap(font, tables->at("cmap")))
        facts.subsets = subsetsOf(font, *map);
    // The fvar table holds the variation axes, so its presence marks a variable font.
    facts.variable = tables->contains("fvar");
    facts.category = categoryOf(font, *tables);
    return facts;
}

std::optional<QString> shippedFontFile(const QStringList& shippedFiles, const QString& fileName)
{
    for (const QString& file : shippedFiles) {
        if (QFileInfo(file).fileName() == fileName && QFileInfo(file).isFile())
            return file;
    }
    // No listed path names an existing file of that name, so the folders of the listed files are
    // searched for it. Each folder is tried once, in list order.
    QStringList folders;
    for (const QString& file : shippedFiles) {
        const QString folder = QFileInfo(file).absolutePath();
        if (folders.contains(folder))
            continue;
        folders << folder;
        const QString candidate = QDir(folder).filePath(fileName);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

Result<QString> copyIntoKit(const QString& kitFolder, const QString& subfolder,
                            const QString& sourcePath)
{
    if (kitFolder.isEmpty() || !QFileInfo(kitFolder).isDir()) {
        return fail(QStringLiteral("font_library.no_kit"),
                    u"The brand kit folder does not exist: " + kitFolder);
    }
    TRY_ASSIGN(bytes, readFileBytes(sourcePath, kMaxFontBytes));
    // The copy keeps the source's file name, so copying the same font again leads to the same
    // path. The result is relative to the kit folder and uses a forward slash.
    const QString relPath = subfolder + u'/' + QFileInfo(sourcePath).fileName();
    TRY(writeFileAtomicallyInside(kitFolder, relPath, bytes));
    return relPath;
}

// The folder is worked out from m_options because the parameter has already been moved from.
// Members are initialised in the order of their declaration, so m_options must be declared before
// m_libraryFolder.
FontLibraryService::FontLibraryService(Options options)
    : m_options(std::move(options))
    , m_libraryFolder(m_options.libraryFolder.isEmpty()
                          ? QDir(userQuorlFolder()).filePath(QStringLiteral("fonts"))
                          : m_options.libraryFolder)
{}

// Shipped fonts come first, then imports in index order. The entries can be moved out because
// importedFonts() returns a fresh list that lives until the loop ends.
std::vector<AiFontEntry> FontLibraryService::catalog() const
{
    std::vector<AiFontEntry> entries = shippedEntries();
    for (ImportedFont& font : importedFonts())
        entries.push_back(std::move(font.entry));
    return entries;
}

// Builds the whole catalogue, reading the index from disk, so a caller with many slugs does better
// to call catalog() once.
std::optional<AiFontEntry> FontLibraryService::entry(const QString& slug) const
{
    for (AiFontEntry& entry : catalog()) {
        if (entry.slug == slug)
            return std::move(entry);
    }
    return std::nullopt;
}

std::optional<QString> FontLibraryService::fileOf(const QString& slug) const
{
    // A shipped slug is settled here: if its file is absent the answer is none, and the imports
    // are not searched.
    if (const ShippedFont* font = shippedFont(slug))
        return shippedFontFile(m_options.shippedFiles, QString::fromUtf16(font->fileName));
    for (const ImportedFont& font : importedFonts()) {
        if (font.entry.slug != slug)
            continue;
        const QString path = QDir(m_libraryFolder).filePath(font.fileName);
        if (!QFileInfo(path).isFile())
            return std::nullopt;
        return path;
    }
    return std::nullopt;
}

bool FontLibraryService::ensurePreview(const QString& slug, const QString& family) const
{
    const std::optional<QString> file = fileOf(slug);
    // The tests run left to right, so the callback is called only when a file was found and a
    // callback is set.
    return file && m_options.registerForDisplay && m_options.registerForDisplay(*file, family);
}

Result<KitLibraryFile> FontLibraryService::vendorInto(const QString& kitFolder,
                                                      const QString& slug) const
{
    // The two failures differ. A shipped font without its file is not in the catalogue and is
    // reported as unknown, while an import whose file has gone is still listed and is reported as
    // missing its file.
    const std::optional<AiFontEntry> found = entry(slug);
    if (!found)
        return fail(QStringLiteral("font_library.unknown"), u"No font in the library is " + slug);
    const std::optional<QString> file = fileOf(slug);
    if (!file) {
        return fail(QStringLiteral("font_library.missing_file"),
                    u"The file of the font " + found->family + u" is missing");
    }
    TRY_ASSIGN(relPath, copyIntoKit(kitFolder, kKitFontsFolder, *file));
    // The result is dropped on purpose: the kit already has its copy, and a failed registration
    // does not undo it.
    if (m_options.registerForDisplay)
        (void)m_options.registerForDisplay(*file, found->family);
    return KitLibraryFile{.family = found->family, .relPath = relPath};
}

Result<AiFontEntry> FontLibraryService::importFont(const QString& path)
{
    TRY_ASSIGN(bytes, readFileBytes(path, kMaxImportBytes));
    return importFontBytes(bytes, QFileInfo(path).fileName());
}

Result<AiFontEntry> FontLibraryService::importFontBytes(const QByteArray& bytes,
                                                        const QString& fileName)
{
    const QFileInfo source(fileName);
    // Covers callers that pass bytes directly; importFont() already limits its read to the same
    // size.
    if (bytes.size() > kMaxImportBytes) {
        return fail(QStringLiteral("font_library.too_large"),
                    u"The font file is larger than 64 MB: " + source.fileName());
    }
    // Parsed before anything is written, so a refused file leaves the library folder untouched.
    Result<FontFileFacts> facts = readFontFileFacts(bytes);
    if (!facts) {
        return fail(QStringLiteral("font_library.not_font"),
                    u"The file is not a TrueType or OpenType font: " + source.fileName());
    }
    // This list serves twice: its slugs are taken, and with the new font added it becomes the
    // whole new index. Rows that importedFonts() skips are therefore not carried over.
    std::vector<ImportedFont> imported = importedFonts();
    QSet<QString> taken;
    for (const ShippedFont& font : kShippedFonts)
        taken.insert(QString::fromUtf16(font.slug));
    for (const ImportedFont& font : imported)
        taken.insert(font.entry.slug);
    // Only the last suffix is removed before the slug is made, so "Lato.Bold.ttf" starts from
    // "Lato.Bold". The name is cut first and made unique after, as cutting later could bring back
    // a slug already taken.
    const QString slug =
        uniqueSlug(cutSlug(transliterateToSlug(source.completeBaseName()), kMaxSlugLength), taken);
    // The library's copy is named by the slug, so two imports of files of one name never meet.
    const QString suffix = source.suffix().toLower();
    const QString libraryName = suffix.isEmpty() ? slug : slug + u'.' + suffix;

    // The family falls back to the file's base name, since importedFonts() skips a row without
    // one. The cached flag holds because the entry is returned only after the file has been
    // written.
    AiFontEntry entry{.slug = slug,
                      .family = facts->family.isEmpty() ? source.completeBaseName() : facts->family,
                      .sub = facts->category,
                      .subsets = facts->subsets,
                      .variable = facts->variable,
                      .cached = true,
                      .local = true};
    if (!QDir().mkpath(m_libraryFolder)) {
        return fail(QStringLiteral("fs.write"),
                    u"The font library folder cannot be created: " + m_libraryFolder);
    }
    // If writeIndex() fails after this, the file stays behind without a row, and lookups do not
    // see it. The reverse order could leave a row that names no file.
    TRY(writeFileAtomicallyInside(m_libraryFolder, libraryName, bytes));
    imported.push_back(ImportedFont{.entry = entry, .fileName = libraryName});
    TRY(writeIndex(imported));
    return entry;
}

std::vector<AiFontEntry> FontLibraryService::shippedEntries() const
{
    std::vector<AiFontEntry> entries;
    for (const ShippedFont& font : kShippedFonts) {
        const std::optional<QString> file =
            shippedFontFile(m_options.shippedFiles, QString::fromUtf16(font.fileName));
        // A shipped font without its file is left out altogether, which is why the entries below
        // can set cached outright. Slug, family and category come from the table; only subsets and
        // variability are read from the file.
        if (!file)
            continue;
        const FontFileFacts& facts = shippedFacts(*file);
        entries.push_back(AiFontEntry{.slug = QString::fromUtf16(font.slug),
                                      .family = QString::fromUtf16(font.family),
                                      .sub = QString::fromUtf16(font.category),
                                      .subsets = facts.subsets,
                                      .variable = facts.variable,
                                      .cached = true,
                                      .local = false});
    }
    return entries;
}

const FontFileFacts& FontLibraryService::shippedFacts(const QString& path) const
{
    const auto known = m_shippedFacts.find(path);
    if (known != m_shippedFacts.end())
        return known->second;
    // An unreadable or unrecognised file leaves these facts empty, and they are cached as well, so
    // it is not tried again while the service lives. The reference returned leads into the cache,
    // not to a copy.
    FontFileFacts facts;
    if (const Result<QByteArray> bytes = readFileBytes(path, kMaxFontBytes)) {
        if (Result<FontFileFacts> read = readFontFileFacts(*bytes))
            facts = std::move(*read);
    }
    return m_shippedFacts.emplace(path, std::move(facts)).first->second;
}

// Rows that are not maps, lack a slug or a family, repeat a slug or name a file outside the
// folder are skipped: the index is a file a person may edit.
std::vector<FontLibraryService::ImportedFont> FontLibraryService::importedFonts() const
{
    std::vector<ImportedFont> fonts;
    const QString indexPath = QDir(m_libraryFolder).filePath(kIndexFile);
    // No index means no imports yet. An index that cannot be read or decoded, or has the wrong
    // shape, gives the same empty list rather than an error.
    if (!QFileInfo::exists(indexPath))
        return fonts;
    const Result<QByteArray> bytes = readFileBytes(indexPath, kMaxIndexBytes);
    if (!bytes)
        return fonts;
    const Result<Value> index = decodeJsonUtf8(*bytes);
    if (!index || !index->isMap())
        return fonts;
    const ValueList* rows = listOf(field(*index->toMap(), u"fonts"));
    if (!rows)
        return fonts;
    QSet<QString> seen;
    for (const Value& row : *rows) {
        const ValueMap* map = mapOf(row);
        if (!map)
            continue;
        const std::optional<QString> slug = nonEmptyTextOf(field(*map, u"slug"));
        const std::optional<QString> family = nonEmptyTextOf(field(*map, u"family"));
        const QString fileName = textOr(field(*map, u"file"), {});
        if (!slug || !family || !isPlainFileName(fileName) || seen.contains(*slug) ||
            shippedFont(*slug))
            continue;
        // Marked only after the row has passed its checks, so a faulty row does not block a later
        // good one with the same slug. Of two good rows the first wins.
        seen.insert(*slug);
        // A missing file clears only the cached flag. The row stays, so the font is still listed
        // and its slug remains taken.
        const bool present = QFileInfo(QDir(m_libraryFolder).filePath(fileName)).isFile();
        fonts.push_back(
            ImportedFont{.entry = AiFontEntry{.slug = *slug,
                                              .family = *family,
                                              .sub = textOr(field(*map, u"category"), {}),
                                              .subsets = nonEmptyTextsOf(field(*map, u"subsets")),
                                              .variable = boolOr(field(*map, u"variable"), false),
                                              .cached = present,
                                              .local = true},
                         .fileName = fileName});
    }
    return fonts;
}

// Writes the complete list each time, so the caller must pass the earlier imports too.
// importFontBytes() creates the library folder before it gets here.
Result<void> FontLibraryService::writeIndex(const std::vector<ImportedFont>& fonts) const
{
    ValueList rows;
    for (const ImportedFont& font : fonts)
        rows.push_back(indexRow(font.entry, font.fileName));
    Value index = Value::map();
    index.toMap()->insert(Value(u"fonts"_qs), Value::list(std::move(rows)));
    TRY_ASSIGN(bytes, encodeJsonUtf8(index, JsonStyle::Pretty));
    return writeFileAtomicallyInside(m_libraryFolder, kIndexFile, bytes);
}

} // namespace quorl
