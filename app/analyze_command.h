#pragma once

// "quorl analyze [--project ROOT | --no-project] [--json] FILE|FOLDER...": analyses markup
// documents with every validator (its imports, data files and the project's catalogues included)
// and prints the findings as compilers do (location, severity, message and code, then the source
// line with a caret under the range) or as a JSON list; lines and columns count from 1, findings
// are sorted by file and then by place. A folder stands for every page below it; a project folder
// also for its project.json (checked against the project model) and the JSON files under "data". A
// file's project is ROOT, else the nearest folder above it with a project.json (none with
// --no-project); without one the project checks are left out. The element vocabulary is the one the
// application detects, with the project's own "analyzer" folder laid over it.
//
// Exit code: 1 when a finding is an error, 0 otherwise, 2 for a usage or read failure.

#include <QStringList>

namespace quorl {
struct InputLimits;
}

namespace quorl {

// Runs the command with the arguments after "analyze"; needs an application object and a current
// engine. The document is read within the entry point's markup limit.
[[nodiscard]] int runAnalyzeCommand(const QStringList& arguments, const InputLimits& limits);

} // namespace quorl
