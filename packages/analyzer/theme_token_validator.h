#pragma once

// ThemeTokenValidator: reports a theme token path (`$theme.colors.primry`) that the project's
// theme does not define and a string key (`$strings.home.title`) that its string table lacks
// (unknown_theme_token): at run time the token falls back to a default value and the key shows
// itself as text. Reads the source text against one QuorlThemeCatalog; an empty catalogue means
// nothing is known and nothing is reported. Constant; any thread.

#include "analyzer/validator_chain.h"

#include <memory>

namespace quorl {

class QuorlThemeCatalog;

class ThemeTokenValidator final : public SourceTextValidator {
public:
    explicit ThemeTokenValidator(std::shared_ptr<const QuorlThemeCatalog> catalog);

    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text against its catalogue, which never changes.
    [[nodiscard]] bool runsOffEngine() const override { return true; }

private:
    std::shared_ptr<const QuorlThemeCatalog> m_catalog;
};

} // namespace quorl
