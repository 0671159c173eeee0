#pragma once

// Views that follow an animation: AnimatedBuilder rebuilds on every change of an animation, and
// the transitions apply one animated effect to their child:
//
//   FadeTransition      opacity = the animation's value
//   ScaleTransition     scale = the value, about `alignment`
//   RotationTransition  turns = the value (1 is a full turn), about `alignment`
//   SlideTransition     offset = lerp(begin, end, value), in fractions of the child's size
//   FractionalTranslation  the fixed form of the slide
//
// A fixed value is an AlwaysStoppedAnimation. The animation is shared (its owner, usually a
// state, keeps it alive as long as it builds these views).

#include "toolkit/animation/animation.h"
#include "toolkit/foundation/alignment.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/render_object_view.h"

#include <functional>

namespace tk {

class AnimatedBuilder final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        AnimationPtr animation{};
        // Called with the context and `child` on every change.
        std::function<ViewPtr(BuildContext&, const ViewPtr& child)> builder{};
        // Built once and handed to the builder, so it is not rebuilt with every frame.
        ViewPtr child{};
    };
    TK_VIEW_CLASS(AnimatedBuilder)
    TK_VIEW_FACTORY(AnimatedBuilder)
    explicit AnimatedBuilder(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class FadeTransition final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        AnimationPtr opacity{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(FadeTransition)
    TK_VIEW_FACTORY(FadeTransition)
    explicit FadeTransition(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class ScaleTransition final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        AnimationPtr scale{};
        Alignment alignment = Alignment::center();
        ViewPtr child{};
    };
    TK_VIEW_CLASS(ScaleTransition)
    TK_VIEW_FACTORY(ScaleTransition)
    explicit ScaleTransition(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class RotationTransition final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        AnimationPtr turns{};
        Alignment alignment = Alignment::center();
        ViewPtr child{};
    };
    TK_VIEW_CLASS(RotationTransition)
    TK_VIEW_FACTORY(RotationTransition)
    explicit RotationTransition(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class SlideTransition final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        AnimationPtr position{};
        Offset begin{};
        Offset end{};
        bool transformHitTests = true;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(SlideTransition)
    TK_VIEW_FACTORY(SlideTransition)
    explicit SlideTransition(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class FractionalTranslation final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        Offset translation{};
        bool transformHitTests = true;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(FractionalTranslation)
    TK_VIEW_FACTORY(FractionalTranslation)
    explicit FractionalTranslation(Props props)
        : SingleChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
    void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

private:
    Props m_props;
};

} // namespace tk
