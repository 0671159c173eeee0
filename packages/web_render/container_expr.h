#pragma once

// The container translator: writes an expression over the width of the enclosing layout builder
// in terms the browser knows without script: a length relative to the container ("100cqi",
// calc(), min(), max(), clamp()), a container-query condition ("max-width: 599.98px"), or a
// choice between values by such conditions. Anything else gives none, and the caller falls back
// to the value at the widest layout or to a script binding.
//
// Pure functions over an expression's statement tree; constant calls are computed with the
// markup's own functions. Used on the compiling engine's thread.

#include "base/value.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quorl {

class QuorlExpressionContext;
class QuorlSubscribeVariable;

// One rung of a container choice: `value` applies where `query` holds; `probe` is a width at
// which it holds and `negatedProbe` one at which `negated` holds instead.
struct ContainerRung {
    QString negated;
    double negatedProbe = 0;
    double probe = 0;
    QString query;
    // A number, or a text (a CSS length or a constant).
    Value value;

    friend bool operator==(const ContainerRung&, const ContainerRung&) = default;
};

struct ContainerLength {
    QString css;
    friend bool operator==(const ContainerLength&, const ContainerLength&) = default;
};

struct ContainerCondition {
    QString query;
    QString negated;
    friend bool operator==(const ContainerCondition&, const ContainerCondition&) = default;
};

// The fallback applies where no rung's query holds; a later rung wins over an earlier one.
struct ContainerBranch {
    Value fallback;
    std::vector<ContainerRung> rungs;
    friend bool operator==(const ContainerBranch&, const ContainerBranch&) = default;
};

using ContainerPlan = std::variant<ContainerLength, ContainerCondition, ContainerBranch>;

[[nodiscard]] std::optional<ContainerPlan>
translateContainerExpr(const QuorlExpressionContext& expression,
                       const std::vector<std::shared_ptr<QuorlSubscribeVariable>>& widthVariables);

// A number as a pixel length: fixed to two decimals, "12.50px", "20px", "599.98px".
[[nodiscard]] QString containerPx(double value);

} // namespace quorl
