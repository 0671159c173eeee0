#pragma once

// CustomSizeRow: the editor of the preview's custom device size, two fields of whole logical
// pixels. A field shows the integer part of its value; new values from the parent replace the
// text of the field whose value changed and leave the other (and its caret) alone. Submitting a
// field reports both sizes; a text that is no whole number from 1 to 10000 goes back to the value.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <functional>

namespace quorl {

class CustomSizeRow final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        double width = 375;
        double height = 667;
        std::function<void(double width, double height)> onChanged{};
    };
    TK_VIEW_CLASS(CustomSizeRow)
    TK_VIEW_FACTORY(CustomSizeRow)
    explicit CustomSizeRow(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
