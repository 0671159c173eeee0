#pragma once

// The agent back-end picker: a compact chip with the active back-end's label that opens a menu of
// the router's back-ends. Engine thread only.

#include "toolkit/widgets/component.h"

#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace quorl {

// "Claude Code", "Local LLM", "DeepSeek", or the id itself.
[[nodiscard]] QString agentBackendLabel(const QString& id);

// A tooltip around a menu button; its face is an outlined chip with an icon, the label and a
// chevron; the menu marks the selected value. Choosing an entry reports it, also the selected one.
class PickerButton final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString label{};
        QString tooltip{};
        // (value, label) pairs in order.
        std::vector<std::pair<QString, QString>> options{};
        QString selected{};
        std::function<void(const QString&)> onSelected{};
    };
    TK_VIEW_CLASS(PickerButton)
    TK_VIEW_FACTORY(PickerButton)
    explicit PickerButton(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

class ChatBackendPicker final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString active{};
        QStringList backends{};
        std::function<void(const QString&)> onSelected{};
    };
    TK_VIEW_CLASS(ChatBackendPicker)
    TK_VIEW_FACTORY(ChatBackendPicker)
    explicit ChatBackendPicker(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
