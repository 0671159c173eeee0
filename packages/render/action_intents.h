#pragma once

// The intents by which rendered markup reports user actions upwards. An action text (a button's
// "navigate:/home", a form's "form:submit") travels as a QuorlActionIntent to the nearest enclosing
// QuorlActions (quorl_actions.h); form fields talk to their enclosing form with the three form
// intents, which the form's state handles (form_view.h).
//
// Each invoke() delivers a new intent from the context to the nearest enclosing view that binds
// exactly that intent's class and answers that binding's result; with none, nothing happens and
// the answer is nothing.

#include "toolkit/widgets/actions.h"

#include <QString>

namespace tk {
class BuildContext;
}

namespace quorl {

class QuorlActionIntent final : public tk::Intent {
public:
    explicit QuorlActionIntent(QString action)
        : m_action(std::move(action))
    {}
    const QString& action() const { return m_action; }

    static std::optional<Value> invoke(const tk::BuildContext& context, QString action);

private:
    QString m_action;
};

class QuorlFormSubmitActionIntent final : public tk::Intent {
public:
    static std::optional<Value> invoke(const tk::BuildContext& context);
};

class QuorlFormClearActionIntent final : public tk::Intent {
public:
    explicit QuorlFormClearActionIntent(QString name)
        : m_name(std::move(name))
    {}
    // The form field's name.
    const QString& name() const { return m_name; }

    static std::optional<Value> invoke(const tk::BuildContext& context, QString name);

private:
    QString m_name;
};

class QuorlFormSaveActionIntent final : public tk::Intent {
public:
    QuorlFormSaveActionIntent(QString name, QString value)
        : m_name(std::move(name))
        , m_value(std::move(value))
    {}
    const QString& name() const { return m_name; }
    const QString& value() const { return m_value; }

    static std::optional<Value> invoke(const tk::BuildContext& context, QString name,
                                       QString value);

private:
    QString m_name;
    QString m_value;
};

} // namespace quorl
