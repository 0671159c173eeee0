#pragma once

// The kit's small controls, colours from the editor theme of their context, text in the
// interface font and icons from the Lucide font. None keeps state of its own: the host passes
// the value and receives changes through callbacks. What can be pressed is a stop of the Tab
// order, pressed by Enter and Space as by a tap, with a focus ring in its own corners.
//
//   QuorlButton            primary or secondary text button; without onPressed, disabled
//   QuorlIconButton        an icon that may be active (accent colour, a tinted ground when the
//                          accent was given)
//   QuorlChip              icon, label and a trailing view in an outlined row 26 high
//   QuorlToggle            a switch whose knob slides in 120 ms
//   QuorlSegmentedControl  equal segments, the selected one tinted; a tap reports its value
//
// Engine thread only.

#include "base/value.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/icon.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

enum class QuorlButtonVariant { primary, secondary };

class QuorlButton final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString label{};
        std::function<void()> onPressed{};
        QuorlButtonVariant variant = QuorlButtonVariant::primary;
        std::optional<tk::IconData> icon{};
        tk::ViewPtr trailing{};
    };
    TK_VIEW_CLASS(QuorlButton)
    TK_VIEW_FACTORY(QuorlButton)
    explicit QuorlButton(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

class QuorlIconButton final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::IconData icon{};
        std::function<void()> onPressed{};
        bool active = false;
        std::optional<tk::Color> activeColor{};
        QString tooltip{};
        double size = 16;
    };
    TK_VIEW_CLASS(QuorlIconButton)
    TK_VIEW_FACTORY(QuorlIconButton)
    explicit QuorlIconButton(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

enum class QuorlChipVariant { outlined };

class QuorlChip final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::IconData icon{};
        QString label{};
        tk::ViewPtr trailing{};
        QuorlChipVariant variant = QuorlChipVariant::outlined;
    };
    TK_VIEW_CLASS(QuorlChip)
    TK_VIEW_FACTORY(QuorlChip)
    explicit QuorlChip(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

class QuorlToggle final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        bool value = false;
        std::function<void(bool)> onChanged{};
        double width = 26;
        double height = 15;
    };
    TK_VIEW_CLASS(QuorlToggle)
    TK_VIEW_FACTORY(QuorlToggle)
    explicit QuorlToggle(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

class QuorlSegmentedControl final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Label and value of each segment, in order.
        std::vector<std::pair<QString, Value>> options{};
        Value value{};
        std::function<void(const Value&)> onChanged{};
        double height = 26;
        // Each segment's width; the segments share the width they are given when absent.
        std::optional<double> segmentWidth{};
    };
    TK_VIEW_CLASS(QuorlSegmentedControl)
    TK_VIEW_FACTORY(QuorlSegmentedControl)
    explicit QuorlSegmentedControl(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
