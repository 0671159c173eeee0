#pragma once

// FontFamilyValidator: reports a `fontFamily` that the project does not ship
// (unknown_font_family) and a shipped family whose font file lacks the glyphs of a script the
// project's locales write in, when no `#fontFamilyFallback` family covers it either
// (font_missing_script). Without the font, the app and the site silently fall back to a system
// font. Reads the source text against one QuorlFontCatalog; a catalogue without families means
// nothing is known. Constant; any thread.

#include "analyzer/validator_chain.h"

#include <memory>

namespace quorl {

class QuorlFontCatalog;

class FontFamilyValidator final : public SourceTextValidator {
public:
    explicit FontFamilyValidator(std::shared_ptr<const QuorlFontCatalog> catalog);

    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text against its catalogue, which never changes.
    [[nodiscard]] bool runsOffEngine() const override { return true; }

private:
    std::shared_ptr<const QuorlFontCatalog> m_catalog;
};

} // namespace quorl
