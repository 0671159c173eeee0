#pragma once

// The text form of the analyzer's findings as compilers write theirs:
//
//   pages/home.quorl:3:7: warning: Unknown variable 'count' — ... [unknown_variable]
//     Text {count}
//          ^~~~~
//
// Lines and columns count from 1. With colour (for a terminal) the location is bold, the severity
// coloured and the caret green. Pure functions; any thread.

#include <QString>

namespace quorl {

struct Diagnostic;
struct SourceLocation;

// The finding in `source` (the text of `path`) with its source line and a caret under its range
// (under its first line when it spans several); ends with a line break. Of a line longer than
// 160 characters, the 160 from 60 before the finding are shown, with "..." where it goes on.
[[nodiscard]] QString findingText(const QString& path, const QString& source,
                                  const Diagnostic& diagnostic, bool colour);

// A finding's message as the command line prints it: without the sentences that name the
// editor's fixes or the agents' tools, which a terminal offers neither of.
[[nodiscard]] QString commandLineMessage(const QString& message);

// The 1-based line and column of a location, as "line:column".
[[nodiscard]] QString oneBasedLineColumn(const SourceLocation& location);

} // namespace quorl
