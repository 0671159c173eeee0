/*
 * Holds the defaults that plug-ins inherit and the interfaces' out-of-line destructors.
 */
#include "plugin_manager/plugin_interfaces.h"

#include "common/app_logger.h"

#include <typeinfo>

namespace quorl {

PluginManagerInterface::~PluginManagerInterface() = default;

Task<Result<void>> PluginManagerInterface::initialize()
{
    co_return Result<void>();
}

QString PluginManagerInterface::typeName() const
{
    // The class is polymorphic, so typeid gives the concrete plug-in's type, not
    // PluginManagerInterface.
    return LogFacade::displayTypeName(typeid(*this));
}

QuorlInterface::~QuorlInterface() = default;
InfoInterface::~InfoInterface() = default;

} // namespace quorl
