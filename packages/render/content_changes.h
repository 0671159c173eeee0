#pragma once

// The change channels of a development content folder, as the renderer's host hooks hold them
// (QuorlHostHooks::devMarkupChanges, devDataChanges): views that show the application's own
// markup listen to them to load again after a developer's edit. The application's content source
// makes and tells them; they exist only while a development folder supplies the content.
//
// Per engine; engine thread only.

#include "async/notifier.h"

namespace quorl {

// Told once per collapsed burst of markup changes in the development folder.
class QuorlMarkupChanges final : public ChangeNotifier {};
// Told once per collapsed burst of data changes (".json", ".arb") in the development folder.
class QuorlDataChanges final : public ChangeNotifier {};

} // namespace quorl
