#pragma once

// AiHomeScreen: the studio's "/home" destination. It shows the chrome document "chrome/home"
// (whose data comes from the HomeData element) and hands its action texts to handleHomeAction;
// when the document cannot be shown it falls back to a native body: the account banner, the
// greeting, the prompt card (a prompt field that Enter submits, the back-end picker, attach, the
// kind switch, "Show variants" and Generate), and the first three recent projects.
//
// While it is on screen the home conversation knows the home screen is visible; the catalogue
// is asked for once, for the recent rows' state badges.
//
// Engine thread only; the services outlive the screen.

#include "ai_ui/screens/studio_screen_services.h"

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

struct AccountState;

class AiHomeScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const StudioScreenServices> services{};
    };
    TK_VIEW_CLASS(AiHomeScreen)
    TK_VIEW_FACTORY(AiHomeScreen)
    explicit AiHomeScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// "Good morning, ann" / "Добрый день, ann" from the hour and the account's e-mail; "Welcome" /
// "Добро пожаловать" when the part before the at sign is empty.
[[nodiscard]] QString homeGreeting(int hour, const QString& email, bool russian);

enum class HomeBannerKind { none, warning, neutral };
struct HomeBanner {
    HomeBannerKind kind = HomeBannerKind::none;
    QString text;
    // Empty: no button.
    QString button;
};
[[nodiscard]] HomeBanner homeAccountBanner(const AccountState& state, bool russian);

// Whether Generate may be pressed for this prompt text.
[[nodiscard]] bool homePromptSubmittable(const QString& text);

} // namespace quorl
