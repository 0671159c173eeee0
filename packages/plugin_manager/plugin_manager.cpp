/*
 * Drives the registered plug-ins through start-up and answers system-information queries from
 * them. Both start-up passes turn a plug-in's exception into an Error, so thrown and returned
 * failures share one reporting path: a console line with the message, then one with the kind.
 * Initialisation has to come first, because it drops the plug-ins that fail and getInfo() depends
 * on facts gathered there.
 */
#include "plugin_manager/plugin_manager.h"

#include "plugin_manager/agent_interface.h"
#include "plugin_manager/console_lines.h"
#include "plugin_manager/preview_guest.h"
#include "plugin_manager/startup_trace.h"

#include "common/app_logger.h"

#include "base/value_text.h"

#include "engine/engine_context.h"

#include <exception>
#include <typeinfo>

namespace quorl {

namespace {

// The second line of a failure report: what C++ has in place of a stack trace, the failure's
// kind and details.
QString failureDetails(const Error& error)
{
    QString line = u"[plugin_manager]   kind: " + error.kind;
    if (!error.data.isNull())
        line += u", details: " + valueToText(error.data);
    return line;
}

Error errorOf(const std::exception& e)
{
    return Error(QStringLiteral("exception"), QString::fromUtf8(e.what()));
}

// Runs `initialize()`, turning a throw (before or while awaiting) into an error.
Task<Result<void>> guardedInitialize(std::shared_ptr<PluginManagerInterface> plugin)
{
    // Both the call and the await sit inside the try: an initialize() that is not a coroutine can
    // throw before it returns a task.
    try {
        Task<Result<void>> initializing = plugin->initialize();
        co_return co_await std::move(initializing);
    } catch (const std::exception& e) {
        co_return tl::unexpected<Error>(errorOf(e));
    } catch (...) {
        co_return fail(QStringLiteral("exception"), QStringLiteral("unknown exception"));
    }
}

} // namespace

PluginManager& PluginManager::instance()
{
    return EngineContext::require().slot<PluginManager>();
}

Task<> PluginManager::initializeAll()
{
    // This local copy keeps the loop valid while failing plug-ins are unregistered, and a plug-in
    // registered during an await is not picked up by this pass.
    const std::vector<PluginRegistry::PluginRef> plugins = m_registry.getAll();
    for (const PluginRegistry::PluginRef& plugin : plugins) {
        // A skipped back-end stays registered, without a trace mark.
        if (isPreviewGuest() && dynamic_cast<AgentInterface*>(plugin.get()))
            continue;
        auto initializing = guardedInitialize(plugin);
        Result<void> result = co_await std::move(initializing);
        if (result) {
            StartupTrace::mark(u"plugin " + plugin->typeName());
            continue;
        }
        ConsoleLines::print(u"[plugin_manager] initialize failed for " + plugin->description() +
                            u" - unregistering: " + result.error().message);
        ConsoleLines::print(failureDetails(result.error()));
        // Once removed, the plug-in is no longer found by registerQuorlBuilders() or getInfo().
        m_registry.unregisterPlugin(plugin.get());
    }
}

void PluginManager::registerQuorlBuilders()
{
    for (const std::shared_ptr<QuorlInterface>& plugin : m_registry.getAllType<QuorlInterface>()) {
        // QuorlInterface does not derive from PluginManagerInterface, so this cross-cast gives
        // null for an object that implements only the former; its name then comes from typeid.
        auto* asPlugin = dynamic_cast<PluginManagerInterface*>(plugin.get());
        const QString name =
            asPlugin ? asPlugin->typeName() : LogFacade::displayTypeName(typeid(*plugin));
        Result<void> result;
        try {
            result = plugin->registerQuorlBuilders();
        } catch (const std::exception& e) {
            result = tl::unexpected<Error>(errorOf(e));
        }
        if (result) {
            StartupTrace::mark(u"builders " + name);
            continue;
        }
        ConsoleLines::print(u"[plugin_manager] registerQuorlBuilders failed for " +
                            (asPlugin ? asPlugin->description() : name) + u": " +
                            result.error().message);
        ConsoleLines::print(failureDetails(result.error()));
    }
}

Result<SystemInfo> PluginManager::getInfo() const
{
    // Only the first provider is asked, even if a later one already has its facts. Both failures
    // carry the kind "plugin.noInfo", so only the message tells them apart.
    std::shared_ptr<InfoInterface> info = m_registry.getFirst<InfoInterface>();
    if (!info)
        return fail(QStringLiteral("plugin.noInfo"),
                    QStringLiteral("No plug-in gives system information"));
    std::optional<SystemInfo> facts = info->systemInfo();
    if (!facts)
        return fail(QStringLiteral("plugin.noInfo"),
                    QStringLiteral("System information is asked for before it was gathered"));
    return *facts;
}

} // namespace quorl
