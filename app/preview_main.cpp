#include "preview_main.h"

#include "plugin_manager/preview_guest.h"

#include <cstdio>

namespace quorl {

Task<> previewMain(QStringList arguments)
{
    (void)arguments;
    markPreviewGuest();
    std::fputs("[preview] the preview guest is not available in this build\n", stderr);
    co_return;
}

} // namespace quorl
