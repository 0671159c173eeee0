#pragma once

// One font and one icon set of the editor's font and icon libraries, as their catalogues list
// them, and a library file copied into a brand kit.
//
// Immutable values; any thread.

#include <QString>
#include <QStringList>

namespace quorl {

struct AiFontEntry {
    // The library's identifier of the font.
    QString slug;
    QString family;
    // The category ("sans-serif", "serif", "monospace", "display", "handwriting").
    QString sub;
    // Script names such as "latin" and "cyrillic".
    QStringList subsets;
    bool variable = false;
    // The font file is present locally.
    bool cached = false;
    // Imported by the person.
    bool local = false;
    friend bool operator==(const AiFontEntry&, const AiFontEntry&) = default;
};

struct AiIconFontEntry {
    QString slug;
    QString family;
    bool styled = false;
    bool cached = false;
    bool local = false;
    friend bool operator==(const AiIconFontEntry&, const AiIconFontEntry&) = default;
};

// A library file copied into a brand kit: the family and the file's path in the kit's folder.
struct KitLibraryFile {
    QString family;
    QString relPath;
    friend bool operator==(const KitLibraryFile&, const KitLibraryFile&) = default;
};

} // namespace quorl
