#pragma once

// The outputs of an editor data element: the variables a screen bound to the element's fixed
// output keys, and how the element writes them.
//
// A screen binds an output by giving its key a declaration, "title:@title": the markup runtime
// makes a fresh variable, declares it in the element's scope and hands the element the variable
// itself. The element keeps the variables of its configuration and writes every bound output on
// every publication; an unbound key (left out, a literal, or a member view of another variable)
// is never written.
//
// Values compare as the markup runtime compares them: texts, numbers and flags by value, lists
// and maps by identity. So republishing an unchanged scalar notifies nobody, while a freshly
// built list notifies every time (publish a shared constant to stay quiet).
//
// Made per build of the element; engine thread only.

#include "base/value.h"

#include "toolkit/widgets/component.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quorl {

class QuorlParams;
class QuorlSubscribeVariable;

// How one publication writes: `silent` stores changed values and tells nobody (a first
// publication made while the screen is built, so that the children read the values directly);
// `notifying` tells the listeners of each changed variable (inside a frame, right after it).
enum class EditorPublishMode { silent, notifying };

class EditorDataOutputs {
public:
    struct Binding {
        QString key;
        std::shared_ptr<QuorlSubscribeVariable> variable;
    };

    EditorDataOutputs() = default;

    // The plain variables the element's parameters hold under `keys`; the other keys are left
    // out.
    [[nodiscard]] static EditorDataOutputs bind(const QuorlParams& params,
                                                std::span<const QString> keys);

    // The variable bound to the key, or null.
    [[nodiscard]] std::shared_ptr<QuorlSubscribeVariable> variable(QStringView key) const;
    [[nodiscard]] bool isBound(QStringView key) const { return variable(key) != nullptr; }
    [[nodiscard]] bool empty() const { return m_bindings.empty(); }
    const std::vector<Binding>& bindings() const { return m_bindings; }

    // Whether both bind the same keys to the same variable objects.
    [[nodiscard]] bool sameBindings(const EditorDataOutputs& other) const;

private:
    std::vector<Binding> m_bindings;
};

// One publication of an element: write(key, value) for every output, bound or not.
class EditorDataWriter {
public:
    // `anchor` is the writing element's state: notifications deferred to the end of a frame are
    // dropped once it is unmounted.
    EditorDataWriter(const EditorDataOutputs& outputs, EditorPublishMode mode,
                     tk::StateAnchor anchor);

    // Writes the value into the variable bound to the key; nothing when the key is unbound or
    // the value equals the current one.
    void write(QStringView key, const Value& value);
    EditorPublishMode mode() const { return m_mode; }

private:
    const EditorDataOutputs& m_outputs;
    EditorPublishMode m_mode;
    tk::StateAnchor m_anchor;
};

} // namespace quorl
