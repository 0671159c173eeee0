#pragma once

// The motion components: the tree a "*" element and its "*" descendants become, hosted whole by
// one render box (component_tree.h). One base class carries every operation with its
// default answer; each component class overrides the ones its kind and traits define:
//
//   groups      *Stack, *Scene, *Track, *Layer, *Delay: children fill the group's frame
//   effects     *Opacity, *Transform, *Clip: paint their one child differently, size of the child
//   chain       *Padding, *Colored, *Gradient, *State: one child, insets or a fill behind it
//   leaves      *Rect, *Circle, *Line, *Keyframe
//
// Scene time: a *Scene is the root clock (play, loop, seek); *Layer and *Delay derive their time
// from the clock above them; a *Track turns its clock's time into values written into markup
// variables, which the other components' parameters read when they paint. Parameters are read
// live at every layout and paint.
//
// Engine thread only.

#include "render/inspector/scene_tree_source.h"
#include "render/motion/coord_space.h"
#include "render/quorl_params.h"

#include "async/task.h"
#include "element_parser/expressions/listenable.h"

#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/geometry.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tk {
class Canvas;
}

namespace quorl {

class QuorlArgumentScope;
class QuorlSubscribeVariable;

// Room kept around a child: left, right, top, bottom.
struct QuorlEdgeInsets {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;

    static QuorlEdgeInsets all(double v) { return {v, v, v, v}; }
    tk::Offset offset() const { return {left, top}; }
    QuorlEdgeInsets operator+(const QuorlEdgeInsets& o) const
    {
        return {left + o.left, right + o.right, top + o.top, bottom + o.bottom};
    }
};

// Values between two values at progress t: numbers and lists of numbers move (a list of
// another length is first resampled to the destination's), anything else is the destination
// at once.
[[nodiscard]] Value lerpDynamic(const Value& a, const Value& b, double t);
// The numbers of a list spread over n entries, interpolated between neighbours.
[[nodiscard]] std::vector<double> resampleList(const ValueList& list, int n);
// Equal values; lists entry by entry, numbers by value.
[[nodiscard]] bool deepEqualValue(const Value& a, const Value& b);

// The reactive value a raw parameter value is written as (a variable, or an expression that reads
// one), or none.
[[nodiscard]] std::shared_ptr<QuorlListenable> quorlReactiveSourceOf(const Value& raw);

// A duration in seconds, a number as seconds; none for anything else.
[[nodiscard]] std::optional<double> quorlSecondsOf(const Value& value);

// The time source of the components inside a scene.
class QuorlSceneClock {
public:
    virtual ~QuorlSceneClock() = default;
    [[nodiscard]] virtual double seconds() const = 0;
};

class QuorlComponent;
using QuorlComponentRef = std::shared_ptr<QuorlComponent>;

// Each component is also the inspector's resolved node of itself: the last layout's size and
// child offsets stay on it.
class QuorlComponent : public SceneComponentNode {
public:
    enum class Kind { leaf, single, multi, effect };

    explicit QuorlComponent(QuorlParamsRef params)
        : m_params(std::move(params))
    {}
    virtual ~QuorlComponent() = default;
    QuorlComponent(const QuorlComponent&) = delete;
    QuorlComponent& operator=(const QuorlComponent&) = delete;

    [[nodiscard]] virtual Kind kind() const = 0;
    [[nodiscard]] virtual QString name() const = 0;
    const QuorlParamsRef& params() const { return m_params; }

    // ---- Children (single-child and effect kinds hold at most one)
    const std::vector<QuorlComponentRef>& children() const { return m_children; }
    void addChild(QuorlComponentRef child) { m_children.push_back(std::move(child)); }
    QuorlComponent* firstChild() const
    {
        return m_children.empty() ? nullptr : m_children.front().get();
    }

    // ---- Depth
    [[nodiscard]] virtual bool declaresDepth() const { return false; }
    [[nodiscard]] virtual std::optional<double> depth() const { return std::nullopt; }
    [[nodiscard]] virtual bool isLayering() const { return false; }

