#pragma once

// Recovery from a brace or a quote that swallows the rest of a document. The markup parser reads
// an unclosed string or brace expression on over every following line (so the renderer does);
// the analyzer instead cuts the culprit at its own line end, so the lines after it are parsed and
// checked as written, and reports the culprit where it stands.
//
// The culprit is the first brace or string that spans lines and whose line, cut at its end, lets
// the rest of the document close properly: a brace or string that closes on a later line on
// purpose (a multi-line handler) is left alone. Nothing changes when the document ends outside
// every brace and string.
//
// Stateless; any thread.

#include "diagnostics/diagnostic.h"

#include <QString>

#include <utility>
#include <vector>

namespace quorl {

class SourceMap;

struct UnclosedOpener {
    int offset = 0;
    // '{', or the quote character of a string.
    QChar opener;
};

struct UnclosedRecovery {
    // The source with each culprit's rest of line blanked: the same length, lines and columns,
    // so positions found in it are positions of the source.
    QString text;
    std::vector<UnclosedOpener> openers;
};

[[nodiscard]] UnclosedRecovery recoverUnclosedOpeners(const QString& source);

// What a reader is told of a brace or a quote that is never closed: the message and its Russian.
[[nodiscard]] std::pair<QString, QString> unclosedOpenerMessages(QChar opener);

// The parse_error finding of a brace or a quote that is never closed.
[[nodiscard]] Diagnostic unclosedOpenerFinding(const SourceMap& map, int offset, QChar opener);

} // namespace quorl
