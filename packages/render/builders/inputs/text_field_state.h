#pragma once

// The state a text element needs beyond one build, in three small stateful views that the text
// field builders wrap around the toolkit's text field:
//
//   QuorlBoundTextField        the text lives in a markup variable; field and variable are kept
//                              equal both ways (a member path such as user.name is shown and
//                              followed, but typing does not write into it)
//   QuorlOwnControllerTextField the field owns its text, seeded once from a literal
//   QuorlControlledField       a focus node of its own with a key handler: the field's name for
//                              the ambient "input" API, the word at the caret and the focus
//                              published into variables, key bindings, submit on Enter
//
// Each builds its content through a function of the builder, so one builder produces the field
// in every mode. The bound and own-controller states own the text controller; the controlled
// field only borrows it.
//
// Engine thread only.

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/shortcuts.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tk {
class TextEditingController;
}

namespace quorl {

class QuorlSubscribeVariable;
class QuorlValueNotifier;

// Told the new text on every change the user makes.
using QuorlTextChanged = std::function<void(const QString& text)>;

class QuorlBoundTextField final : public tk::StatefulView {
public:
    using Builder =
        std::function<tk::ViewPtr(tk::TextEditingController&, const QuorlTextChanged& changed)>;
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<QuorlValueNotifier> notifier{};
        Builder builder{};
    };
    TK_VIEW_CLASS(QuorlBoundTextField)
    TK_VIEW_FACTORY(QuorlBoundTextField)
    explicit QuorlBoundTextField(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The text a bound value shows: a text as it is, none as the empty text, any other value in its
// printed form.
[[nodiscard]] QString quorlBoundText(const Value& value);

class QuorlOwnControllerTextField final : public tk::StatefulView {
public:
    using Builder = std::function<tk::ViewPtr(tk::TextEditingController&)>;
    struct Props {
        tk::KeyPtr key{};
        // The text to start with; later changes are not applied (the user's text stays).
        QString initialText{};
        Builder builder{};
    };
    TK_VIEW_CLASS(QuorlOwnControllerTextField)
    TK_VIEW_FACTORY(QuorlOwnControllerTextField)
    explicit QuorlOwnControllerTextField(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Declared key bindings of a field, tried in declaration order before the field sees the key.
struct QuorlKeyBindings {
    bool enabled = true;
    std::vector<std::pair<tk::SingleActivator, std::function<void()>>> bindings;
};

class QuorlControlledField final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // The name for the "input" API ("" registers nothing) and the runtime scope it is in.
        QString id{};
        QString scopeId{};
        tk::TextEditingController* controller = nullptr;
        QuorlTextChanged syncToVariable{};
        std::optional<QuorlKeyBindings> keyBindings{};
        // Present exactly when Enter submits.
        std::function<void()> onSubmit{};
        std::function<tk::ViewPtr(const tk::FocusNodePtr&)> fieldBuilder{};
        // Outputs; null when the parameter names no variable.
        std::shared_ptr<QuorlSubscribeVariable> token{};
        std::shared_ptr<QuorlSubscribeVariable> tokenStart{};
        std::shared_ptr<QuorlSubscribeVariable> focused{};
    };
    TK_VIEW_CLASS(QuorlControlledField)
    TK_VIEW_FACTORY(QuorlControlledField)
    explicit QuorlControlledField(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    bool publishesToken() const { return m_props.token || m_props.tokenStart; }
    bool publishesFocus() const { return bool(m_props.focused); }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
