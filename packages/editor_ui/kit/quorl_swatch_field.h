#pragma once

// QuorlSwatchField: a colour swatch (over a checkerboard, so transparency shows) with its hex
// text; a tap opens the colour picker below it, previewing every colour through onPreview while
// it is open. Confirming reports the colour to onChanged; cancelling, a tap outside the picker or
// on the swatch again closes it and, when a colour was previewed, previews `value` once more.
//
// The host owns the value. The picker lives in the nearest overlay while open; near the
// overlay's right edge it aligns to the swatch's right edge. Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class QuorlSwatchField final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Any text QuorlColor::parse takes.
        QString value{};
        std::function<void(const QString& color)> onChanged{};
        std::function<void(const QString& color)> onPreview{};
        double size = 28;
        bool showHex = true;
        QString placeholder = QStringLiteral("—");
        std::optional<QString> cancelLabel{};
        std::optional<QString> okLabel{};
    };
    TK_VIEW_CLASS(QuorlSwatchField)
    TK_VIEW_FACTORY(QuorlSwatchField)
    explicit QuorlSwatchField(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
