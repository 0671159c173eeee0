/*
 * Turns "design:" action texts into calls on the targets. The prefix and verb are parsed first,
 * then the verb picks a helper, which splits the remaining argument at its colons as far as that
 * command needs. Targets are optional: where one is missing the call is skipped, yet the action
 * still counts as handled.
 */
#include "editor_builders/design_system_actions.h"

#include "editor_builders/prefixed_action.h"

#include "editing/guest_inspector_bus.h"
#include "editor_core/design_system_controller.h"

namespace quorl {

namespace {

// "head:rest" split at the first ":"; the whole text and an empty rest without one.
std::pair<QString, QString> splitFirst(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {text, QString()};
    return {text.left(colon), text.mid(colon + 1)};
}

void runTokenEdit(DesignSystemController* controller, const QString& verb, const QString& argument)
{
    if (!controller)
        return;
    // For "light:color.accent:#112233" the mode is "light" and the rest "color.accent:#112233",
    // which the set branch splits again. For unset the rest is already the whole path.
    const auto [mode, rest] = splitFirst(argument);
    if (verb == u"unset") {
        (void)controller->write(mode, rest, std::nullopt);
        return;
    }
    // The value may itself hold ":" (a time, an address): only the first two split.
    const auto [path, value] = splitFirst(rest);
    (void)controller->write(mode, path, value);
}

void runKit(const DesignSystemActionTargets& targets, const QString& argument)
{
    // "detach" and "refresh" carry no id, so kitId is empty for them. An unknown command falls
    // through without effect.
    const auto [command, kitId] = splitFirst(argument);
    if (command == u"apply" && targets.applyKit)
        targets.applyKit(kitId);
    else if (command == u"detach" && targets.detachKit)
        targets.detachKit();
    else if (command == u"refresh" && targets.refreshKit)
        targets.refreshKit();
}

void runData(GuestInspectorBus* bus, const QString& argument)
{
    if (!bus)
        return;
    const auto [command, collection] = splitFirst(argument);
    // A clear without a collection name is ignored rather than passed on as an empty name.
    if (command == u"reload")
        (void)bus->refreshData();
    else if (command == u"clear" && !collection.isEmpty())
        (void)bus->clearCollection(collection);
}

} // namespace

bool handleDesignSystemAction(const QString& action, const DesignSystemActionTargets& targets)
{
    const std::optional<PrefixedAction> parsed = parsePrefixedAction(action, u"design:");
    if (!parsed)
        return false;
    const QString& verb = parsed->verb;
    if (verb == u"set" || verb == u"unset") {
        runTokenEdit(targets.controller, verb, parsed->argument);
    } else if (verb == u"toggle") {
        if (targets.controller)
            targets.controller->toggleGroup(parsed->argument);
    } else if (verb == u"clear-error") {
        if (targets.controller)
            targets.controller->clearError();
    } else if (verb == u"kit") {
        runKit(targets, parsed->argument);
    } else if (verb == u"data") {
        runData(targets.inspectorBus, parsed->argument);
    } else {
        // Only an unknown verb is refused here; an unknown kit or data command still returns true.
        return false;
    }
    return true;
}

} // namespace quorl
