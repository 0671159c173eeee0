#pragma once

// The "ChatMediaPlayer" element of the chat's message screen: one player for a media row of a
// text block, `ChatMediaPlayer path:{row.path} kind:{row.kind} name:{row.name}`, on the shared
// controller the builder is given; nothing when there is no path or nothing can play.

#include "render/builder_kinds.h"

#include <functional>
#include <memory>

namespace quorl {

class ChatMediaController;

class ChatMediaPlayerBuilder final : public QuorlWidgetBuilder {
public:
    // Read at every build (the controller is made on first use).
    using ControllerSource = std::function<std::shared_ptr<ChatMediaController>()>;

    explicit ChatMediaPlayerBuilder(ControllerSource controller);
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    ControllerSource m_controller;
};

} // namespace quorl
