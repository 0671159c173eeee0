#pragma once

// What the workspace fills the project catalogues with, as pure functions of a project root (and,
// for the theme, of the theme value in force). They read through the containment API and give the
// empty catalogue for anything they cannot read. Synchronous file reads; call them off the UI
// thread for large projects. Thread-safe.

#include "analyzer/project_catalogues.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorl {

class Value;

// Every file under the root, listed without following links to folders, as root-relative "/"
// paths, minus paths with a segment starting with "."; no root, a missing root or more than
// kMaxCatalogueFiles files gives the empty catalogue.
inline constexpr int kMaxCatalogueFiles = 200000;
[[nodiscard]] QuorlAssetCatalog assetCatalogOf(const QString& projectRoot);

// The families of "data/fonts/fonts.json" (family name to font file path), each existing font
// file's script coverage, and the scripts of the project's locales.
[[nodiscard]] QuorlFontCatalog fontCatalogOf(const QString& projectRoot);

// The locales of "project.json" ("locales" and the "locales" of each configuration; a text, a
// list, or an object whose "default", "supported" and "available" are read the same way), in
// first-seen order; "en" alone when there is none.
[[nodiscard]] QStringList projectLocalesOf(const QString& projectRoot);
// "cyrillic", "greek", "arabic", "hebrew", "cjk" or "latin", from the language part.
[[nodiscard]] QString scriptOfLocale(const QString& locale);

// The dotted paths of the non-map values of a theme layer (a JSON object), except "brightness"
// and "mode"; a path under "colors." is also recorded without that prefix.
[[nodiscard]] QSet<QString> themeLayerLeaves(const Value& layer);

// The catalogue of a theme value (a nested map): groups, tokens with their origin, and the string
// keys. A theme that is not a map gives the empty catalogue.
[[nodiscard]] QuorlThemeCatalog themeCatalogOf(const Value& theme,
                                               const QSet<QString>& projectLeaves,
                                               const QSet<QString>& kitLeaves,
                                               const QStringList& strings);

// Turns a composed theme document into the map the renderer publishes as `theme` (with the
// paths it always adds: "mode", "brightness", "sizeClass", "breakpoints", "responsive").
using ThemePublisher = std::function<Value(const Value& document)>;

// The catalogue of a project on disk, for tools without a running theme controller: the light
// theme is `baseTheme` (the base document the renderer starts from; null for none) overlaid by
// the brand-kit layer "data/theme/brandkit/light.json" and then by the project's own theme file
// (the manifest's "theme", else "data/theme/light.json"), as `publish` publishes it (taken as it
// is without one); the strings are the keys of "data/strings/<first locale>.json".
[[nodiscard]] QuorlThemeCatalog projectThemeCatalogOf(const QString& projectRoot);
[[nodiscard]] QuorlThemeCatalog projectThemeCatalogOf(const QString& projectRoot,
                                                      const Value& baseTheme,
                                                      const ThemePublisher& publish);

} // namespace quorl
