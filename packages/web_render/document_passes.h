#pragma once

// The passes that make a compiled node tree read as a web document just before it is printed:
// headings and a main landmark inferred from text sizes, navigation buttons turned into real
// links, empty alternative texts for images, site-local links under the locale prefix, the first
// images loaded eagerly, and the one box that scrolls the page made the document's own scroller.

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class WebNode;
class WebNodeArena;

// Gives the page one "h1" (its largest text or its first heading, else the text that reads as
// `pageTitle`; later "h1"s become "h2"s), the "h2"s of a page without headings, a "main" root when
// the page has no "main", links from navigation clicks and "alt" to images; the static text of the
// page's "h1", or none. `localised` maps a site path to the address links use.
std::optional<QString> inferSemanticTags(WebNode& root,
                                         const std::function<QString(const QString&)>& localised,
                                         const std::optional<QString>& pageTitle = std::nullopt);

// Gives a page whose root has a tag of the author's choosing and no "main" landmark one: the root
// goes into a "main" that lays out as its content.
void ensureMainLandmark(WebNode*& root, WebNodeArena& nodes);

// Every "href" through `localised`, depth first.
void localiseLinks(WebNode& root, const std::function<QString(const QString&)>& localised);

// The first three images in document order lose "loading".
void eagerFirstImages(WebNode& root);

// Makes the page's single document scroller (the one box of the main flow that scrolls) let the
// document scroll instead; true when a scroller sits behind a positioned wrapper with no document
// scroller found (the page then cannot scroll as a whole).
bool settleDocumentScroller(WebNode& root);

} // namespace quorl
