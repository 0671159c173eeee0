#pragma once

// The fonts a project ships. QuorlFontRegistrar reads the project's font manifest
// "data/fonts/fonts.json" (an object from family name to the font file's project-relative path; a
// leading "/" is dropped) through a data loader and registers each file with the toolkit's font
// registry, each family once per process. Documents write the family as the manifest names it:
// when the file's own family name differs, the manifest's name becomes a substitute for it.
// QuorlIconFontRegistrar::registerDefault registers the built-in icon fonts (Material Icons and
// Cupertino Icons, which the icon font registry names "material" and "cupertino").
//
// A missing, unreadable or malformed manifest registers nothing; so do entries that are not
// texts, files that are missing or larger than the budget, and files that are no font. Font
// registration is process-wide; the calls run on an engine's thread.

#include "async/task.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quorl {

class QuorlDataLoaderInterface;

class QuorlFontRegistrar {
public:
    static constexpr QStringView kManifestPath = u"data/fonts/fonts.json";
    // A manifest longer than this (UTF-16 code units) is not read.
    static constexpr qsizetype kMaxManifestChars = qsizetype(1) << 20;
    // At most this many families of one manifest are registered.
    static constexpr int kMaxFamilies = 64;
    // Font files larger than this are not registered.
    static constexpr qsizetype kMaxFontBytes = qsizetype(32) << 20;

    // Registers the manifest's families that are not registered yet; answers the families it
    // registered now. Does nothing unless the loader can load both texts and bytes.
    [[nodiscard]] static Task<QStringList>
    registerFromLoader(std::shared_ptr<QuorlDataLoaderInterface> loader);
    // Every family registered by a manifest so far in this process.
    [[nodiscard]] static QStringList loadedFamilies();
};

// QuorlIconFontRegistrar::registerFromLoader registers the icon fonts of a project's
// "data/icons/icons.json" (an object from slug to {"path", "family", "styled"}): each file's bytes
// go to the toolkit's font registry (a file registered once per process), and the slug to the
// engine's icon font registry, so that `Icon 'home' font:'<slug>'` draws from it
// ("home_baseline" in a styled set). The set draws in the entry's family when the file holds it,
// else in the file's own family (the entry's name then stands for it in text). An entry whose file
// is missing, outside the project, larger than the budget or no font is skipped with a log line; a
// slug registered again with another file replaces its spec.
class QuorlIconFontRegistrar {
public:
    static constexpr QStringView kManifestPath = u"data/icons/icons.json";
    // At most this many icon sets of one manifest are registered.
    static constexpr int kMaxSets = 64;

    // Registers the built-in icon fonts once per process; fonts that are not installed are
    // skipped (their icons show the fallback font's glyphs).
    static void registerDefault();
    // Registers the project's icon sets; answers the slugs registered or replaced now. Does
    // nothing unless the loader can load both texts and bytes.
    [[nodiscard]] static Task<QStringList>
    registerFromLoader(std::shared_ptr<QuorlDataLoaderInterface> loader);
};

} // namespace quorl
