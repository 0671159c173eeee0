/*
 * Gives builders the virtual destructor that destroys them through a base pointer.
 */
#include "web_render/web_builder.h"

namespace quorl {

WebBuilder::~WebBuilder() = default;

} // namespace quorl
