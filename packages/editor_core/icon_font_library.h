#pragma once

// IconFontLibraryService: the editor's icon library. It lists the icon fonts that ship with the
// application and name their glyphs ("material-icons", the Material icon font, left out when its
// file is not installed), gives the file of each, the names of its glyphs, and copies an icon
// font into a brand kit's folder. Icon sets are not imported, so every entry is `cached` and
// none is `local`. The Lucide font the studio draws its own icons with is not offered: it maps
// its icons to private code points, with no ligatures, so a document could not name them.
//
// The Material font names its glyphs without a style suffix ("arrow_back"), so it is not
// `styled`.
//
// What the layers above do is handed in: the paths of the shipped font files (the toolkit's list
// of bundled fonts), the registration of a font file for display under a family (the toolkit's
// font registry), the registration of an icon font with the Icon element's registry, and the
// reading of a font's ligature names (the icon font package). This package depends on none of
// them.
//
// Not thread-safe: one thread at a time (the thread whose registries the hooks fill). Reads and
// writes the file system.

#include "editor_core/font_library.h"
#include "editor_core/library_font_entries.h"

#include "base/result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class IconFontLibraryService {
public:
    // How many glyph names a preview gets.
    static constexpr qsizetype kPreviewNameCount = 14;

    struct Options {
        // The font files that ship with the application.
        QStringList shippedFiles;
        // Registers the font file for display; without it previews still get their names.
        FontDisplayRegistrar registerForDisplay;
        // Registers the icon font for the Icon element under `name` ("catalog:" + slug), drawn in
        // `family` and aligned on the baseline; `styled` says whether its names carry a style.
        std::function<void(const QString& name, const QString& family, bool styled)>
            registerIconFont;
        // The ligature names a font's bytes spell, in the font's order; without it no set has
        // names.
        std::function<QStringList(QByteArrayView bytes)> readGlyphNames;
    };

    explicit IconFontLibraryService(Options options);

    // ---- Catalogue

    [[nodiscard]] std::vector<AiIconFontEntry> catalog() const;
    [[nodiscard]] std::optional<AiIconFontEntry> entry(const QString& slug) const;
    // The set's font file when it is present locally.
    [[nodiscard]] std::optional<QString> fileOf(const QString& slug) const;

    // ---- Glyph names

    // Registers the set's font for display under `family` and for the Icon element under
    // "catalog:" + slug, then gives every glyph name, sorted; none when the slug is unknown, the
    // file is missing or unreadable, or it names no glyph.
    [[nodiscard]] std::optional<QStringList> glyphNames(const QString& slug,
                                                        const QString& family) const;
    // The same, cut to the first kPreviewNameCount names.
    [[nodiscard]] std::optional<QStringList> previewNames(const QString& slug,
                                                          const QString& family) const;

    // ---- Using a set

    // Copies the set's font into the kit's folder as "icons/<file>" and registers it for
    // display under its family (a failed registration does not fail the copy). Fails with
    // "font_library.unknown", "font_library.missing_file", "font_library.no_kit" or the file
    // system's errors.
    [[nodiscard]] Result<KitLibraryFile> vendorInto(const QString& kitFolder,
                                                    const QString& slug) const;

    // The name under which a set is registered for the Icon element.
    [[nodiscard]] static QString previewIconFontName(const QString& slug);

private:
    Options m_options;
};

} // namespace quorl
