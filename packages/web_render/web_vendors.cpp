/*
 * Hands out one shared constant settings object, built on first use.
 */
#include "web_render/web_vendors.h"

namespace quorl {

const WebVendorSettings& WebVendorSettings::defaults()
{
    static const WebVendorSettings settings;
    return settings;
}

} // namespace quorl
