#pragma once

// The look of Cupertino-style components: brightness, the primary colour and its contrasting
// colour, the page and bar backgrounds, and the base text style. Unset values resolve against
// the brightness (the ambient platform brightness when the theme sets none), and so do the
// dynamic system colours of the metrics table (fills, labels, separators, backgrounds).

#include "toolkit/cupertino/cupertino_metrics.h"
#include "toolkit/foundation/brightness.h"
#include "toolkit/foundation/color.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/inherited.h"

#include <optional>

namespace tk {

struct CupertinoThemeData {
    std::optional<Brightness> brightness{};
    std::optional<Color> primaryColor{};
    std::optional<Color> primaryContrastingColor{};
    std::optional<Color> scaffoldBackgroundColor{};
    std::optional<Color> barBackgroundColor{};
    std::optional<TextStyle> textStyle{};

    // Every value set, for `fallbackBrightness` where the data names no brightness.
    [[nodiscard]] CupertinoThemeData resolve(Brightness fallbackBrightness) const;
    // A system colour in this theme's brightness (light when it names none).
    [[nodiscard]] Color resolveColor(const ios::DynamicColor& color) const
    {
        return color.resolve(brightness.value_or(Brightness::light));
    }

    friend bool operator==(const CupertinoThemeData&, const CupertinoThemeData&) = default;
};

class CupertinoTheme final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        CupertinoThemeData data{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(CupertinoTheme)
    TK_VIEW_FACTORY(CupertinoTheme)
    explicit CupertinoTheme(Props props)
        : InheritedView(props.key, props.child)
        , m_data(std::move(props.data))
    {}

    const CupertinoThemeData& data() const { return m_data; }
    // The nearest theme resolved against the platform brightness, depending on both.
    static CupertinoThemeData of(BuildContext& context);

    bool updateShouldNotify(const InheritedView& oldView) const override
    {
        return static_cast<const CupertinoTheme&>(oldView).m_data != m_data;
    }

private:
    CupertinoThemeData m_data;
};

} // namespace tk
