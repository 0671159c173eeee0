#pragma once

// The reactive variables of the markup language. QuorlSubscribeVariable is an observable value
// cell: markup documents declare them ("@count:0"), data elements publish through them, and
// expressions read them and are evaluated again when they change. QuorlMemberSubscribeVariable is
// the read-only view of a member inside a variable's value (user.address.city) that variable
// lookups make for dotted names.
//
// Variables are shared (by the element tree, the expressions that read them and subscribers) and
// always held by shared pointers; nothing here owns one. They belong to one engine and are used
// on its thread only; notification is synchronous.

#include "base/value.h"
#include "element_parser/expressions/listenable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorl {

class QuorlSubscribeVariable : public HostObject,
                               public QuorlListenable,
                               public QuorlNotifiable,
                               public std::enable_shared_from_this<QuorlSubscribeVariable> {
public:
    // A new variable holding `initial`, with the engine's next id.
    [[nodiscard]] static std::shared_ptr<QuorlSubscribeVariable> create(Value initial = {});
    explicit QuorlSubscribeVariable(Value initial);

    // Unique within the engine; taken from a counter that every new variable (member views
    // included) moves on by one.
    std::int64_t id() const { return m_id; }

    // ---- Value

    virtual Value value() const { return m_value; }
    // Stores a value that differs from the current one (numbers by value, texts by content,
    // collections and objects by identity) and notifies the listeners, or, while a notification
    // batch is open, hands the variable to the batch. An equal value changes nothing.
    virtual void setValue(Value value);
    // Stores a value that differs without notifying anyone.
    virtual void setValueWithoutNotify(Value value);
    // Lets go of the value and the listeners without telling anyone, when the document that
    // declared the variable is released: what the value held (a callback whose body reads this
    // variable, say) no longer keeps the variable alive, nor it the callback.
    void release();

    // ---- Listeners

    // Appends the listener unless the same handle is listed already.
    void addListener(const QuorlListener& listener) override;
    // Removes the listed entry of that handle, if any.
    void removeListener(const QuorlListener& listener) override;
    // Calls the listeners in order. The round walks the list by index and reads its length at
    // every step, so a listener added during the round is called in it and a removed one is not.
    // A listener that throws ends the round: the ones after it are not called this time.
    void notifyListeners() override;
    const std::vector<QuorlListener>& listeners() const { return m_listeners; }

    // ---- HostObject

    QString typeName() const override;
    // "<" + the value's type name + ":" + the value + ">", for example "<int:5>".
    QString toText() const override;

private:
    std::int64_t m_id;
    std::vector<QuorlListener> m_listeners;
    Value m_value;
};

class QuorlMemberSubscribeVariable final : public QuorlSubscribeVariable {
public:
    [[nodiscard]] static std::shared_ptr<QuorlMemberSubscribeVariable>
    create(std::shared_ptr<QuorlSubscribeVariable> base, QStringList path);
    QuorlMemberSubscribeVariable(std::shared_ptr<QuorlSubscribeVariable> base, QStringList path);

    const std::shared_ptr<QuorlSubscribeVariable>& base() const { return m_base; }
    const QStringList& path() const { return m_path; }
    // The plain variable at the bottom of the base chain, whose notifications cover every member
    // view built on it.
    QuorlSubscribeVariable& plainBase() const;

    // The member at `path` inside the base's current value.
    Value value() const override;
    // Member views are read-only: writes change nothing.
    void setValue(Value) override {}
    void setValueWithoutNotify(Value) override {}

    // Forwarded to the plain variable at the bottom of the base chain; the view's own list stays
    // empty.
    void addListener(const QuorlListener& listener) override;
    void removeListener(const QuorlListener& listener) override;

    // "<member:" + the path joined by "." + "=" + the value + ">".
    QString toText() const override;

private:
    std::shared_ptr<QuorlSubscribeVariable> m_base;
    QStringList m_path;
};

// The variable (plain or member view) a value holds, or null.
[[nodiscard]] std::shared_ptr<QuorlSubscribeVariable> quorlVariableOf(const Value& value);
[[nodiscard]] inline bool isQuorlVariable(const Value& value)
{
    return quorlVariableOf(value) != nullptr;
}

// Walks a dotted member path through a value: a map gives its entry (null when absent), a list the
// item at the segment read as an index within range (else null); anything else ends with null. An
// empty path gives the value itself.
[[nodiscard]] Value walkMemberPath(const Value& value, const QStringList& path);

} // namespace quorl
