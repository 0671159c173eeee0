#pragma once

// Banner: a diagonal ribbon with a short message across one corner of its child, painted over
// the child (a "debug" or "beta" sash). By default a translucent dark red ribbon with white
// 10.2-pixel black-weight text in the top-end corner; start and end follow the text direction.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <optional>

namespace tk {

enum class BannerLocation { topStart, topEnd, bottomStart, bottomEnd };

class Banner final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        QString message{};
        BannerLocation location = BannerLocation::topEnd;
        std::optional<Color> color{};
        // Merged over the white 10.2 / 900 / 1.0 default.
        std::optional<TextStyle> textStyle{};
        // The ambient direction when absent.
        std::optional<TextDirection> textDirection{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Banner)
    TK_VIEW_FACTORY(Banner)
    explicit Banner(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

    // The default message style.
    [[nodiscard]] static TextStyle defaultTextStyle();

private:
    Props m_props;
};

} // namespace tk
