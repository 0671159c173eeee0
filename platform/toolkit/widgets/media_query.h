#pragma once

// What a subtree knows about the window it is shown in: its logical size, device pixel ratio,
// text scaling, the system's brightness and reduced-motion preference, and the insets the system
// keeps (padding, view insets such as an on-screen keyboard).
//
// Dependents name the aspects they read, so a resize rebuilds only those that read the size:
//   const Size size = MediaQuery::sizeOf(context);
//
// MediaQueryFromView provides the data of the Binding's view and platform settings and follows
// their changes; the app root puts it at the top of the tree.

#include "toolkit/foundation/brightness.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/inherited.h"

namespace tk {

class Binding;

struct MediaQueryData {
    Size size{};
    double devicePixelRatio = 1.0;
    TextScaler textScaler{};
    Brightness platformBrightness = Brightness::light;
    EdgeInsets padding{};
    EdgeInsets viewInsets{};
    EdgeInsets viewPadding{};
    bool alwaysUse24HourFormat = false;
    // Reduced motion: animations should be skipped or shortened.
    bool disableAnimations = false;
    bool boldText = false;

    // The data of the Binding's current view and platform settings.
    static MediaQueryData fromBinding(const Binding& binding);

    friend bool operator==(const MediaQueryData&, const MediaQueryData&) = default;
};

// The parts of the data a dependent can depend on.
namespace MediaQueryAspect {
inline constexpr Aspects size = 1 << 0;
inline constexpr Aspects devicePixelRatio = 1 << 1;
inline constexpr Aspects textScaler = 1 << 2;
inline constexpr Aspects platformBrightness = 1 << 3;
inline constexpr Aspects padding = 1 << 4;
inline constexpr Aspects viewInsets = 1 << 5;
inline constexpr Aspects viewPadding = 1 << 6;
inline constexpr Aspects alwaysUse24HourFormat = 1 << 7;
inline constexpr Aspects disableAnimations = 1 << 8;
inline constexpr Aspects boldText = 1 << 9;
} // namespace MediaQueryAspect

class MediaQuery final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        MediaQueryData data{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(MediaQuery)
    TK_VIEW_FACTORY(MediaQuery)
    explicit MediaQuery(Props props)
        : InheritedView(props.key, props.child)
        , m_data(props.data)
    {}

    const MediaQueryData& data() const { return m_data; }

    // The nearest data, depending on all of it; null without a MediaQuery above.
    static const MediaQueryData* maybeOf(BuildContext& context, Aspects aspects = 0);
    // Single aspects, each with a default where no MediaQuery is above.
    static Size sizeOf(BuildContext& context);
    static double devicePixelRatioOf(BuildContext& context);
    static TextScaler textScalerOf(BuildContext& context);
    static Brightness platformBrightnessOf(BuildContext& context);
    static EdgeInsets paddingOf(BuildContext& context);
    static EdgeInsets viewInsetsOf(BuildContext& context);
    static bool disableAnimationsOf(BuildContext& context);
    static bool boldTextOf(BuildContext& context);

    bool updateShouldNotify(const InheritedView& oldView) const override;
    bool updateShouldNotifyDependent(const InheritedView& oldView, Aspects aspects) const override;

private:
    MediaQueryData m_data;
};

// Provides the Binding's view and platform settings as a MediaQuery and rebuilds it when they
// change.
class MediaQueryFromView final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(MediaQueryFromView)
    TK_VIEW_FACTORY(MediaQueryFromView)
    explicit MediaQueryFromView(Props props)
        : StatefulView(props.key)
        , m_child(std::move(props.child))
    {}
    const ViewPtr& child() const { return m_child; }
    std::unique_ptr<StateBase> createState() const override;

private:
    ViewPtr m_child;
};

} // namespace tk
