#pragma once

// What the inspector reads of a scene box: the resolved component tree that the box lays out
// and paints itself (its components have no render objects of their own), and the scene's clock.
// The render box of a scene implements SceneTreeSource; the screen facts walk finds it by asking
// each render object for the interface.
//
// Engine thread only, between frames.

#include "toolkit/foundation/geometry.h"
#include "toolkit/foundation/matrix4.h"

#include <memory>
#include <optional>

namespace quorl {

class QuorlElement;

// One resolved node of a scene's component tree: a component, its laid-out size, its children
// and where they sit.
class SceneComponentNode {
public:
    // How an effect component changes what is below it.
    enum class Effect { none, opacity, clip, animated, transform };

    virtual ~SceneComponentNode();

    [[nodiscard]] virtual tk::Size size() const = 0;
    [[nodiscard]] virtual int childCount() const = 0;
    [[nodiscard]] virtual const SceneComponentNode& childAt(int index) const = 0;
    // The child's offset in this node; none places it at zero.
    [[nodiscard]] virtual std::optional<tk::Offset> childOffset(int index) const = 0;

    // The component's markup element; none for components the markup did not name.
    [[nodiscard]] virtual std::shared_ptr<QuorlElement> element() const = 0;
    // A bridge component hosts ordinary views, reached through the render tree instead.
    [[nodiscard]] virtual bool isBridge() const = 0;
    // It draws something itself (path, shape, text, sprite, footage, gradient...).
    [[nodiscard]] virtual bool isPainting() const = 0;
    [[nodiscard]] virtual Effect effect() const = 0;
    // A layer that lies outside its window on its parent's clock.
    [[nodiscard]] virtual bool isDeadLayer() const = 0;
    // It lays its children out as layers (stack, repeat, artboard, track, scene, delay, layer).
    [[nodiscard]] virtual bool layersChildren() const = 0;
    // What it paints at `offset` with `size`; none when it cannot tell.
    [[nodiscard]] virtual std::optional<tk::Rect> paintedBounds(tk::Offset offset,
                                                                tk::Size size) const = 0;
    // The frame a sprite shows.
    [[nodiscard]] virtual std::optional<int> shownFrame() const = 0;
    // The transform a transform effect applies to its child at `offset` with `size`.
    [[nodiscard]] virtual std::optional<tk::Matrix4> childTransform(tk::Offset offset,
                                                                    tk::Size size) const = 0;
};

class SceneTreeSource {
public:
    virtual ~SceneTreeSource();
    // The resolved tree's root; null before the scene has resolved it.
    [[nodiscard]] virtual const SceneComponentNode* resolvedRoot() const = 0;
    // The scene clock's current time in seconds.
    [[nodiscard]] virtual double sceneSeconds() const = 0;
};

} // namespace quorl
