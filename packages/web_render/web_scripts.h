#pragma once

// The browser-side scripts of the web pages, kept as .js files under web_scripts/ and embedded
// into the library when it is built (the generated embedded_web_scripts.cpp).

#include <QString>

#include <vector>

namespace quorl {

struct EmbeddedWebScript {
    // The file name under web_scripts/ ("locale_runtime.js").
    QString fileName;
    QString text;
};

// Every embedded script, in file order.
[[nodiscard]] const std::vector<EmbeddedWebScript>& embeddedWebScripts();

// The text of one embedded script; the empty text for an unknown name.
[[nodiscard]] QString webScript(const QString& fileName);

// A runtime fragment as pages carry it: every line whose first non-blank characters are "//" is
// removed.
[[nodiscard]] QString leanScript(const QString& text);

} // namespace quorl
