#pragma once

// The page frames and bars: Material and Cupertino scaffolds, top bars, sliver bars with their
// flexible space, pinned sliver headers and the Material bottom navigation. Static HTML and CSS:
// parameters are read once at build time, and a pinned bar sticks with CSS on the edge the
// enclosing CustomScrollView's axis gives (the top outside any).

#include <QString>

namespace quorl {

class QuorlElement;
class WebCompiler;
class WebNode;

namespace view {

WebNode* compileScaffold(WebCompiler& compiler, QuorlElement& element);
WebNode* compileCupertinoPageScaffold(WebCompiler& compiler, QuorlElement& element);
WebNode* compileAppBar(WebCompiler& compiler, QuorlElement& element);
WebNode* compileSliverAppBar(WebCompiler& compiler, QuorlElement& element);
WebNode* compileFlexibleSpaceBar(WebCompiler& compiler, QuorlElement& element);
WebNode* compilePinnedHeader(WebCompiler& compiler, QuorlElement& element);
WebNode* compileCupertinoNavBar(WebCompiler& compiler, QuorlElement& element);
// BottomNavigationBar and NavigationBar: a "nav" of one button per destination.
WebNode* compileBottomNav(WebCompiler& compiler, QuorlElement& element);

// The CSS edge a pinned bar sticks to: "top", or "bottom", "left", "right" inside a reversed,
// horizontal or reversed horizontal CustomScrollView.
[[nodiscard]] QString stickyEdge(WebCompiler& compiler);

} // namespace view
} // namespace quorl
