#pragma once

// The studio's chat pane in one call: the chat panel over the window's agent, the editor's shared
// attachment list, its project folder and the person's trust records. Engine thread only; the
// view lives as long as the pane shows it.

#include "toolkit/widgets/view.h"

namespace quorl {

[[nodiscard]] tk::ViewPtr makeStudioChatPane();

// The home screen's islands over the window's home chat: its conversation (a panel bound to the
// home chat, without composer or session bar) and its prompt composer.
[[nodiscard]] tk::ViewPtr makeHomeChatPanel();
[[nodiscard]] tk::ViewPtr makeHomeComposer();

} // namespace quorl
