#pragma once

// The web preview's texts: the one-line summary of the web compiler's warnings shown over the
// site, in English or Russian, and the text of a failed DevTools call of the agents' headless
// browser. Pure.

#include "web_render/compile_warning.h"

#include <QString>

#include <vector>

namespace quorl {

// Empty without warnings; else how many there are, or how many elements were skipped
// ("web_unsupported_element") and how many other warnings there are besides.
[[nodiscard]] QString webWarningsHeadline(const std::vector<CompileWarning>& warnings,
                                          bool russian);

// A failed DevTools method of the headless browser.
struct CdpError {
    QString method;
    QString message;
    // "CDP <method> failed: <message>"
    [[nodiscard]] QString text() const;
};

} // namespace quorl
