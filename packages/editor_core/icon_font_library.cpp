/*
 * Joins a fixed table of icon fonts with the shipped file paths handed in through the options. A
 * slug leads to an entry and a file; glyphNames and vendorInto need both, the first to read the
 * font's names, the second to copy the file into a kit. Entries are rebuilt on each call, so the
 * service keeps no state besides its options. The registration hooks are optional and run only
 * once the names have been read or the copy has been made.
 */
#include "editor_core/icon_font_library.h"

#include "fs/files.h"

#include <QFileInfo>

#include <array>

namespace quorl {

namespace {

// Icon fonts are small; a bigger file is refused unread.
constexpr qint64 kMaxIconFontBytes = qint64(32) << 20;

const QString kKitIconsFolder = QStringLiteral("icons");

struct ShippedIconFont {
    const char16_t* slug;
    // The family the toolkit registers the file under.
    const char16_t* family;
    const char16_t* fileName;
};

// The array size is written out, so a new row needs a larger count; a count above the number of
// rows would leave entries with null pointers.
constexpr std::array<ShippedIconFont, 1> kShippedIconFonts = {{
    {u"material-icons", u"Material Icons", u"MaterialIcons-Regular.ttf"},
}};

// The pointer refers to the static table, so callers need not own or copy it; an unknown slug
// gives null. The comparison is case-sensitive.
const ShippedIconFont* shippedIconFont(const QString& slug)
{
    for (const ShippedIconFont& font : kShippedIconFonts) {
        if (slug == QStringView(font.slug))
            return &font;
    }
    return nullptr;
}

} // namespace

IconFontLibraryService::IconFontLibraryService(Options options)
    : m_options(std::move(options))
{}

QString IconFontLibraryService::previewIconFontName(const QString& slug)
{
    // For "material-icons" this gives "catalog:material-icons", the name glyphNames passes to the
    // icon hook.
    return u"catalog:"_qs + slug;
}

std::vector<AiIconFontEntry> IconFontLibraryService::catalog() const
{
    std::vector<AiIconFontEntry> entries;
    for (const ShippedIconFont& font : kShippedIconFonts) {
        // Leaving the font out here also makes entry() answer nothing for its slug.
        if (!shippedFontFile(m_options.shippedFiles, QString::fromUtf16(font.fileName)))
            continue;
        entries.push_back(AiIconFontEntry{.slug = QString::fromUtf16(font.slug),
                                          .family = QString::fromUtf16(font.family),
                                          .styled = false,
                                          .cached = true,
                                          .local = false});
    }
    return entries;
}

std::optional<AiIconFontEntry> IconFontLibraryService::entry(const QString& slug) const
{
    // The loop runs over a temporary vector that lives until the loop ends, so the match can be
    // moved out instead of copied.
    for (AiIconFontEntry& entry : catalog()) {
        if (entry.slug == slug)
            return std::move(entry);
    }
    return std::nullopt;
}

std::optional<QString> IconFontLibraryService::fileOf(const QString& slug) const
{
    const ShippedIconFont* font = shippedIconFont(slug);
    if (!font)
        return std::nullopt;
    return shippedFontFile(m_options.shippedFiles, QString::fromUtf16(font->fileName));
}

std::optional<QStringList> IconFontLibraryService::glyphNames(const QString& slug,
                                                              const QString& family) const
{
    const std::optional<AiIconFontEntry> found = entry(slug);
    const std::optional<QString> file = fileOf(slug);
    // The glyph reader is required here, whereas a missing registration hook is just skipped
    // further down.
    if (!found || !file || !m_options.readGlyphNames)
        return std::nullopt;
    const Result<QByteArray> bytes = readFileBytes(*file, kMaxIconFontBytes);
    if (!bytes)
        return std::nullopt;
    QStringList names = m_options.readGlyphNames(*bytes);
    if (names.isEmpty())
        return std::nullopt;
    // Registration waits until names were found, so a font that cannot be used is not registered.
    // Its result is dropped because the names are valid without a display font.
    if (m_options.registerForDisplay)
        (void)m_options.registerForDisplay(*file, family);
    if (m_options.registerIconFont)
        m_options.registerIconFont(previewIconFontName(slug), family, found->styled);
    // Case-sensitive order puts upper-case letters before lower-case ones.
    names.removeDuplicates();
    names.sort(Qt::CaseSensitive);
    return names;
}

std::optional<QStringList> IconFontLibraryService::previewNames(const QString& slug,
                                                                const QString& family) const
{
    std::optional<QStringList> names = glyphNames(slug, family);
    // The size test matters: resizing a shorter list would pad it with empty names.
    if (names && names->size() > kPreviewNameCount)
        names->resize(kPreviewNameCount);
    return names;
}

Result<KitLibraryFile> IconFontLibraryService::vendorInto(const QString& kitFolder,
                                                          const QString& slug) const
{
    const std::optional<AiIconFontEntry> found = entry(slug);
    if (!found) {
        return fail(QStringLiteral("font_library.unknown"),
                    u"No icon set in the library is " + slug);
    }
    // entry() has already dropped a font whose file was not found, so that case normally ends
    // above as "unknown".
    const std::optional<QString> file = fileOf(slug);
    if (!file) {
        return fail(QStringLiteral("font_library.missing_file"),
                    u"The file of the icon set " + found->family + u" is missing");
    }
    // A failed copy returns its error here, before anything is registered.
    TRY_ASSIGN(relPath, copyIntoKit(kitFolder, kKitIconsFolder, *file));
    // The shipped file is registered, not the copy in the kit.
    if (m_options.registerForDisplay)
        (void)m_options.registerForDisplay(*file, found->family);
    return KitLibraryFile{.family = found->family, .relPath = relPath};
}

} // namespace quorl
