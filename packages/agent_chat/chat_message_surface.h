#pragma once

// ChatMessageSurface: one chat message drawn by the chat's markup screen
// ("chrome/chat_message.quorl"). It parses the screen's text at once (no imports), binds each
// variable ("msg", "author") to a reactive cell of its own and draws the document in the
// "editor-chrome" scope. The document's actions go to the panel's handler first; one it declines
// is raised as an action intent from the surface's position. Whenever the screen is empty,
// cannot be parsed, degrades or has nothing to draw, the native tile (the fallback) shows, and
// one "[chat]" line names the reason:
//
//   "пуст или не найден"  "не разобрался: " + error  the parser's reports joined by "; "
//   "в корне нечего рисовать — только макросы и импорты"
//
// Updates: a new markup text parses again (the cells are kept and bound to the new root); a new
// variables map (another object, even with equal contents) seeds the cells again; the same map
// object seeds nothing. Engine thread only.

#include "base/value.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

inline constexpr char16_t kChatMessageScreenPath[] = u"chrome/chat_message.quorl";

// The variables, in the order they are seeded; shared so that the surface can tell a new map
// from the one it was given before.
using ChatSurfaceVariables = std::shared_ptr<const std::vector<std::pair<QString, Value>>>;

// Why a screen text cannot be drawn (the reasons above), or none; for the panel, which checks the
// screen once when it loads.
[[nodiscard]] std::optional<QString> chatMessageScreenProblem(const QString& markup);

// Writes the one "[chat]" line of a screen that falls back to the native tile.
void logChatMessageFallback(const QString& path, const QString& reason);

class ChatMessageSurface final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString markup{};
        ChatSurfaceVariables variables{};
        std::function<tk::ViewPtr(tk::BuildContext&)> fallback{};
        std::function<bool(const QString& action)> onAction{};
        QString path = QString::fromUtf16(kChatMessageScreenPath);
    };
    TK_VIEW_CLASS(ChatMessageSurface)
    TK_VIEW_FACTORY(ChatMessageSurface)
    explicit ChatMessageSurface(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
