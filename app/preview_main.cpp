/*
 * Runs the preview guest to its end, handing over the arguments and options.
 */
#include "preview_main.h"

#include "preview/preview_guest.h"

namespace quorl {

Task<> previewMain(QStringList arguments, PreviewGuestOptions options)
{
    auto running = runPreviewGuest(std::move(arguments), std::move(options));
    co_await std::move(running);
}

} // namespace quorl
