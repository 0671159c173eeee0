#pragma once

// QuorlStepper: the kit's number field. Minus and plus buttons step by `step`; dragging across
// the number scrubs one step per 4 logical pixels; a tap focuses the number for typing. Numbers
// are kept inside [min, max] and, with `decimals` above 0, rounded to that many decimals; with
// 0 decimals a number is kept as it is and shown rounded to a whole number.
//
// The host owns the value: the stepper reports each new number to onChanged and the end of an
// interaction to onCommitted, and keeps only what an interaction in progress needs. Colours come
// from the editor theme. Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

// The rules of the stepper's numbers, apart from its view.
struct StepperRules {
    std::optional<double> min{};
    std::optional<double> max{};
    double step = 1;
    int decimals = 0;

    // With decimals, exactly that many; without, the nearest whole number (halves away from 0).
    [[nodiscard]] QString shown(double value) const;
    // Clamped to the bounds, then rounded to the decimals when there are any.
    [[nodiscard]] double kept(double value) const;
    // Clamped only: a typed number stays as typed.
    [[nodiscard]] double clamped(double value) const;
    // One step down (-1) or up (+1).
    [[nodiscard]] double stepped(double from, int direction) const;
    // The number a drag of `distance` pixels from `start` reaches: one step per 4 pixels.
    [[nodiscard]] double scrubbed(double start, double distance) const;
    // The trimmed text as a number ("1e2" is 100); none when it is not one.
    [[nodiscard]] static std::optional<double> parse(const QString& text);
};

class QuorlStepper final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        double value = 0;
        std::function<void(double)> onChanged{};
        std::function<void(double)> onCommitted{};
        std::optional<double> min{};
        std::optional<double> max{};
        double step = 1;
        int decimals = 0;
        QString suffix{};
        std::optional<double> width{};
    };
    TK_VIEW_CLASS(QuorlStepper)
    TK_VIEW_FACTORY(QuorlStepper)
    explicit QuorlStepper(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    [[nodiscard]] StepperRules rules() const
    {
        return {.min = m_props.min,
                .max = m_props.max,
                .step = m_props.step,
                .decimals = m_props.decimals};
    }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
