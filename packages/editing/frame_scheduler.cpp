/*
 * Defines the destructors of four editing classes in one place, so their headers only need to
 * declare them.
 */
#include "editing/frame_scheduler.h"
#include "editing/edit_preview_panel.h"
#include "editing/synthetic_input_target.h"

namespace quorl {

FrameScheduler::~FrameScheduler() = default;
EditPreviewPanel::~EditPreviewPanel() = default;
FocusedTextField::~FocusedTextField() = default;
SyntheticInputTarget::~SyntheticInputTarget() = default;

} // namespace quorl