    // ---- Animation
    [[nodiscard]] virtual bool isAnimated() const { return false; }
    virtual void publishResting() {}
    // The reactive values whose changes may restart the animation.
    [[nodiscard]] virtual std::vector<std::shared_ptr<QuorlListenable>> animatedSources() const
    {
        return {};
    }
    // Reads the sources after one changed; true when the animation must (re)start.
    virtual bool onSourceChanged() { return false; }
    virtual void arm(double ms) { (void)ms; }
    [[nodiscard]] virtual bool isRunning() const { return false; }
    virtual bool tick(double ms)
    {
        (void)ms;
        return false;
    }
    [[nodiscard]] virtual bool followsClock() const { return false; }

    // ---- Pictures that arrive after the paint that asked for them (*Sprite)
    [[nodiscard]] virtual bool awaitsFrame() const { return false; }
    // The render box's repaint request, called when a picture arrives.
    virtual void setOnNeedsPaint(std::function<void()> onNeedsPaint) { (void)onNeedsPaint; }
    // Whether the pictures of the current frame are there (or failed).
    [[nodiscard]] virtual bool isFrameReady() const { return true; }
    // Completes when the frame is ready, or once the timeout has passed.
    [[nodiscard]] virtual Task<> settle(Duration timeout)
    {
        (void)timeout;
        co_return;
    }
    // Set by a film export around its frames: the pixel scale beyond the device's that frames are
    // captured at, and whether the pictures must be pixels the capture can read.
    virtual void setExportHints(double scale, bool bytes)
    {
        (void)scale;
        (void)bytes;
    }

    // ---- State: lets go of caches and loaded pictures when the render box tears the tree down
    virtual void dispose() {}

    // ---- Space
    std::optional<QuorlSpaceSpec> space;

    // ---- Layout: (insets, own size)
    [[nodiscard]] virtual bool hasLayout() const { return false; }
    [[nodiscard]] virtual std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
    layout(const tk::BoxConstraints& constraints)
    {
        (void)constraints;
        return {};
    }
    // The frame a group's children get inside the available size; none: the whole size.
    [[nodiscard]] virtual std::optional<tk::Size> frameWithin(tk::Size size) const
    {
        (void)size;
        return std::nullopt;
    }

    // ---- Paint
    [[nodiscard]] virtual bool paints() const { return false; }
    virtual void paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size)
    {
        (void)canvas;
        (void)insets;
        (void)size;
    }
    // Effects: set the canvas up, paint the child once, restore.
    virtual void paintBracketed(tk::Canvas& canvas, tk::Offset offset, tk::Size size,
                                const std::function<void()>& paintChild)
    {
        (void)canvas;
        (void)offset;
        (void)size;
        paintChild();
    }
    // Where the component paints inside the area; none when it does not say.
    [[nodiscard]] std::optional<tk::Rect> paintedBounds(tk::Offset origin,
                                                        tk::Size size) const override
    {
        (void)origin;
        (void)size;
        return std::nullopt;
    }
    // Whether the component and its subtree are drawn at the current time (*Layer out of time).
    [[nodiscard]] virtual bool isLive() const { return true; }

    // ---- What the inspector reads (SceneComponentNode)
    [[nodiscard]] tk::Size size() const override { return laidSize; }
    [[nodiscard]] int childCount() const override { return int(m_children.size()); }
    [[nodiscard]] const SceneComponentNode& childAt(int index) const override
    {
        return *m_children.at(std::size_t(index));
    }
    [[nodiscard]] std::optional<tk::Offset> childOffset(int index) const override;
    [[nodiscard]] std::shared_ptr<QuorlElement> element() const override;
    [[nodiscard]] bool isBridge() const override { return false; }
    [[nodiscard]] bool isPainting() const override { return paints(); }
    [[nodiscard]] Effect effect() const override { return Effect::none; }
    [[nodiscard]] bool isDeadLayer() const override { return false; }
    [[nodiscard]] bool layersChildren() const override { return kind() == Kind::multi; }
    [[nodiscard]] std::optional<int> shownFrame() const override { return std::nullopt; }
    [[nodiscard]] std::optional<tk::Matrix4> childTransform(tk::Offset offset,
                                                            tk::Size size) const override
    {
        (void)offset;
        (void)size;
        return std::nullopt;
    }

