#pragma once

// "quorl lang SERVICE FILE [OFFSET] [--write]": runs one of the analyzer's language services on a
// markup document and prints its answer in the JSON form the editor and the tools read.
//   complete|hover|definition FILE OFFSET   the items, the hover answer, the definition's range
//   symbols|tokens|highlight|affordances FILE
//                                           the outline, the semantic tokens, the highlight
//                                           pieces, the inline-editable values
//   format FILE [--write]                   the formatted text (printed, or written in place)
//   actions FILE                            the quick-fix suggestions of each finding
//   decompress FILE                         a packed document as plain markup
//   dump FILE                               the canonical tree dump (equal for equivalent trees)
//   timeline FILE                           the timeline of the document's first *Scene (null
//                                           when it has none)
//   audit DIR                               the project advisories of the project in DIR
//   stamp DIR [--write]                     the runtime the project in DIR needs and why;
//                                           --write saves "minRuntime" when it changed
//   fix FILE [--write] [--rounds N]         repairs the fixable findings, N rounds at most (1 to
//                                           5, stopping when a round changes nothing), and
//                                           prints the records; --write writes the components a
//                                           split created, then the document, once
//   extract FILE LINE [--name N] [--comments move|keep|copy] [--write]
//                                           moves the element on LINE (from 1) and its subtree
//                                           into a component under "components/"
// OFFSET counts UTF-16 code units from 0 and is clamped into the text. The element vocabulary and
// the theme catalogue are the ones `quorl analyze` uses for the file's project; the document is
// analysed as the editor analyses its buffer (without imports).
//
// fix and extract read the project's markup sources (the macro index, the paths taken) and
// write inside the project only.
//
// Exit code: 0 when the service ran, 1 for a file that cannot be read or written or an extraction
// refused, 2 for a usage error.

#include <QStringList>

namespace quorl {

struct InputLimits;

// Runs the command with the arguments after "lang"; needs an application object and a current
// engine.
[[nodiscard]] int runLangCommand(const QStringList& arguments, const InputLimits& limits);

} // namespace quorl
