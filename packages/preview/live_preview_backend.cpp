/*
 * Gives the back-end interface's virtual destructor its one out-of-line definition.
 */
#include "preview/live_preview_backend.h"

namespace quorl {

LivePreviewBackend::~LivePreviewBackend() = default;

} // namespace quorl
