#pragma once

// The web builder of "HtmlEmbed": one HTML file of the project's "data/web/html/" folder placed
// into the page, parsed into it or isolated in a sandboxed frame, optionally only after the
// visitor's consent. The holder never carries the address as "src": the page's embed loader
// fills it on the visitor's side.

#include "web_render/builder_declarations.h"

#include <QString>

#include <optional>

namespace quorl {

class HtmlEmbedWebBuilder final : public WebWidgetBuilder {
public:
    using WebWidgetBuilder::WebWidgetBuilder;
    QString className() const override { return QStringLiteral("HtmlEmbedWebBuilder"); }
    // No node when the element has a problem.
    WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override;

    // What keeps the element from being embedded, as the compile warning says it; none for a
    // good element.
    [[nodiscard]] static std::optional<QString> problem(const QuorlElement& element);
    [[nodiscard]] static bool isolated(const QuorlElement& element);
};

} // namespace quorl
