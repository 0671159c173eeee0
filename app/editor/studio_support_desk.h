#pragma once

// The window's support request form over the support desk client: the identity and offer flag
// of the account, the support context of the moment, the desktop's file dialog for several files
// and a client on the support base address. This build has no platform client, so no access
// token can be had: uploads and tickets fail as signed out (the help document says so).
//
// Engine thread only.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class PlatformAuthCubit;
class SupportController;

struct StudioSupportFacts {
    // The open project's folder, or none.
    std::function<std::optional<QString>()> projectDir{};
};

[[nodiscard]] std::shared_ptr<SupportController>
makeStudioSupportController(std::shared_ptr<PlatformAuthCubit> account, StudioSupportFacts facts);

} // namespace quorl
