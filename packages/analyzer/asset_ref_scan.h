#pragma once

// Where a page names a file of its project, found by plain scans (each pattern's search through
// a whole page cost more than the rest of the picture check). Every scan finds what its pattern
// finds, left to right, each match after the end of the one before:
//
// - handed to a file action: `\bfile\.(?:open|save)\s*\(\s*"([^"$&{@][^"]*)"`;
// - a source parameter: `\b(?:src|url|path|backgroundImage|foregroundImage)\s*:\s*"(…)"`;
// - a picture's first value: `(?<!\S)(?:Image|#image|#backgroundImage|#foregroundImage)\s+"(…)"`;
// - a frame list: `\bframes\s*:\s*\[([^\]]*)\]`.
//
// `\s` and `\w` are ASCII, as in the patterns. A quoted path is one that does not begin with a
// variable, an expression or a mount name ("$", "&", "{", "@"); it may run over line breaks, as
// the patterns let it.

#include <QString>

#include <vector>

namespace quorl::asset_ref_scan {

// One match: from its first character to one past its last, and what it names (the path, or for
// a frame list the text between the brackets, whose "[" stands at `inner - 1`).
struct Mention {
    int start = 0;
    int end = 0;
    QString text;
    int inner = 0;
};

[[nodiscard]] std::vector<Mention> handedToFileActions(const QString& source);
[[nodiscard]] std::vector<Mention> sourceParameters(const QString& source);
[[nodiscard]] std::vector<Mention> pictureValues(const QString& source);
[[nodiscard]] std::vector<Mention> frameLists(const QString& source);

} // namespace quorl::asset_ref_scan
