#pragma once

// The sensor and media elements of a page: Hovered, Focus, PointerData, ScrollData, InView and
// Video. Each compiles its child, marks the child's outermost node with a numbered data attribute
// ("data-quorl-hover" and so on; the number counts elements of the same kind from 0) and records
// a client in the page state, from which the page script mounts the sensor's runtime. An element
// with no child or no bound output records nothing and takes no number. Output parameters that
// hold no page variable count as absent.
//
// resolveSensors registers the variables they publish as client data with the values the page
// starts from: in-view, video, hover and focus, scroll data, pointer (the element scroll of a
// LayoutBuilder is registered with the size clients).
//
// Used by the web compiler on its engine's thread.

#include "web_render/builders/view_compilers.h"

namespace quorl {

class OriginModel;

void addSensorCompilers(QHash<QString, ViewCompiler>& table);
void resolveSensors(WebCompiler& compiler, OriginModel& origins);

WebNode* compilePointerData(WebCompiler& compiler, QuorlElement& element);
WebNode* compileScrollData(WebCompiler& compiler, QuorlElement& element);
WebNode* compileFocus(WebCompiler& compiler, QuorlElement& element);
WebNode* compileHovered(WebCompiler& compiler, QuorlElement& element);
WebNode* compileInView(WebCompiler& compiler, QuorlElement& element);
WebNode* compileVideo(WebCompiler& compiler, QuorlElement& element);

} // namespace quorl
