#pragma once

// FontLibraryService: the editor's font library. It lists the fonts that ship with the
// application (installed by system packages and found where the view toolkit finds them) and the
// fonts the person imported, gives the file of each, copies a font into a brand kit's folder and
// imports a font file.
//
// The catalogue's order: the shipped fonts in a fixed order ("inter", "dejavu-sans",
// "dejavu-serif", "dejavu-sans-mono"; one whose file is not installed is left out), then the
// imported ones in the order they were imported. Shipped fonts are always present locally
// (`cached`); an imported one is `local` and `cached` while its copy in the library folder
// exists.
//
// Imported fonts live in the library folder (by default "fonts" in the user's ".quorl" folder):
// each copied there as "<slug>.<ext>", and listed in "index.json" beside them. An import takes
// the font's own family name from its name table, so the family the catalogue and a kit write is
// the one the font draws under; the file name gives the family only when the font names none.
//
// What the toolkit does is handed in: the paths of the shipped font files (the toolkit's
// list of bundled fonts) and the registration of a font file for display under a family (the
// toolkit's font registry). This package does not reach the toolkit, and font files are read
// here from their bytes, so the library also works without a GUI application.
//
// Not thread-safe: one thread at a time (the window's engine thread, or a worker it hands the
// work to). Reads and writes the file system.

#include "editor_core/library_font_entries.h"

#include "base/result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quorl {

// Makes the font file drawable under `family`; true when text in that family now uses it.
using FontDisplayRegistrar = std::function<bool(const QString& path, const QString& family)>;

// What a font file says about itself.
struct FontFileFacts {
    // The typographic family (name 16), else the family (name 1); empty when it names none.
    QString family;
    // "latin", "cyrillic", "greek": the scripts whose whole basic alphabet the font maps.
    QStringList subsets;
    // The font has variation axes (an "fvar" table).
    bool variable = false;
    // "monospace", "serif", "sans-serif", "display" or "handwriting" as far as the font says;
    // empty when it does not.
    QString category;
};

// The facts of a TrueType or OpenType font file (not a collection). Fails with
// "font_library.not_font" when the bytes are not such a font: a damaged header, a table that
// lies outside the file, or a missing table every font needs. The bytes are untrusted: every
// offset is checked before it is read.
[[nodiscard]] Result<FontFileFacts> readFontFileFacts(QByteArrayView bytes);

// The installed file of a shipped font or icon set named `fileName`: the one of `shippedFiles`
// with that name, else a file of that name in a folder one of them is in (a package installs
// its fonts side by side); none when it is not installed.
[[nodiscard]] std::optional<QString> shippedFontFile(const QStringList& shippedFiles,
                                                     const QString& fileName);

// Copies the file at `sourcePath` into `kitFolder` as "<subfolder>/<its file name>" (written
// atomically, and only inside the kit's folder); returns that relative path. Fails with
// "font_library.no_kit" when the kit's folder does not exist.
[[nodiscard]] Result<QString> copyIntoKit(const QString& kitFolder, const QString& subfolder,
                                          const QString& sourcePath);

class FontLibraryService {
public:
    struct Options {
        // The font files that ship with the application.
        QStringList shippedFiles;
        // Where imported fonts are kept; empty means "fonts" in the user's ".quorl" folder.
        QString libraryFolder;
        // Registers fonts for display; without it nothing is registered and previews fail.
        FontDisplayRegistrar registerForDisplay;
    };

    explicit FontLibraryService(Options options);

    // ---- Catalogue

    // Every font of the library in the library's order; reads the import index each time.
    [[nodiscard]] std::vector<AiFontEntry> catalog() const;
    [[nodiscard]] std::optional<AiFontEntry> entry(const QString& slug) const;
    // The font's file when it is present locally.
    [[nodiscard]] std::optional<QString> fileOf(const QString& slug) const;

    // ---- Using a font

    // Registers the font's file for display under `family`; false when the slug is unknown, the
    // file is missing or the registration fails.
    [[nodiscard]] bool ensurePreview(const QString& slug, const QString& family) const;
    // Copies the font into the kit's folder as "fonts/<file>" and registers it for display under
    // its family (a failed registration does not fail the copy). Fails with
    // "font_library.unknown" (no such slug), "font_library.missing_file",
    // "font_library.no_kit" or the file system's errors.
    [[nodiscard]] Result<KitLibraryFile> vendorInto(const QString& kitFolder,
                                                    const QString& slug) const;

    // ---- Importing

    // The largest font file the library reads or takes.
    static constexpr qint64 kMaxImportBytes = qint64(64) << 20;

    // Adds the font file at `path` to the library and returns its entry: a slug made from the
    // file name (unique in the library), the font's family, its subsets and category. Fails with
    // "font_library.not_font" when the file is no font, and with the file system's errors.
    [[nodiscard]] Result<AiFontEntry> importFont(const QString& path);
    // The same for the bytes of a file named `fileName` (a picked file handed over by content).
    // Bytes past kMaxImportBytes fail with "font_library.too_large".
    [[nodiscard]] Result<AiFontEntry> importFontBytes(const QByteArray& bytes,
                                                      const QString& fileName);

    // The library folder in use.
    const QString& libraryFolder() const { return m_libraryFolder; }

private:
    struct ImportedFont {
        AiFontEntry entry;
        QString fileName;
    };

    [[nodiscard]] std::vector<AiFontEntry> shippedEntries() const;
    [[nodiscard]] std::vector<ImportedFont> importedFonts() const;
    [[nodiscard]] Result<void> writeIndex(const std::vector<ImportedFont>& fonts) const;
    [[nodiscard]] const FontFileFacts& shippedFacts(const QString& path) const;

    Options m_options;
    QString m_libraryFolder;
    // The facts of the shipped files, read once: they never change while the app runs.
    mutable std::map<QString, FontFileFacts> m_shippedFacts;
};

} // namespace quorl
