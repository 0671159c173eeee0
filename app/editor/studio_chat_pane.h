#pragma once

// The studio's chat pane in one call: the chat panel over the window's agent, the editor's shared
// attachment list, its project folder and the person's trust records. Engine thread only; the
// view lives as long as the pane shows it.

#include "agent_chat/chat_panel_widget.h"

#include "toolkit/widgets/view.h"

namespace quorl {

// What every chat panel of the window is made with: the window's agent and attachments, and the
// context of a prompt read from what the person has open (the code editor's file and selection,
// the element picked in the preview, the preview's state, the window's problems).
[[nodiscard]] ChatPanelServices windowChatServices();

[[nodiscard]] tk::ViewPtr makeStudioChatPane();

// The home screen's islands over the window's home chat: its conversation (a panel bound to the
// home chat, without composer or session bar) and its prompt composer.
[[nodiscard]] tk::ViewPtr makeHomeChatPanel();
[[nodiscard]] tk::ViewPtr makeHomeComposer();

} // namespace quorl
