#pragma once

// Unsaved edits reach the disk before the engine ends: every live document registers here, and
// the engine's shutdown runs one step that writes the pending edits of each registered document
// in turn (each waits for its write in flight first).
//
// Per engine; used on the engine's thread.

#include "async/subscription.h"

namespace quorl {

class EditorDocument;

// Keeps `document` registered until the subscription ends; the document ends it when disposed.
[[nodiscard]] Subscription registerForExitFlush(EditorDocument& document);

} // namespace quorl
