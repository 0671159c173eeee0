#pragma once

// The editor's dark colours as "theme.colors" and the text fields' "input" calls, installed as the
// runtime ambient while it lives, as the studio's chrome scope gives them to the chat's screens.

#include "agent_chat/chat_style.h"
#include "render/ambient_scope.h"
#include "render/components/input_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include <memory>

namespace quorl::chat_test {

class ChatThemeAmbient {
public:
    ChatThemeAmbient()
    {
        auto ambient = std::make_shared<QuorlAmbientScope>();
        Value colors = Value::map();
        for (const auto& [name, hex] : QuorlColors::dark().toTokenMap())
            colors.toMap()->insert(Value(name), Value(hex));
        Value theme = Value::map();
        theme.toMap()->insert(Value(u"colors"_qs), colors);
        ambient->registerApi(u"theme"_qs, theme);
        QuorlInputController::registerApi(ambient.get());
        QuorlRegister::hooks().runtimeAmbient = ambient;
    }
    ~ChatThemeAmbient() { QuorlRegister::hooks().runtimeAmbient = nullptr; }
    ChatThemeAmbient(const ChatThemeAmbient&) = delete;
    ChatThemeAmbient& operator=(const ChatThemeAmbient&) = delete;
};

} // namespace quorl::chat_test
