#pragma once

// CustomSizeRow: the editor of the preview's custom device size, two digit-only fields of logical
// pixels, "×" between them and "px" after. A field shows the integer part of its value; new
// values from the parent replace the text of the field whose value changed and leave the other
// (and its caret) alone. Enter in either field reports both sizes, each clamped to 100..7680; an
// empty field reports the current value of its side.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class CustomSizeRow final : public tk::StatefulView {
public:
    static constexpr double kMinSide = 100;
    static constexpr double kMaxSide = 7680;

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

// A field's text as a side: the number clamped to the row's range; none when it is no number.
[[nodiscard]] std::optional<double> customSideOf(const QString& text);

} // namespace quorl
