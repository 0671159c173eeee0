#pragma once

// The walks over a component tree that its render box runs: layout (groups fill their frame,
// effects take their child's size, chains keep insets), paint (groups by depth where something
// below declares it, a *Repeat once per iteration, bridged views through the box), and the
// collection of the animated components and reactive values the box registers.
//
// Engine thread only.

#include "render/motion/motion_components.h"

#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace tk {
class Canvas;
}

namespace quorl {

// Lays the tree out under the constraints; the sizes and offsets stay on the components.
tk::Size layoutQuorlComponent(QuorlComponent& component, const tk::BoxConstraints& constraints);
// Paints a laid-out tree at the offset.
void paintQuorlComponent(tk::Canvas& canvas, QuorlComponent& component, tk::Offset offset,
                         tk::Size size);

// The time of the first *Scene of the tree, depth first; none without one.
[[nodiscard]] std::optional<double> firstSceneSecondsIn(const QuorlComponent& node);

// The animated components of the tree, parents before children, repeat bodies included.
void collectAnimated(QuorlComponent& node, std::vector<QuorlComponent*>& out);
// The components of the tree whose pictures arrive after the paint that asks for them.
void collectAwaitingFrames(QuorlComponent& node, std::vector<QuorlComponent*>& out);
// Tells every component of the tree, repeat bodies included, to let go of what it holds.
void disposeQuorlComponents(QuorlComponent& node);
// The reactive values the tree's parameters read, each once.
void collectParamSources(const QuorlComponent& node,
                         std::vector<std::shared_ptr<QuorlListenable>>& out);

} // namespace quorl
