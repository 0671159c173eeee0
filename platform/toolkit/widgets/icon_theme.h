#pragma once

// The size, colour and opacity that Icon views below use unless they set their own.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/inherited.h"

#include <optional>

namespace tk {

struct IconThemeData {
    std::optional<double> size{};
    std::optional<Color> color{};
    std::optional<double> opacity{};

    // `other`'s set fields over these.
    [[nodiscard]] IconThemeData merge(const IconThemeData& other) const;
    // The toolkit's default: 24 pixels, black, opaque.
    static IconThemeData fallback() { return {24.0, Color(0xFF000000), 1.0}; }

    friend bool operator==(const IconThemeData&, const IconThemeData&) = default;
};

class IconTheme final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        IconThemeData data{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(IconTheme)
    TK_VIEW_FACTORY(IconTheme)
    explicit IconTheme(Props props)
        : InheritedView(props.key, props.child)
        , m_data(props.data)
    {}

    const IconThemeData& data() const { return m_data; }
    // The nearest icon theme merged over the fallback, depending on it.
    static IconThemeData of(BuildContext& context);
    // An IconTheme of `data` merged over the inherited one.
    static ViewPtr merge(IconThemeData data, ViewPtr child, KeyPtr key = {});

    bool updateShouldNotify(const InheritedView& oldView) const override
    {
        return static_cast<const IconTheme&>(oldView).m_data != m_data;
    }

private:
    IconThemeData m_data;
};

} // namespace tk
