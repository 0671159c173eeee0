#pragma once

// The passes that settle a page's node tree between building it and printing it: what the page
// can decide at build time is decided here, and what the browser must keep alive is marked.
//
// In pipeline order: `resolveSwitchers` (right after the variable origins are known),
// `settleBuildTimeConditions`, `normalizeBorders`, then `place` with a fresh id counter, whose
// ids the HTML emitter continues. Every pass walks the tree without recursion (pages nest
// deeply), parents before children, children in document order.
//
// Used on the compiling engine's thread, on the tree of the page being compiled.

#include "web_render/web_node.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

class OriginModel;
class QuorlSubscribeVariable;
struct WebPageState;

// The page's element id counter: each request gives the current number and counts up. It views
// the page's counter, so the emitter's later ids follow on.
class IdGen {
public:
    explicit IdGen(std::int64_t& counter)
        : m_counter(counter)
    {}
    [[nodiscard]] std::int64_t next() { return m_counter++; }

private:
    std::int64_t& m_counter;
};

// Whether the browser may change the variable: its origin (or that of the variable a member view
// looks into) is client-mutated or storage.
[[nodiscard]] bool isClientSide(const OriginModel& origins, const QuorlSubscribeVariable& variable);

// ---- Switchers

// Settles every switcher whose variable is not client-side (or that has none): unless it keeps all
// cases, only its active case stays in the page. The list then holds only the switchers the
// browser switches, in their order.
void resolveSwitchers(WebPageState& page, const OriginModel& origins);
// The node keeps only the children whose "data-quorl-case" is `key` (a child without the
// attribute matches an absent key); each kept child is made fully visible and reachable.
void selectCase(WebNode& node, const std::optional<QString>& key);

// ---- Build-time conditions

// Below the root (never the root itself), a node whose first visibility condition reads only
// constant variables is settled: removed with its subtree when hidden now, else kept without the
// condition. Removed nodes leave the page's registers of addressed and client-filled nodes.
void settleBuildTimeConditions(WebNode& root, const OriginModel& origins, WebPageState& page);

// ---- Borders

// Every solid border of the tree becomes an inset outline (drawn inside the box, taking no layout
// space); the node's border bindings follow it.
void normalizeBorders(WebNode& root);
// A "border" holding "solid", on styles without any "outline" or "outline-*": becomes "outline"
// with "outline-offset" minus its width. Answers whether it changed the styles.
bool borderToOutline(OrderedTextMap& styles);

// ---- Placement

[[nodiscard]] Placement placementOf(const Binding& binding, const OriginModel& origins);
// Places every binding that has no placement yet and gives the next id of `ids` to each node that
// needs one (a binding placed in the script, a style binding placed in CSS, or an addressed
// node), in document order.
void place(WebNode& root, const OriginModel& origins, IdGen& ids,
           const QSet<const WebNode*>& addressedNodes);

} // namespace quorl
