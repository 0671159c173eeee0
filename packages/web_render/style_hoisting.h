#pragma once

// Hoisting style bindings into CSS: a style binding that CSS can carry leaves its node's bindings
// and becomes static CSS. A style over the enclosing layout builder's width becomes a container
// length ("100cqi", calc(), min(), ...) or container-query styles; a style over page variables
// becomes a CSS expression over "--v-<key>" and "--b-<key>" custom properties, which the page
// script publishes on the nodes listed by their "data-quorl-vars" attribute. The rest stays for
// the page script.
//
// Runs once per page over the finished tree, after the origin analysis and the build-time
// settling and before placement. Used on the compiling engine's thread.

#include <QString>

namespace quorl {

class OriginModel;
class WebNode;
struct WebPageState;

void hoistStylesToVariables(WebNode& root, const OriginModel& origins, WebPageState& page);

// Adds `name` to the node's "data-quorl-vars" list unless it is there.
void markVarConsumer(WebNode& node, const QString& name);

} // namespace quorl
