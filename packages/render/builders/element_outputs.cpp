/*
 * Finds the variables that output parameters name and stores results in them, with or without
 * running their listeners. A lookup may give null, and the write and publish functions take a null
 * output to mean that there is nothing to do. A silent write leaves the listeners uninformed. The
 * frame-safe and batched writes make up for that through one shared post-frame callback, which
 * holds the changed variables and the writer's anchor.
 */
#include "render/builders/element_outputs.h"

#include "render/builder_kinds.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <algorithm>

namespace quorl {

namespace {

// Notifies on behalf of a silent write, unless the writer went away first.
void notifyAfterFrame(std::vector<std::shared_ptr<QuorlSubscribeVariable>> variables,
                      tk::StateAnchor anchor)
{
    // The closure shares ownership of the variables, so they stay alive until the callback runs
    // even if the element drops them before.
    tk::Binding::current().scheduler().addPostFrameCallback(
        [variables = std::move(variables), anchor = std::move(anchor)](Duration) {
            if (!anchor.mounted())
                return;
            for (const auto& variable : variables)
                variable->notifyListeners();
        });
}

} // namespace

std::shared_ptr<QuorlSubscribeVariable> quorlOutputVariable(const QuorlParams& params,
                                                            const QString& key)
{
    return params.rawValue(Value(key)).hostAs<QuorlSubscribeVariable>();
}

std::shared_ptr<QuorlSubscribeVariable> quorlRequiredOutputVariable(const QuorlParams& params,
                                                                    const QString& key)
{
    const Value raw = params.rawValue(Value(key));
    // A missing output is allowed and gives null; only a present value that is no variable gets as
    // far as the throw.
    if (raw.isNull())
        return nullptr;
    if (auto variable = raw.hostAs<QuorlSubscribeVariable>())
        return variable;
    throw QuorlBuildFailure(u"The output \""_qs + key + u"\" must name a variable (@name)"_qs);
}

void quorlWriteSilently(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value)
{
    if (output && !(output->value() == value))
        output->setValueWithoutNotify(value);
}

void quorlWriteNotifying(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value)
{
    if (output && !(output->value() == value))
        output->setValue(value);
}

void quorlWriteFrameSafe(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value,
                         const tk::StateAnchor& anchor)
{
    if (!output || output->value() == value)
        return;
    // Inside a frame the value is still stored at once, so later reads in that frame see it; only
    // the listeners wait.
    if (!tk::Binding::current().scheduler().isInFrame()) {
        output->setValue(value);
        return;
    }
    output->setValueWithoutNotify(value);
    notifyAfterFrame({output}, anchor);
}

void QuorlBatchedOutputs::write(const std::shared_ptr<QuorlSubscribeVariable>& output,
                                const Value& value)
{
    if (!output || output->value() == value)
        return;
    output->setValueWithoutNotify(value);
    // A variable written to 1 and then to 2 keeps its first place and is notified once, when it
    // holds 2. It stays listed even if a later write restores the old value.
    if (std::find(m_changed.begin(), m_changed.end(), output) == m_changed.end())
        m_changed.push_back(output);
}

void QuorlBatchedOutputs::notifyAfterFrame(const tk::StateAnchor& anchor)
{
    if (m_changed.empty())
        return;
    // The exchange empties the list as the callback is queued, so later writes start a new batch.
    // The qualified name is needed because this method hides the free function.
    quorl::notifyAfterFrame(std::exchange(m_changed, {}), anchor);
}

std::shared_ptr<QuorlCallbackVariable>
quorlPublishAction(const std::shared_ptr<QuorlSubscribeVariable>& output,
                   std::function<Result<Value>()> operation)
{
    return quorlPublishAction(output, {},
                              [operation = std::move(operation)](const MapRef&) { return operation(); });
}

std::shared_ptr<QuorlCallbackVariable>
quorlPublishAction(const std::shared_ptr<QuorlSubscribeVariable>& output, QStringList argumentNames,
                   std::function<Result<Value>(const MapRef& arguments)> handler)
{
    if (!output)
        return nullptr;
    auto action = std::make_shared<QuorlCallbackVariable>(
        std::move(argumentNames), std::vector<QuorlCallbackVariable::Handler>{std::move(handler)});
    output->setValueWithoutNotify(Value(std::static_pointer_cast<HostObject>(action)));
    return action;
}

} // namespace quorl
