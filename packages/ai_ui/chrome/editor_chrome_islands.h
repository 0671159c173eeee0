#pragma once

// The native views a chrome document can place by island name (`HostSlot "editor-logo"`). The
// studio shell replaces the toolbar islands each time it builds its top bar; the studio's data
// elements merge them into what HostSlot can show. A name no map holds renders as an empty box.
//
// Per engine (each window's studio sets its own); engine thread only.

#include "toolkit/widgets/view.h"

#include <QHash>
#include <QString>

#include <functional>

namespace tk {
class BuildContext;
}

namespace quorl {

using EditorIslandBuilder = std::function<tk::ViewPtr(tk::BuildContext&)>;
using EditorIslands = QHash<QString, EditorIslandBuilder>;

class EditorChromeIslands {
public:
    // Read and replaced as a whole; empty at first.
    [[nodiscard]] static const EditorIslands& toolbar();
    static void setToolbar(EditorIslands islands);
};

} // namespace quorl
