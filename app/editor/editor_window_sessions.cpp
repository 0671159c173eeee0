/*
 * Gives the editor's build number as text, from a macro the build has to define.
 */
#include "editor/editor_window_sessions.h"

#ifndef QUORL_EDITOR_BUILD_NUMBER
#error "QUORL_EDITOR_BUILD_NUMBER names the editor's build number; the build sets it"
#endif

namespace quorl {

QString editorBuildNumber()
{
    return QStringLiteral(QUORL_EDITOR_BUILD_NUMBER);
}

} // namespace quorl
