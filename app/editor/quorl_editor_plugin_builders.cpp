// The editor plug-in's element builders.

#include "editor/quorl_editor_plugin.h"

#include "editor/editor_builders.h"

#include "render/element_register.h"

namespace quorl {

Result<void> QuorlEditorPlugin::registerQuorlBuilders()
{
    QuorlRegister::instance().addAllBuilders(makeEditorElementBuilders(EditorBuilderServices{}));
    (void)refreshLocaleSources();
    // The studio's hand-over reaches the platform services: they are made now.
    setUpPlatform();
    return {};
}

} // namespace quorl
