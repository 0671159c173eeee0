#pragma once

// The cloud part of a project window's top bar: the build button that opens the builds window,
// the sync button with its status text, and the account menu (sign-in, account switching, the
// project's cloud link). It follows the account state, the sync state and the builds
// controller's busy flag, and keeps no state of its own.
//
// Two forms: the studio header's "editor-builds" island shows only the build button (when the
// selected configuration builds, `showsHammer`), and signed out that button signs in; the native
// top bar shows the whole section.
//
// Engine thread only.

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorl {

// The builds icon (Lucide's hammer): the build button's and the builds window's.
inline constexpr char32_t kProjectBuildsIcon = 0xE0EC;

class PlatformAuthCubit;
class PlatformBuildsController;
class PlatformSyncService;

// The windows the section opens, as the editor plug-in shows them.
struct PlatformToolbarOpeners {
    // The project builds window.
    std::function<void(tk::BuildContext& context)> builds{};
    // The platform link dialog; true when the project is linked at its close.
    std::function<Task<bool>(tk::BuildContext& context)> link{};
    // The version history window.
    std::function<void(tk::BuildContext& context)> history{};
    // A finished sync's revision label, for the git session's commit on cloud publication.
    std::function<void(const QString& label)> cloudPublished{};
};

class PlatformToolbarSection final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Outlive the section.
        PlatformSyncService* sync = nullptr;
        std::shared_ptr<PlatformAuthCubit> auth{};
        std::shared_ptr<PlatformBuildsController> builds{};
        bool showBuilds = true;
        bool showSync = true;
        bool showAccountMenu = true;
        PlatformToolbarOpeners openers{};
    };
    TK_VIEW_CLASS(PlatformToolbarSection)
    TK_VIEW_FACTORY(PlatformToolbarSection)
    explicit PlatformToolbarSection(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    // Stateless in what it shows: the state only follows its notifiers.
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The account menu's entry values: "link", "history", "unlink", "switch:" + key, "add",
// "logout"; anything else does nothing.
[[nodiscard]] Task<> runAccountMenuChoice(tk::BuildContext& context,
                                          const PlatformToolbarSection::Props& props,
                                          QString choice);

} // namespace quorl
