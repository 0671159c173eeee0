#pragma once

// Scroll views and lists: CustomScrollView and its slivers, the focus-driven QuorlScroll, the
// item-builder lists and grids and PageView, as overflow boxes, CSS grids and snap strips.
// Template lists are copied at build time within the page's copy budget; the builder lists and
// the sliver lists also register their container as a client list, whose rows the page script
// renders instead when they read client data.

namespace quorl {

class QuorlElement;
class WebCompiler;
class WebNode;

namespace view {

WebNode* compileScrollView(WebCompiler& compiler, QuorlElement& element);
WebNode* compileQuorlScroll(WebCompiler& compiler, QuorlElement& element);
// ListView.builder; GridView.builder with `grid`.
WebNode* compileListBuilder(WebCompiler& compiler, QuorlElement& element, bool grid);
WebNode* compileListViewBuilder(WebCompiler& compiler, QuorlElement& element);
WebNode* compileGridViewBuilder(WebCompiler& compiler, QuorlElement& element);
WebNode* compileSliverList(WebCompiler& compiler, QuorlElement& element);
WebNode* compileSliverGrid(WebCompiler& compiler, QuorlElement& element);
WebNode* compileSliverCrossAxisGroup(WebCompiler& compiler, QuorlElement& element);
WebNode* compilePageView(WebCompiler& compiler, QuorlElement& element);

} // namespace view
} // namespace quorl
