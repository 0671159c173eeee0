#pragma once

// The checks that judge a motion scene across time, over the traces of one motion model:
// - dead_layer: an element with something to show that no frame shows;
// - dead_air: a stretch in which nothing on screen changes;
// - value_jump: one step of an element far larger than its other steps.
//
// Pure functions of the model.

#include "mcp_tools/vision/motion/motion_finding.h"
#include "mcp_tools/vision/motion/motion_model.h"

#include <QString>

#include <functional>
#include <vector>

namespace quorl {

namespace motion_checks {

[[nodiscard]] std::vector<MotionFinding> deadLayer(const MotionModel& model);
[[nodiscard]] std::vector<MotionFinding> deadAir(const MotionModel& model);
[[nodiscard]] std::vector<MotionFinding> valueJump(const MotionModel& model);

} // namespace motion_checks

struct MotionCheck {
    // The check's code ("dead_layer").
    QString name;
    std::function<std::vector<MotionFinding>(const MotionModel&)> run;
};

// dead_layer, dead_air and value_jump, in the order the report runs them.
[[nodiscard]] const std::vector<MotionCheck>& motionCheckTable();

} // namespace quorl
