#pragma once

// The web builder of the "Markdown" element: the Markdown text (given, or read from a project
// file) parsed into blocks and spans and written as plain HTML inside one "div" of the class
// "quorl-md", whose look the page's rules give (markdown_look.h); only what the element sets
// (the link colour, a code theme, nested items) is written on the nodes. Fenced code is coloured by
// the compile's code highlighter and may carry a toolbar (copy, and for live examples of the markup
// language run, edit and a result frame) whose ids the page's code runtime works on.

#include "web_render/web_builder.h"

namespace quorl {

class MarkdownWebBuilder final : public WebWidgetBuilder {
public:
    using WebWidgetBuilder::WebWidgetBuilder;
    QString className() const override { return QStringLiteral("MarkdownWebBuilder"); }
    // Never none; the compiled child is not used. The text is read once, at build time.
    WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override;
};

} // namespace quorl
