#pragma once

// Macro uses resolved against their definitions: the resolution passes that the parser runs after
// a document (and again after its imports), and the expansion of one use. Internal to the markup
// package; QuorlElementParser::createElementFromMacros is the public entry of the expansion.

#include "base/result.h"

#include <cstdint>
#include <memory>

namespace quorl {

class QuorlElement;
class QuorlMacrosBuiltElement;
class QuorlMacrosElement;
class QuorlParseObserver;
class QuorlRootElement;
struct QuorlExpansionBudget;

enum class ReportUnresolvedMacros { No, Yes };

// How the copy of a definition's body went.
enum class MacroBodyOutcome { Copied, NoBody, BudgetRanOut, TooDeep, Failed };

struct MacroExpansion {
    std::shared_ptr<QuorlMacrosBuiltElement> element;
    MacroBodyOutcome body = MacroBodyOutcome::NoBody;
    // The copy failure when body is Failed.
    Error failure;
};

// Expands one use in its place (see QuorlElementParser::createElementFromMacros).
[[nodiscard]] MacroExpansion expandMacroUse(QuorlElement& use, const QuorlMacrosElement& definition,
                                            std::int64_t lineDepth,
                                            std::shared_ptr<QuorlExpansionBudget> budget);

// Up to 100 passes over the root's parked uses: each pass tries every use once; uses met inside
// expanded bodies are taken by the next pass; a pass that resolves nothing ends the passes.
// With reports, every use left unresolved by a pass is told to the observer while the budget
// lasts.
void runMacroResolutionPasses(QuorlRootElement& root, QuorlParseObserver* observer,
                              ReportUnresolvedMacros report);

// Marks the root's budget exhausted once it has been used up.
void markBudgetIfUsedUp(QuorlRootElement& root);

} // namespace quorl
