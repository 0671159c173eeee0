#pragma once

// ChatComposerSurface: the chat's composer drawn by the editor's composer screen
// ("chrome/components/chat/composer.quorl"), which reads its state from the nearest
// ChatPanelScope through "ChatComposerData". Its actions go to the owner's handler. When the
// screen cannot be shown, one warning line says so and the native composer stays below it, so a
// broken screen never leaves the person without a way to write.
//
// ChatPasteScope: Ctrl+V and Cmd+V (repeats included) inside its content look for a file on the
// clipboard first; a file goes to `onFile`, otherwise the clipboard text is pasted into the
// focused text field as a keyboard paste would.
//
// Engine thread only.

#include "ai_ui/chrome/chrome_document_load.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorl {

inline constexpr char16_t kChatComposerScreenPath[] = u"chrome/components/chat/composer.quorl";
inline constexpr char16_t kChatComposerFallbackText[] =
    u"chrome/components/chat/composer.quorl — the chat layout did not load";
inline constexpr char16_t kChatComposerFallbackTextRu[] =
    u"chrome/components/chat/composer.quorl — вёрстка чата не загрузилась";

class ChatComposerSurface final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        ChromeTextLoader load{};
        ChromeImportLoader importLoader{};
        std::function<bool(const QString& action)> onAction{};
        // The native composer shown under the warning line when the screen fails.
        std::function<tk::ViewPtr(tk::BuildContext&)> nativeComposer{};
        bool russian = false;
    };
    TK_VIEW_CLASS(ChatComposerSurface)
    TK_VIEW_FACTORY(ChatComposerSurface)
    explicit ChatComposerSurface(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

class ChatPasteScope final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::function<void(const QString& path)> onFile{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(ChatPasteScope)
    TK_VIEW_FACTORY(ChatPasteScope)
    explicit ChatPasteScope(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
