#pragma once

// The element-to-view pipeline: how a parsed markup element becomes a view of the toolkit.
//
// buildWidgetFromQuorlElement mounts the element's document and the element, looks its builder
// up, reads its parameters, hands the builder the child or children it needs and wraps the result
// in up to two layers: a stateful wrapper (params_wrapper.h) when the element has reactive
// parameters or children with reactive conditions, which rebuilds exactly that element's view
// when one of them changes, and an inspector tag (inspector_tag.h) when the element's surface has
// an inspector. The view is kept on the element: later calls for the same element answer the
// same view object, so the toolkit leaves that subtree alone when a parent rebuilds, and changes
// inside it arrive through its own wrappers.
//
// Unknown elements render the host's error view ("Unknown builder: " + the name) or nothing; on
// a surface that passes unknown elements through, their single child. A build that fails inside
// a wrapper shows the error view (or an empty box) in its place; outside a wrapper the failure
// goes to the toolkit's build, which shows the toolkit's error view.
//
// Call inside a build (a view's build, a builder's build): failures reach the toolkit there.
// Used on the engine's thread only.

#include "render/builder_kinds.h"

#include "base/value.h"
#include "element_parser/expressions/listenable.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlRegister;

using QuorlRegisterRef = std::shared_ptr<const QuorlRegister>;

// The element's view (made once, then kept on the element), or null. The register is `reg`, else
// the one of the multi-view build that is running, else the engine's instance.
[[nodiscard]] tk::ViewPtr buildWidgetFromQuorlElement(const QuorlElementRef& element,
                                                      QuorlRegisterRef reg = nullptr);

// Mounts the element's parameters once (a mounted element is left alone). Throws
// QuorlBuildFailure when a value cannot be settled.
void mountQuorlElement(QuorlElement& element);

// ---- Children

// Whether a child takes part in its parent's build: yes without "if"; otherwise its "if" read as
// a boolean (a value that is no boolean counts as true, after a coercion report).
[[nodiscard]] bool quorlChildIsIncluded(const QuorlElementRef& child);
// The reactive values that decide which children are included (reactive "if" values and the
// reactive count and values of Repeat children), in child order.
[[nodiscard]] std::vector<std::shared_ptr<QuorlListenable>>
quorlChildConditions(const QuorlElement& element);
// The first included child, or null.
[[nodiscard]] QuorlElementRef quorlIncludedChild(const QuorlElement& element);
// The included children in order.
[[nodiscard]] std::vector<QuorlElementRef> quorlIncludedChildren(const QuorlElement& element);
// The first element whose raw "id" equals the id, or null (slot children of multi-view builders).
[[nodiscard]] QuorlElementRef getChildById(const std::vector<QuorlElementRef>& children,
                                           const Value& id);

// Whether the element renders as a sliver: its builder is a sliver builder, or it is transparent
// (non-visual, Macros, Chain, Switcher, or unknown on a pass-through surface) and an included
// child is a sliver. The register is `reg`, else the engine's instance.
[[nodiscard]] bool quorlElementIsSliver(const QuorlElementRef& element,
                                        QuorlRegisterRef reg = nullptr);

// ---- Logic elements (routes)

// The element's child spec (made once, then kept on the element), or null.
[[nodiscard]] QuorlChildSpecRef buildLogicFromElement(const QuorlElementRef& element,
                                                      QuorlRegisterRef reg = nullptr);
// The child specs of the elements, in order; elements that give none are left out.
[[nodiscard]] std::vector<QuorlChildSpecRef>
buildChildSpecs(const std::vector<QuorlElementRef>& elements);

// ---- Errors

// The host's error view for an element that cannot be shown, or null without an error-view hook.
// The message defaults to "Unknown builder: " + the name.
[[nodiscard]] tk::ViewPtr buildQuorlError(const QString& elementName,
                                          std::optional<Value> message = std::nullopt,
                                          std::optional<QString> sourcePath = std::nullopt,
                                          std::optional<std::int64_t> sourceOffset = std::nullopt);

} // namespace quorl
