#pragma once

// Implicitly animated views: given new property values, they animate from what they show now to
// the new values over `duration` through `curve`, instead of jumping. A change mid-way starts a
// new run from the current in-between value. Nothing animates on the first build.
//
//   AnimatedContainer         colour, decoration, size, constraints, padding, margin, alignment,
//                             transform
//   AnimatedOpacity           opacity
//   AnimatedPadding           padding
//   AnimatedAlign             alignment, width and height factors
//   AnimatedPositioned        the six edges and sizes of a Positioned (directly in a Stack)
//   AnimatedDefaultTextStyle  the inherited text style
//
// Timing is the caller's: these views run their durations as given, also under reduced motion
// (a caller that wants changes applied at once under reduced motion passes zero, and keeps any
// start delay it folded into the curve). `onEnd` is called when a run completes.

#include "toolkit/animation/animation.h"
#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/paint.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <functional>
#include <optional>

namespace tk {

using quorl::Duration;

inline constexpr Duration kDefaultImplicitDuration = Duration::fromMilliseconds(300);

// What every implicitly animated view takes besides its values.
struct ImplicitAnimation {
    Duration duration = kDefaultImplicitDuration;
    CurvePtr curve{}; // linear when absent
    std::function<void()> onEnd{};
};

// The base of the implicitly animated views: each declares its Props (with an `animation`
// member) and a state that retargets its tweens.
class ImplicitlyAnimatedView : public StatefulView {
public:
    using StatefulView::StatefulView;
    virtual const ImplicitAnimation& animation() const = 0;
};

#define TK_IMPLICIT_VIEW(Name)                                                                     \
    TK_VIEW_CLASS(Name)                                                                            \
    TK_VIEW_FACTORY(Name)                                                                          \
    explicit Name(Props props)                                                                     \
        : ImplicitlyAnimatedView(props.key)                                                        \
        , m_props(std::move(props))                                                                \
    {}                                                                                             \
    const Props& props() const                                                                     \
    {                                                                                              \
        return m_props;                                                                            \
    }                                                                                              \
    const ImplicitAnimation& animation() const override                                            \
    {                                                                                              \
        return m_props.animation;                                                                  \
    }                                                                                              \
    std::unique_ptr<StateBase> createState() const override;                                       \
                                                                                                   \
private:                                                                                           \
    Props m_props;                                                                                 \
                                                                                                   \
public:

class AnimatedContainer final : public ImplicitlyAnimatedView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<AlignmentGeometry> alignment{};
        std::optional<EdgeInsetsGeometry> padding{};
        // Animated as the colour of a box decoration; with a decoration, that is used instead.
        std::optional<Color> color{};
        DecorationPtr decoration{};
        DecorationPtr foregroundDecoration{};
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<BoxConstraints> constraints{};
        std::optional<EdgeInsetsGeometry> margin{};
        std::optional<Matrix4> transform{};
        std::optional<AlignmentGeometry> transformAlignment{};
        // Clips the child to the decoration's shape, as a Container does; not animated.
        Clip clipBehavior = Clip::none;
        ViewPtr child{};
        ImplicitAnimation animation{};
    };
    TK_IMPLICIT_VIEW(AnimatedContainer)
};

class AnimatedOpacity final : public ImplicitlyAnimatedView {
public:
    struct Props {
        KeyPtr key{};
        double opacity = 1.0;
        ViewPtr child{};
        ImplicitAnimation animation{};
    };
    TK_IMPLICIT_VIEW(AnimatedOpacity)
};

class AnimatedPadding final : public ImplicitlyAnimatedView {
public:
    struct Props {
        KeyPtr key{};
        EdgeInsetsGeometry padding{};
        ViewPtr child{};
        ImplicitAnimation animation{};
    };
    TK_IMPLICIT_VIEW(AnimatedPadding)
};

class AnimatedAlign final : public ImplicitlyAnimatedView {
public:
    struct Props {
        KeyPtr key{};
        AlignmentGeometry alignment = Alignment::center();
        std::optional<double> widthFactor{};
        std::optional<double> heightFactor{};
        ViewPtr child{};
        ImplicitAnimation animation{};
    };
    TK_IMPLICIT_VIEW(AnimatedAlign)
};

class AnimatedPositioned final : public ImplicitlyAnimatedView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<double> left{};
        std::optional<double> top{};
        std::optional<double> right{};
        std::optional<double> bottom{};
        std::optional<double> width{};
        std::optional<double> height{};
        // The empty box when absent.
        ViewPtr child{};
        ImplicitAnimation animation{};
    };
    TK_IMPLICIT_VIEW(AnimatedPositioned)
};

class AnimatedDefaultTextStyle final : public ImplicitlyAnimatedView {
public:
    struct Props {
        KeyPtr key{};
        TextStyle style{};
        std::optional<TextAlign> textAlign{};
        bool softWrap = true;
        TextOverflow overflow = TextOverflow::clip;
        std::optional<int> maxLines{};
        ViewPtr child{};
        ImplicitAnimation animation{};
    };
    TK_IMPLICIT_VIEW(AnimatedDefaultTextStyle)
};

} // namespace tk
