#pragma once

// Icons are glyphs of an icon font, chosen by code point or by ligature text (the Material Icons
// font draws "home" as one glyph). Icon draws one centred in a square of its size with a line
// height of 1, in the inherited IconTheme's size and colour unless it sets its own.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/widgets/component.h"

#include <QString>

namespace tk {

struct IconData {
    // The text that shapes into the glyph: one code point, or a ligature's name.
    QString glyph{};
    QString fontFamily{};

    static IconData codePoint(char32_t codePoint, QString fontFamily);
    static IconData ligature(QString name, QString fontFamily);
    // Icons of the bundled icon fonts.
    static IconData material(QString ligatureName);
    static IconData lucide(char32_t codePoint);

    friend bool operator==(const IconData&, const IconData&) = default;
};

class Icon final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        // No icon: an empty square of the size.
        std::optional<IconData> icon{};
        std::optional<double> size{};
        std::optional<Color> color{};
        std::optional<QString> semanticLabel{};
        std::optional<TextDirection> textDirection{};
    };
    TK_VIEW_CLASS(Icon)
    TK_VIEW_FACTORY(Icon)
    explicit Icon(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
