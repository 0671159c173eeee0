#pragma once

// The bracket reads of a variable written in an expression (`d[0]['label']`) and the brace
// blocks of a markup source they are looked for in. Pure functions.

#include "analyzer/json_shape.h"

#include <QSet>
#include <QString>

#include <vector>

namespace quorl {

struct AccessChain {
    // The variable read.
    QString name;
    // Where the name starts in the scanned text.
    int offset = 0;
    std::vector<AccessSegment> segments;
};

// The chains in `text` whose variable is one of `names`. A dotted read (`d.items[0]`) stops the
// chain at the dot.
[[nodiscard]] std::vector<AccessChain> extractAccessChains(const QString& text,
                                                           const QSet<QString>& names);

struct ExpressionBlock {
    // The text between a pair of braces.
    QString text;
    // The source offset of the first character after the "{".
    int offset = 0;
};

// The top-level brace blocks of a source; quoted text and "//" comments are passed over, so
// braces inside strings are not blocks. A "{" without its "}" is stepped over.
[[nodiscard]] std::vector<ExpressionBlock> expressionBlocks(const QString& source);

} // namespace quorl
