/*
 * Implements the parts of a data element that do not depend on its view class: reading its
 * configuration, collecting subscriptions and publishing. A change seen by a watch list ends in
 * serviceChanged, which publishes through publishNow and then, unless the element opts out,
 * rebuilds.
 */
#include "editor_builders/data_element.h"

#include "render/quorl_params.h"

#include "element_parser/expressions/subscribe_variable.h"

namespace quorl {

EditorDataBuilder::EditorDataBuilder(QString name)
    : QuorlMultiWidgetBuilder(std::move(name))
{}

EditorDataConfig EditorDataBuilder::configOf(const QuorlParams& params,
                                             const std::vector<QuorlElementRef>& children,
                                             std::span<const QString> outputKeys)
{
    return EditorDataConfig{.key = params.getWidgetKey(),
                            .slots = QuorlLifecycleSlots::fromChildren(children),
                            .outputs = EditorDataOutputs::bind(params, outputKeys)};
}

void EditorWatches::add(ChangeNotifier& notifier)
{
    m_subscriptions.push_back(notifier.addListener(m_changed));
}

void EditorWatches::add(const std::shared_ptr<QuorlSubscribeVariable>& variable)
{
    // An input without a variable is skipped, so callers need not check.
    if (variable)
        m_subscriptions.push_back(listenToVariable(variable, m_changed));
}

void EditorWatches::add(const EditorTextInput& input)
{
    add(input.variable());
}

void EditorWatches::keep(Subscription subscription)
{
    m_subscriptions.push_back(std::move(subscription));
}

EditorDataStateCore::~EditorDataStateCore() = default;

void EditorDataStateCore::publishNow(EditorPublishMode mode)
{
    // The writer is made anew each time, so it uses the outputs of the current configuration.
    EditorDataWriter writer(config().outputs, mode, stateAnchor());
    publish(writer);
}

void EditorDataStateCore::serviceChanged()
{
    if (!stateAnchor().mounted())
        return;
    // Publishing comes first, so the rebuild runs with the new values already written.
    publishNow(EditorPublishMode::notifying);
    if (rebuildsOnChange())
        rebuild();
}

} // namespace quorl
