/*
 * Turns a screen's facts into findings through a version check, a parse into a model and the
 * checks themselves; a failure of either of the first two gives an empty list.
 */
#include "preview/screen_checks.h"

#include "mcp_tools/screen_tools.h"
#include "mcp_tools/vision/report.h"

#include <limits>

namespace quorl {

std::vector<ScreenFinding> visionScreenChecks(const Value& facts)
{
    if (screenFactsVersionError(facts))
        return {};
    Result<ScreenModel> model = ScreenModel::fromWire(facts);
    if (!model)
        return {};
    std::vector<ScreenFinding> findings;
    for (const Finding& finding : runScreenChecks(*model)) {
        std::optional<int> offset;
        // An offset below 0 or above the int maximum is dropped instead of narrowed, and the
        // finding stays without it.
        if (finding.node.sourceOffset && *finding.node.sourceOffset >= 0 &&
            *finding.node.sourceOffset <= std::numeric_limits<int>::max())
            offset = int(*finding.node.sourceOffset);
        findings.push_back(
            {finding.check, finding.node.sourcePath, offset, finding.message, finding.messageRu});
    }
    return findings;
}

} // namespace quorl