    // ---- What the last layout found (kept on the component: one tree per render box)
    tk::Size laidSize;
    QuorlEdgeInsets laidInsets;
    std::vector<tk::Offset> childOffsets;
    std::vector<tk::Size> childSizes;

protected:
    double number(const char16_t* key, double fallback) const;
    std::optional<double> optionalNumber(const char16_t* key) const;

private:
    QuorlParamsRef m_params;
    std::vector<QuorlComponentRef> m_children;
};

// ---- Clocks

class QuorlScene final : public QuorlComponent, public QuorlSceneClock {
public:
    QuorlScene(QuorlParamsRef params, std::map<QString, double> markers);
    Kind kind() const override { return Kind::multi; }
    QString name() const override { return u"*Scene"_qs; }
    bool isLayering() const override { return true; }
    bool isAnimated() const override { return true; }

    double seconds() const override { return m_seconds; }
    bool tick(double ms) override;
    void arm(double ms) override;
    void publishResting() override;
    std::vector<std::shared_ptr<QuorlListenable>> animatedSources() const override;
    bool onSourceChanged() override;
    bool isRunning() const override { return m_playing && !isExternal(); }
    // Stops the scene and jumps to the time.
    void seekTo(double seconds);
    // Applies a "controller" command or marker id.
    void apply(const QString& command, bool rewind);

    [[nodiscard]] std::optional<tk::Size> declaredSize() const;
    std::optional<tk::Size> frameWithin(tk::Size size) const override;
    [[nodiscard]] double fps() const;
    [[nodiscard]] double durationSeconds() const;
    [[nodiscard]] bool isExternal() const;

private:
    void write(double seconds);
    [[nodiscard]] std::optional<double> seekSeconds() const;

    std::map<QString, double> m_markers;
    double m_seconds = 0;
    double m_baseTime = 0;
    std::optional<double> m_startStamp;
    bool m_playing = false;
    bool m_published = false;
    int m_direction = 1;
    std::optional<double> m_target;
    std::optional<QString> m_lastCommand;
};

// *Delay ("by") and *Layer ("in", "out"): clocks derived from the one above.
class QuorlDerivedClock final : public QuorlComponent, public QuorlSceneClock {
public:
    QuorlDerivedClock(QuorlParamsRef params, const QuorlSceneClock* parent, bool layer);
    Kind kind() const override { return Kind::multi; }
    QString name() const override { return m_layer ? u"*Layer"_qs : u"*Delay"_qs; }
    bool isDeadLayer() const override { return m_layer && !isLive(); }
    bool declaresDepth() const override { return m_layer && params()->declares(u"z"_qs); }
    std::optional<double> depth() const override;
    double seconds() const override;
    bool isLive() const override;
    // The clock above this one, or null.
    [[nodiscard]] const QuorlSceneClock* parentClock() const { return m_parent; }
    [[nodiscard]] bool isLayer() const { return m_layer; }

private:
    double parentSeconds() const { return m_parent ? m_parent->seconds() : 0; }
    const QuorlSceneClock* m_parent;
    bool m_layer;
};

// One waypoint of a track.
struct QuorlKeyframe {
    double at = 0;
    Value value;
    std::optional<QString> curve;
    double pause = 0;
    std::optional<double> arc;
};

class QuorlKeyframeNode final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::leaf; }
    QString name() const override { return u"*Keyframe"_qs; }
    [[nodiscard]] QuorlKeyframe keyframe() const;
};

// The state of a track at one time.
struct QuorlTrackState {
    double air = 0;
    double distance = 0;
    int heading = 1;
    Value value;
};

class QuorlTrack final : public QuorlComponent {
public:
    QuorlTrack(QuorlParamsRef params, const QuorlSceneClock* clock,
               std::vector<QuorlKeyframe> keyframes, bool silent);
    Kind kind() const override { return Kind::multi; }
    QString name() const override { return u"*Track"_qs; }
    bool isAnimated() const override { return true; }
    bool followsClock() const override { return true; }
    bool declaresDepth() const override { return params()->declares(u"z"_qs); }
    std::optional<double> depth() const override { return optionalNumber(u"z"); }
    void publishResting() override { write(); }
    bool tick(double) override
    {
        write();
        return false;
    }

    [[nodiscard]] QuorlTrackState stateAt(double seconds);

private:
    void write();
    void prepare();
    void set(const QString& key, const Value& value);

