/*
 * Collects the variables bound to an element's output keys and writes publications into them.
 * bind() filters the parameters into a list of key and variable pairs; a writer then looks up the
 * key of each write there and hands the value to the silent or the frame-safe write, depending on
 * its mode. Only the frame-safe write needs the anchor.
 */
#include "editor_builders/data_outputs.h"

#include "render/builders/element_outputs.h"
#include "render/quorl_params.h"

#include "element_parser/expressions/subscribe_variable.h"

#include <algorithm>

namespace quorl {

EditorDataOutputs EditorDataOutputs::bind(const QuorlParams& params, std::span<const QString> keys)
{
    EditorDataOutputs outputs;
    for (const QString& key : keys) {
        std::shared_ptr<QuorlSubscribeVariable> variable =
            params.rawValue(Value(key)).hostAs<QuorlSubscribeVariable>();
        // A member view reads through another variable's value: writing it would change nothing
        // the screen declared, so it is no output.
        if (!variable || dynamic_cast<const QuorlMemberSubscribeVariable*>(variable.get()))
            continue;
        outputs.m_bindings.push_back({key, std::move(variable)});
    }
    return outputs;
}

std::shared_ptr<QuorlSubscribeVariable> EditorDataOutputs::variable(QStringView key) const
{
    for (const Binding& binding : m_bindings) {
        if (binding.key == key)
            return binding.variable;
    }
    return nullptr;
}

bool EditorDataOutputs::sameBindings(const EditorDataOutputs& other) const
{
    // The four-iterator form also compares lengths. Pairs are matched by position, so the same
    // keys bound in another order count as different.
    return std::equal(m_bindings.begin(), m_bindings.end(), other.m_bindings.begin(),
                      other.m_bindings.end(), [](const Binding& a, const Binding& b) {
                          return a.key == b.key && a.variable == b.variable;
                      });
}

// The outputs are kept by reference, not copied, so they must outlive the writer.
EditorDataWriter::EditorDataWriter(const EditorDataOutputs& outputs, EditorPublishMode mode,
                                   tk::StateAnchor anchor)
    : m_outputs(outputs)
    , m_mode(mode)
    , m_anchor(std::move(anchor))
{}

void EditorDataWriter::write(QStringView key, const Value& value)
{
    const std::shared_ptr<QuorlSubscribeVariable> variable = m_outputs.variable(key);
    if (!variable)
        return;
    if (m_mode == EditorPublishMode::silent)
        quorlWriteSilently(variable, value);
    else
        quorlWriteFrameSafe(variable, value, m_anchor);
}

} // namespace quorl
