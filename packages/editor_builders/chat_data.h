#pragma once

// "ChatComposerData" and "ChatStatusData": what the agent chat panel's composer and status
// screens show, read from the chat panel controller of the nearest ChatPanelScope (nothing is
// handed in at registration). Both show their "loading" slot outside a chat panel and "ready"
// inside one; both publish silently when they find another controller and with notification when
// it notifies.
//
// The composer's "draft" is an output and an input at once: the element writes the controller's
// draft into it, and hands the screen's edits of that variable (plain or a member) to the
// controller.
//
// Engine thread only.

#include "editor_builders/data_element.h"

namespace quorl {

class ChatComposerDataBuilder final : public EditorDataBuilder {
public:
    ChatComposerDataBuilder();
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();
};

class ChatStatusDataBuilder final : public EditorDataBuilder {
public:
    ChatStatusDataBuilder();
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();
};

} // namespace quorl
