/*
 * Defines the service interface's virtual destructor in one translation unit.
 */
#include "preview/preview_agent_tools.h"

namespace quorl {

PreviewToolService::~PreviewToolService() = default;

} // namespace quorl
