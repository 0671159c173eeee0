#pragma once

// Reads one document's lines into a root element: parent selection by indentation, the tokens of
// each line, collection literals, brace expressions, the packed header and the parking of macro
// uses. Internal to the markup package; the public entries are in element_parser.h.

#include "element_parser/markup/tokenizer.h"

#include <QString>

#include <memory>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlParseObserver;
class QuorlRootElement;
struct QuorlExpansionBudget;

// Parses one document into a new root: a child document of `parent` when given, sharing `budget`
// when given (else with a budget of its own). Runs the macro resolution passes without reports.
[[nodiscard]] std::shared_ptr<QuorlRootElement>
parseMarkupDocument(const QString& text, QuorlParseObserver* observer, QuorlRootElement* parent,
                    const QString& sourcePath, std::shared_ptr<QuorlExpansionBudget> budget);

} // namespace quorl