    const QuorlSceneClock* m_clock;
    std::vector<QuorlKeyframe> m_keyframes;
    bool m_silent;
    bool m_prepared = false;
    double m_speed = 0;
    std::vector<std::pair<double, double>> m_spans;
    std::vector<double> m_before;
    int m_firstHeading = 1;
    // The curve of every hop whose keyframe names none; none is linear.
    std::optional<QString> m_curve;
    std::optional<Value> m_lastValue;
    std::optional<double> m_lastDistance;
    std::optional<double> m_lastHeading;
    std::optional<double> m_lastAir;
};

// ---- Groups and chain components

class QuorlStack final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::multi; }
    QString name() const override { return u"*Stack"_qs; }
    bool isLayering() const override { return true; }
    bool declaresDepth() const override { return params() && params()->declares(u"z"_qs); }
    std::optional<double> depth() const override
    {
        return params() ? optionalNumber(u"z") : std::nullopt;
    }
};

// A view element inside a component tree: the render box's toolkit child at `index`.
class QuorlToolkitBridgeComponent final : public QuorlComponent {
public:
    explicit QuorlToolkitBridgeComponent(std::size_t index)
        : QuorlComponent(nullptr)
        , m_index(index)
    {}
    Kind kind() const override { return Kind::leaf; }
    QString name() const override { return u"bridge"_qs; }
    bool isBridge() const override { return true; }
    [[nodiscard]] std::size_t index() const { return m_index; }

private:
    std::size_t m_index;
};

// What the tree walks ask of the render box that hosts bridged views; one is set while the box
// lays its tree out or paints it.
class QuorlBridgeHost {
public:
    virtual ~QuorlBridgeHost() = default;
    // The child's size under the constraints; none when there is no child at the index.
    virtual std::optional<tk::Size> layoutBridge(std::size_t index,
                                                 const tk::BoxConstraints& constraints) = 0;
    // Paints the child at the offset, in the coordinates of the canvas being painted.
    virtual void paintBridge(std::size_t index, tk::Offset offset) = 0;

    // The host of the walk that runs now, or null.
    static QuorlBridgeHost* current();
    // Sets the host for its lifetime.
    class Scope {
    public:
        explicit Scope(QuorlBridgeHost* host);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QuorlBridgeHost* m_previous;
    };
};

// *Repeat: a body drawn once per iteration ("count", or the length of "values" or "over"), its
// expressions reading "index" and "count" of the iteration. The body is built once into templates
// that are laid out and painted again for each iteration; they are not the repeat's children.
class QuorlRepeat final : public QuorlComponent {
public:
    static constexpr int kLimit = 100000;

    QuorlRepeat(QuorlParamsRef params, std::shared_ptr<QuorlArgumentScope> scope,
                std::vector<QuorlComponentRef> templates)
        : QuorlComponent(std::move(params))
        , m_scope(std::move(scope))
        , m_templates(std::move(templates))
    {}
    Kind kind() const override { return Kind::multi; }
    QString name() const override { return u"*Repeat"_qs; }
    const std::vector<QuorlComponentRef>& templates() const { return m_templates; }
    // Reads the iteration count from the parameters; 0 past the limit or below 0.
    int resolveRepeatData();
    [[nodiscard]] int count() const { return m_count; }
    // The body's expressions read iteration i from now on.
    void setRepeatIteration(int i);

private:
    std::shared_ptr<QuorlArgumentScope> m_scope;
    std::vector<QuorlComponentRef> m_templates;
    int m_count = 0;
};

// A group whose children fill a frame of the declared "size" aspect ratio, centred in its box,
// and whose "units"/"viewBox" give the space of the components inside it.
class QuorlArtboard final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::multi; }
    QString name() const override { return u"*Artboard"_qs; }
    bool isLayering() const override { return true; }
    std::optional<tk::Size> frameWithin(tk::Size size) const override
    {
        return quorlFrameWithin(params()->get<Value>(Value(u"size"_qs)).value_or(Value()), size);
    }
};

class QuorlPadding final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::single; }
    QString name() const override { return u"*Padding"_qs; }
    bool hasLayout() const override { return true; }
    std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
    layout(const tk::BoxConstraints& constraints) override;
};

class QuorlColored final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::single; }
    QString name() const override { return u"*Colored"_qs; }
    bool paints() const override { return true; }
    void paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size) override;
};

