#pragma once

// The kit's colour picker: a preview bar over a checkerboard, sliders for red, green, blue and
// alpha (0 to 255), a hex field, and cancel and confirm buttons. Every change is reported as
// colour text to onPreview; confirming reports the final text to onPick. Text typed into the hex
// field that does not parse leaves the channels as they were.
//
// QuorlCheckerboard is the backdrop that shows transparency: 4-pixel squares, white where
// column + row is even, #FFCCCCCC elsewhere, with corners of radius 2, its child drawn on top.
//
// Colours come from the editor theme, texts from the editor localisations. Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorl {

class QuorlColorPicker final : public tk::StatefulView {
public:
    static constexpr double kWidth = 248;

    struct Props {
        tk::KeyPtr key{};
        std::uint32_t initial = 0xFF000000u;
        std::function<void(const QString& color)> onPreview{};
        std::function<void(const QString& color)> onPick{};
        std::function<void()> onCancel{};
        std::optional<QString> cancelLabel{};
        std::optional<QString> okLabel{};
    };
    TK_VIEW_CLASS(QuorlColorPicker)
    TK_VIEW_FACTORY(QuorlColorPicker)
    explicit QuorlColorPicker(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class QuorlCheckerboard final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        // The edge; the width when `width` is set.
        double size = 28;
        // A bar rather than a square (the picker's preview).
        std::optional<double> width{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlCheckerboard)
    TK_VIEW_FACTORY(QuorlCheckerboard)
    explicit QuorlCheckerboard(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
