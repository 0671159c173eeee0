#pragma once

// QuorlValueNotifier: a two-way binding over one markup variable, handed to builders whose views
// write back (text fields, toggles, popovers). Reading gives the variable's current value (a
// member view's value at its path); writing a different value stores it in a plain variable and
// notifies its listeners (or queues the notification while notifications are batched); writes
// through a member view are ignored.
//
// Shares the variable with the element tree; used on the engine's thread only.

#include "base/value.h"
#include "element_parser/expressions/listenable.h"

#include <QString>

#include <memory>

namespace quorl {

class QuorlSubscribeVariable;

class QuorlValueNotifier {
public:
    // `typeName` names the kind of value the builder expects, for the text form.
    explicit QuorlValueNotifier(std::shared_ptr<QuorlSubscribeVariable> variable,
                                QString typeName = u"dynamic"_qs);

    // The binding of an expression parameter ({...}), read through the expression's variable:
    // what is written into it lasts only until the expression computes again, so a text field
    // does not write.
    [[nodiscard]] static std::shared_ptr<QuorlValueNotifier>
    followingExpression(std::shared_ptr<QuorlSubscribeVariable> variable);

    const std::shared_ptr<QuorlSubscribeVariable>& variable() const { return m_variable; }
    [[nodiscard]] bool followsExpression() const { return m_followsExpression; }

    [[nodiscard]] Value value() const;
    void setValue(const Value& value);

    // On the variable: a plain variable lists a listener once; removing an absent one does
    // nothing.
    void addListener(const QuorlListener& listener);
    void removeListener(const QuorlListener& listener);

    // "<ValueNotifier:" + the type name + ":" + the value + ">".
    [[nodiscard]] QString toString() const;

private:
    std::shared_ptr<QuorlSubscribeVariable> m_variable;
    QString m_typeName;
    bool m_followsExpression = false;
};

} // namespace quorl
