#pragma once

// The device service elements, each showing its child unchanged (the empty box when there is
// none) and publishing its state and operations into document variables:
//
//   GeoData         "supported", "status" ("unavailable" without a geolocation host, else
//                   "idle", then "requesting" and the result), "latitude", "longitude", the
//                   "request" action and the "onLocated" callback
//   PermissionData  no permission service on the desktop: "supported" false, "status"
//                   "unavailable", a "request" that does nothing
//   Clipboard       the "copy" action: copies "text" as it is when the action runs and shows
//                   "message" in a toast for "duration" seconds
//   Assistant       no assistant on the desktop: "state" "unavailable", empty results, actions
//                   that do nothing
//
// The initial values are written silently when the view is made, and again when an output is
// bound to another variable. Engine thread only.

#include "render/builder_kinds.h"

#include <memory>

namespace quorl {

class QuorlGeolocationInterface;

class QuorlGeoDataBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    explicit QuorlGeoDataBuilder(std::shared_ptr<QuorlGeolocationInterface> host)
        : m_host(std::move(host))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    std::shared_ptr<QuorlGeolocationInterface> m_host;
};

class QuorlPermissionDataBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlClipboardBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlAssistantBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// The device service builder of the element name (GeoData with the hooks' geolocation host), or
// null when the name is none of these.
[[nodiscard]] QuorlElementBuilderRef makeDeviceServiceBuilder(const QString& name);

} // namespace quorl
