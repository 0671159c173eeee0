/*
 * Turns an inspector action string into one step on the selection or the edit session. The text
 * after the prefix is split at its first colon into a verb and an argument, and the verbs that
 * write a value split the argument once more. Parameter edits all go to one coroutine, which finds
 * the selected node, checks the value against the vocabulary, builds a set or unset command and
 * hands it to the session. Errors in an edit reach the user through the session; the boolean
 * result only tells whether the verb was known.
 */
#include "editing/inspector_actions.h"

#include "vocabulary/builder_metadata.h"
#include "async/task.h"
#include "base/number_text.h"
#include "editing/edit_command.h"
#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editing/inspector_param_types.h"

#include <QStringList>

#include <cstdint>

namespace quorl {

namespace {

const QString kPrefix = QStringLiteral("inspector:");

enum class EditMode { Commit, Preview };

// Splits at the first ":"; the rest is nothing when there is none.
std::pair<QString, std::optional<QString>> splitAtColon(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {text, std::nullopt};
    return {text.left(colon), text.mid(colon + 1)};
}

// Every blank splits, so two blanks in a row give an empty name between them.
QStringList pathOf(const QString& text)
{
    return text.split(u' ');
}

// The path, value and registry provider are held by value because the coroutine can outlast the
// action string they came from. The selection and the session are held by reference and must
// outlive it.
Task<> runParameterEdit(BuilderRegistryProvider registry, EditSelectionController& selection,
                        EditSessionController& session, QStringList path,
                        std::optional<QString> value, EditMode mode, bool russian)
{
    const std::optional<InspectorTreeNode> node = selectedNode(selection);
    if (!node || !node->source) {
        session.reportError(russian ? QStringLiteral("Элемент не выделен")
                                    : QStringLiteral("No element is selected"));
        co_return;
    }
    // An empty surface id counts as no artboard, so the command never carries an empty one.
    std::optional<QString> artboardId;
    if (selection.surfaceId() && !selection.surfaceId()->isEmpty())
        artboardId = selection.surfaceId();

    std::shared_ptr<const EditCommand> command;
    if (!value) {
        command = std::make_shared<UnsetParamCommand>(*node->source, path, artboardId);
    } else {
        // Both the provider and the registry it yields may be absent. No descriptor is found then,
        // the type falls back to text, and a typed 16 is written as "16" with quotes.
        const BuilderRegistry* vocabulary = registry ? registry() : nullptr;
        const std::optional<ParamDescriptor> descriptor =
            paramDescriptorFor(vocabulary, node->name, path);
        const InspectorFieldType type =
            descriptor ? fieldTypeFor(vocabulary, *descriptor) : InspectorFieldType::text;
        const ParamValueCheck check =
            checkParamValue(*value, optionsFor(vocabulary, descriptor), type, russian);
        if (!check.value) {
            session.reportError(check.error.value_or(unparsedValueMessage(russian)));
            co_return;
        }
        command = std::make_shared<SetParamCommand>(*node->source, path, *check.value,
                                                    descriptor ? descriptor->alias : std::nullopt,
                                                    artboardId);
    }
    // The result of a preview is dropped, while the outcome of a commit replaces the session's
    // error below. A value refused by the check above is reported in both modes.
    if (mode == EditMode::Preview) {
        auto previewing = session.preview(std::move(command));
        co_await std::move(previewing);
        co_return;
    }
    auto applying = session.apply(std::move(command), russian);
    const std::optional<QString> failure = co_await std::move(applying);
    session.reportError(failure.value_or(QString()));
}

} // namespace

std::optional<InspectorTreeNode> selectedNode(const EditSelectionController& selection)
{
    if (!selection.selectedId())
        return std::nullopt;
    // With duplicate ids the first node wins. An id that is no longer in the list gives nothing,
    // the same as no selection.
    for (const InspectorTreeNode& node : *selection.nodes()) {
        if (node.id == *selection.selectedId())
            return node;
    }
    return std::nullopt;
}

bool handleInspectorAction(const QString& action, const BuilderRegistryProvider& registry,
                           EditSelectionController& selection, EditSessionController& session,
                           const std::function<void(const QString& group)>& onToggleGroup,
                           bool russian)
{
    if (!action.startsWith(kPrefix))
        return false;
    // "inspector:set:padding:16" gives the verb "set" and the rest "padding:16", which the "set"
    // branch splits into "padding" and "16". Later colons stay in the value.
    const auto [verb, rest] = splitAtColon(action.mid(kPrefix.size()));
    const QString argument = rest.value_or(QString());
    if (verb == u"toggle") {
        if (onToggleGroup)
            onToggleGroup(argument);
    } else if (verb == u"clear-error") {
        session.clearError();
    } else if (verb == u"chain") {
        // The range is checked before the cast to int. A bad index does nothing, yet the action
        // still counts as handled.
        if (const std::optional<std::int64_t> index = parseInteger(argument);
            index && *index >= INT32_MIN && *index <= INT32_MAX)
            selection.selectChainLink(int(*index));
    } else if (verb == u"unset") {
        runParameterEdit(registry, selection, session, pathOf(argument), std::nullopt,
                         EditMode::Commit, russian);
    } else if (verb == u"insert") {
        // The variable comes before the path here: "insert:count:padding" writes $count to
        // padding. The leading $ lets it pass whatever the parameter's type.
        const auto [name, path] = splitAtColon(argument);
        if (path)
            runParameterEdit(registry, selection, session, pathOf(*path), QString(u'$' + name),
                             EditMode::Commit, russian);
    } else if (verb == u"set" || verb == u"preview") {
        const auto [path, value] = splitAtColon(argument);
        // "set:padding" has no value and does nothing, but "set:padding:" has an empty one, which
        // goes on to the check and is reported as an error.
        if (value)
            runParameterEdit(registry, selection, session, pathOf(path), value,
                             verb == u"set" ? EditMode::Commit : EditMode::Preview, russian);
    } else {
        return false;
    }
    return true;
}

} // namespace quorl