// A linear gradient from "from" to "to" along "angle" (degrees), behind its child.
class QuorlGradient final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::single; }
    QString name() const override { return u"*Gradient"_qs; }
    bool paints() const override { return true; }
    void paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size) override;
};

class QuorlState final : public QuorlComponent {
public:
    QuorlState()
        : QuorlComponent(nullptr)
    {}
    Kind kind() const override { return Kind::single; }
    QString name() const override { return u"*State"_qs; }
};

class QuorlOpacity final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::effect; }
    Effect effect() const override { return Effect::opacity; }
    QString name() const override { return u"*Opacity"_qs; }
    void paintBracketed(tk::Canvas& canvas, tk::Offset offset, tk::Size size,
                        const std::function<void()>& paintChild) override;
};

class QuorlTransform final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::effect; }
    Effect effect() const override { return Effect::transform; }
    QString name() const override { return u"*Transform"_qs; }
    bool declaresDepth() const override { return params()->declares(u"z"_qs); }
    std::optional<double> depth() const override { return optionalNumber(u"z"); }
    void paintBracketed(tk::Canvas& canvas, tk::Offset offset, tk::Size size,
                        const std::function<void()>& paintChild) override;
    [[nodiscard]] tk::Offset turnPoint(tk::Offset offset, tk::Size size) const;
    // What the paint applies to the child: the turn and scale about the pivot, then the shift.
    [[nodiscard]] tk::Matrix4 childMatrix(tk::Offset offset, tk::Size size) const;

private:
    // The parameters of the steps, read once for the paint and for the matrix alike.
    struct Steps {
        double scaleX = 1;
        double scaleY = 1;
        double radians = 0;
        double shiftX = 0; // of the size
        double shiftY = 0;
        tk::Offset pivot;
    };
    [[nodiscard]] Steps steps(tk::Offset offset, tk::Size size) const;

public:
    std::optional<tk::Matrix4> childTransform(tk::Offset offset, tk::Size size) const override
    {
        return childMatrix(offset, size);
    }
};

class QuorlClip final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::effect; }
    Effect effect() const override { return Effect::clip; }
    QString name() const override { return u"*Clip"_qs; }
    // Its "z" counts only when something inside it declares depth.
    std::optional<double> depth() const override { return optionalNumber(u"z"); }
    void paintBracketed(tk::Canvas& canvas, tk::Offset offset, tk::Size size,
                        const std::function<void()>& paintChild) override;
};


// *Animated: eases its output variable ("value") to each new value of "of", or to the target of
// a "controller" command within "from".."to", over "duration" milliseconds along "curve". Its
// child is painted unchanged.
class QuorlAnimated final : public QuorlComponent {
public:
    QuorlAnimated(QuorlParamsRef params, std::shared_ptr<QuorlSubscribeVariable> output,
                  std::vector<std::shared_ptr<QuorlListenable>> sources);
    Kind kind() const override { return Kind::effect; }
    Effect effect() const override { return Effect::animated; }
    QString name() const override { return u"*Animated"_qs; }
    bool isAnimated() const override { return true; }
    void publishResting() override;
    std::vector<std::shared_ptr<QuorlListenable>> animatedSources() const override
    {
        return m_sources;
    }
    bool onSourceChanged() override;
    void arm(double ms) override;
    bool isRunning() const override { return m_running; }
    bool tick(double ms) override;

private:
    [[nodiscard]] bool controllerMode() const { return !params()->declares(u"of"_qs); }
    [[nodiscard]] double rangeFrom() const { return number(u"from", 0); }
    [[nodiscard]] double rangeTo() const { return number(u"to", 1); }
    [[nodiscard]] Value controllerTarget(const Value& command) const;
    [[nodiscard]] Value readSource() const;
    [[nodiscard]] Value interpolate(const Value& a, const Value& b, double e) const;
    void write(const Value& value);

    std::shared_ptr<QuorlSubscribeVariable> m_output;
    std::vector<std::shared_ptr<QuorlListenable>> m_sources;
    Value m_start;
    Value m_target;
    Value m_current;
    Value m_pendingTarget;
    double m_startStamp = 0;
    bool m_running = false;
    bool m_pending = false;
    bool m_published = false;
};

} // namespace quorl
