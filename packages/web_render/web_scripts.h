#pragma once

// The browser-side scripts of the web pages, kept as .js files under web_scripts/ and embedded
// into the library when it is built (the generated embedded_web_scripts.cpp).

#include <QSet>
#include <QString>
#include <QStringView>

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

// A page's finished script with the blanks that start its lines removed, as it is shipped. A
// script with a backtick is returned as it is: a template literal's lines keep their blanks.
[[nodiscard]] QString withoutIndentation(const QString& script);

// A runtime fragment without one block: the line `opening` (the whole line, its indent included),
// the lines after it, and the first line after it that closes it at the same indent ("}..."). The
// text unchanged when no line is `opening`.
[[nodiscard]] QString withoutBlock(const QString& text, QStringView opening);

// A runtime fragment whose object of members, opened by the line `objectLine` (the whole line),
// keeps only the members the page needs: those in `named`, and, transitively, those that the kept
// text calls as `innerPrefix` + name (as "api.set(" calls "set"). A member starts at a line two
// spaces deeper than the object line with a name and ":"; the deeper lines after it and the
// comment lines right above it belong to it; the object ends at "};" at its own indent. Every
// member line ends with a comma, so any selection stays valid script.
[[nodiscard]] QString withMembersNamed(const QString& text, QStringView objectLine,
                                       QStringView innerPrefix, const QSet<QString>& named);

// The names the text calls as `prefix` + name ("R$nav." + "close"); a prefix glued to a name
// before it does not count.
[[nodiscard]] QSet<QString> namesCalledAs(QStringView text, QStringView prefix);

} // namespace quorl
