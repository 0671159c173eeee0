#pragma once

// The fonts text is set in. The toolkit ships no font files: it registers fonts that system
// packages install, by path, so layout is the same on every machine: Inter (all static weights,
// upright and italic), DejaVu Sans and DejaVu Sans Mono, the Material Icons font, the Lucide
// icon font and the Cupertino Icons font. Projects add fonts from files or bytes.
//
// Family names that documents write are resolved here: "packages/<package>/<Family>" names the
// family <Family>, "monospace" is DejaVu Sans Mono, and "Material Icons" is the styled Material
// icon font generated at build ("home", "home_baseline", "home_outlined", "home_rounded",
// "home_sharp") when it is there. Every style's family list ends with Inter
// and DejaVu Sans, so a character the requested fonts lack still shows.
//
// Font registration is process-wide (Qt's font database is), so this registry is the one
// process-wide object of the text library; it is thread-safe. Registration needs a
// QGuiApplication.

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace tk {

inline const QString kInterFamily = QStringLiteral("Inter");
inline const QString kDejaVuSansFamily = QStringLiteral("DejaVu Sans");
inline const QString kMonospaceFamily = QStringLiteral("DejaVu Sans Mono");
inline const QString kMaterialIconsFamily = QStringLiteral("Material Icons");
inline const QString kLucideFamily = QStringLiteral("lucide");
// iOS-style icons whose ligatures are the snake_case icon names ("heart_fill").
inline const QString kCupertinoIconsFamily = QStringLiteral("Cupertino Icons");

class FontRegistry {
public:
    static FontRegistry& instance();

    // Registers the bundled fonts once per process. Returns the font files that were missing
    // (reported once; text then falls back to what the system has).
    QStringList ensureBundledFonts();

    // Registers a font file; returns the families it holds.
    [[nodiscard]] quorl::Result<QStringList> registerFontFile(const QString& path);
    // Registers a font from its bytes (a project's font asset); returns the families it holds.
    [[nodiscard]] quorl::Result<QStringList> registerFontData(const QByteArray& data);

    // Grows with every registration: layouts cached before it may have used other fonts.
    std::uint64_t generation() const { return m_generation.load(); }

    // The family a document's family name stands for.
    [[nodiscard]] static QString resolveFamily(const QString& requested);
    // The families to try, in order: the requested one, its fallbacks, then Inter and DejaVu Sans;
    // resolved and without repeats.
    [[nodiscard]] static QStringList familyChain(const std::optional<QString>& family,
                                                 const std::optional<QStringList>& fallback);

    // Where the bundled files are expected.
    [[nodiscard]] static QStringList bundledFontFiles();

private:
    FontRegistry() = default;

    std::mutex m_mutex;
    bool m_bundledDone = false;
    QStringList m_missing;
    std::atomic<std::uint64_t> m_generation{0};
};

} // namespace tk
