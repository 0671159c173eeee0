#pragma once

// A live text input of an editor data element (a filter, a query): when the screen passes a
// variable ("filter:$query", or a member of one), the element keeps it, listens to it and reads
// its current value whenever it needs it; a literal text is read once per build. Only text values
// count: anything else reads as the empty text.
//
// Made per build of the element; engine thread only.

#include "async/subscription.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorl {

class QuorlParams;
class QuorlSubscribeVariable;

class EditorTextInput {
public:
    EditorTextInput() = default;

    // The input under the key: its variable, else its literal text (empty when absent).
    [[nodiscard]] static EditorTextInput read(const QuorlParams& params, const QString& key);

    // The current text.
    [[nodiscard]] QString text() const;
    // The variable the input follows, or null for a literal.
    const std::shared_ptr<QuorlSubscribeVariable>& variable() const { return m_variable; }
    // Whether both follow the same variable, or are literals of the same text.
    [[nodiscard]] bool sameSource(const EditorTextInput& other) const;

    // Calls `changed` whenever the variable changes; an empty subscription for a literal.
    [[nodiscard]] Subscription listen(std::function<void()> changed) const;

private:
    std::shared_ptr<QuorlSubscribeVariable> m_variable;
    QString m_literal;
};

// A listener on a markup variable as a subscription: cancelling it removes the listener.
[[nodiscard]] Subscription listenToVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                                            std::function<void()> changed);

} // namespace quorl
