#include "editor_core/design_system_controller.h"

namespace quorl {

DesignSystemController::DesignSystemController()
    : modes([] { return QStringList{QStringLiteral("light"), QStringLiteral("dark")}; })
    , currentMode([] { return QStringLiteral("light"); })
    , readTokens([]() -> Task<DesignTokenCatalogues> { co_return DesignTokenCatalogues{}; })
    , readKits([]() -> Task<BrandKitState> { co_return BrandKitState{}; })
{}

void DesignSystemController::toggleGroup(const QString& name)
{
    if (!collapsed.remove(name))
        collapsed.insert(name);
    notifyListeners();
}

void DesignSystemController::clearError()
{
    if (error.isEmpty())
        return;
    error.clear();
    notifyListeners();
}

} // namespace quorl
