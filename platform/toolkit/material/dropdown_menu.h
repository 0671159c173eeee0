#pragma once

// DropdownMenu: a text field with a menu of entries under it. A tap on the field (or its arrow)
// opens the menu; choosing an entry puts its label into the field, closes the menu and reports
// the entry's value through onSelected.
//
// Typing searches: the first entry whose label holds the typed text (ignoring case) is
// highlighted, and with `enableFilter` only such entries are listed. In the field, Down and Up
// move the highlight (wrapping around), Enter chooses the highlighted entry, and Escape closes
// the menu. Enter on an empty field clears the selection and reports none; Enter on text that
// matches no entry puts the selected entry's label back. The field shows the label of the entry
// whose value is `initialSelection`, again whenever that value changes.
//
// Without a width the field is as wide as its widest entry. Entries are 48 high; a menu taller
// than `menuHeight` scrolls.
//
// Engine thread only.

#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tk {

struct DropdownMenuEntry {
    quorl::Value value{};
    QString label{};
    bool enabled = true;
};

class DropdownMenu final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<DropdownMenuEntry> entries{};
        std::optional<quorl::Value> initialSelection{};
        // The chosen entry's value; none when the selection is cleared.
        std::function<void(const std::optional<quorl::Value>&)> onSelected{};
        // Shown as the field's label.
        ViewPtr label{};
        std::optional<QString> hintText{};
        std::optional<double> width{};
        std::optional<double> menuHeight{};
        bool enabled = true;
        std::optional<TextStyle> textStyle{};
        bool enableFilter = false;
        bool enableSearch = true;
    };
    TK_VIEW_CLASS(DropdownMenu)
    TK_VIEW_FACTORY(DropdownMenu)
    explicit DropdownMenu(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    static constexpr double kEntryHeight = 48;

private:
    Props m_props;
};

} // namespace tk
