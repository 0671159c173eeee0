#pragma once

// AiPublicationsScreen: the studio's "/publications" destination. It asks the controller for the
// account's publications when first built and shows the chrome document "chrome/publications"
// (the publications, downloads and saved paths through the "PublicationsData" element); without
// the document it shows a one-line notice. The document's actions:
//
//   "unpublish:" + project id            take that publication down
//   "download-artifact:" + app id        ask where to save the app's build, then download it
//   "reveal-artifact:" + app id          show the downloaded file in the file manager
//   "open-url:" + address                open the publication's address outside the editor
//
// An id that matches nothing does nothing (the action still counts as handled).
//
// Engine thread only; the services outlive the screen.

#include "ai_ui/publications/publications.h"
#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class Transfers;

struct PublicationsServices {
    std::shared_ptr<PlatformPublicationsController> controller{};
    // Opens an address outside the editor (only web, mail and telephone addresses).
    std::function<void(const QString& address)> openUrl{};
    // The path to save to (with the suggested name's extension when the chosen name lacks it),
    // none when the person cancels.
    std::function<Task<std::optional<QString>>(QString suggestedName)> chooseSaveLocation{};
    std::shared_ptr<Transfers> transfers{};
    // Whether the file exists and the file manager was asked to show it.
    std::function<bool(const QString& path)> reveal{};
    std::shared_ptr<SavedFiles> savedFiles{};
};

class AiPublicationsScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const PublicationsServices> services{};
        ChromeMarkupLoader chromeLoader{};
    };
    TK_VIEW_CLASS(AiPublicationsScreen)
    TK_VIEW_FACTORY(AiPublicationsScreen)
    explicit AiPublicationsScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Whether the action was the publications screen's.
bool handlePublicationsAction(std::shared_ptr<const PublicationsServices> services,
                              const QString& action);

// The first app over all publications (in list order) whose id is exactly `id`.
[[nodiscard]] std::optional<PublicationApp> findPublicationApp(
    const std::vector<Publication>& publications, const QString& id);

} // namespace quorl
