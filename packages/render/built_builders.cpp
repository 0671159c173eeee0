/*
 * Finds the builder for an element name by trying candidates in a fixed order. Names compared
 * directly come first, several of them because their builders need host hooks or a shared
 * controller handed to them. After those, each family function is asked in turn, and the first one
 * that returns a builder ends the search. The order is therefore a priority: a name known in two
 * places gets the builder of the earlier one.
 */
#include "render/built_builders.h"

#include "render/builders/box_builders.h"
#include "render/builders/buttons/button_builders.h"
#include "render/builders/chips/chip_builders.h"
#include "render/builders/choices/choice_builders.h"
#include "render/builders/choices/toggle_builders.h"
#include "render/builders/data/app_update_element.h"
#include "render/builders/data/file_upload_element.h"
#include "render/builders/data/http_data_element.h"
#include "render/builders/data/http_headers_element.h"
#include "render/builders/data/json_data_element.h"
#include "render/builders/data/records_element.h"
#include "render/builders/data/session_element.h"
#include "render/builders/data/storage_element.h"
#include "render/builders/data/web_service_elements.h"
#include "render/builders/devices/device_services.h"
#include "render/builders/effects/effect_builders.h"
#include "render/builders/flex_builders.h"
#include "render/builders/frame/cupertino_frame_builders.h"
#include "render/builders/frame/frame_builders.h"
#include "render/builders/frame/navigation_builders.h"
#include "render/builders/image_builder.h"
#include "render/builders/interaction/animated_builders.h"
#include "render/builders/interaction/focus_builders.h"
#include "render/builders/interaction/gesture_builders.h"
#include "render/builders/inputs/input_builders.h"
#include "render/builders/lists/list_builders.h"
#include "render/builders/lists/sliver_builders.h"
#include "render/builders/logic_builders.h"
#include "render/builders/markdown/markdown_builder.h"
#include "render/builders/media/video_element.h"
#include "render/builders/observers/clock_elements.h"
#include "render/builders/observers/viewport_observers.h"
#include "render/builders/overlays/overlay_builders.h"
#include "render/builders/pickers/picker_builders.h"
#include "render/builders/scrolling/layout_publishers.h"
#include "render/builders/scrolling/quorl_scroll_builder.h"
#include "render/builders/scrolling/scroll_observers.h"
#include "render/builders/scrolling/scroll_view_builders.h"
#include "render/builders/surfaces/surface_builders.h"
#include "render/builders/text_builders.h"
#include "render/builders/tiles/tile_builders.h"

#include "render/data/records_controller.h"
#include "render/data/storage_controller.h"
#include "render/element_register.h"
#include "render/form_view.h"
#include "render/host_hooks.h"
#include "render/motion/component_tree.h"
#include "render/theme_element.h"

namespace quorl {

QuorlElementBuilderRef makeBuiltBuilder(const QString& name)
{
    // Both names get the same kind of builder, but each call makes a separate instance.
    if (name == u"Macros" || name == u"Chain")
        return std::make_shared<QuorlProxyBuilder>();
    if (name == u"Form")
        return std::make_shared<QuorlFormBuilder>();
    if (name == u"Theme")
        return std::make_shared<QuorlThemeBuilder>();
    if (name == u"Image")
        return std::make_shared<QuorlImageBuilder>();
    // The controller is looked up when this call is made and handed to the builder, so it has to
    // be the intended one by the time the builder is requested.
    if (name == u"Records")
        return std::make_shared<QuorlRecordsBuilder>(QuorlRecordsController::current());
    // Needs two things in place at the time of the call: the host's storage hook and the current
    // storage controller.
    if (name == u"Storage")
        return std::make_shared<QuorlStorageBuilder>(QuorlRegister::hooks().storage,
                                                     QuorlStorageController::current());
    if (name == u"JsonData") {
        const QuorlHostHooks& hooks = QuorlRegister::hooks();
        // The warmer is installed with the same loader that the builder receives, so both work
        // from one source. This runs again on each request for the name, not just on the first.
        QuorlJsonDataBuilder::installWarmer(hooks.dataLoader);
        return std::make_shared<QuorlJsonDataBuilder>(hooks.dataLoader);
    }
    if (name == u"HttpData") {
        const QuorlHostHooks& hooks = QuorlRegister::hooks();
        // As with the JSON loader, the warmer and the builder are given the same client and the
        // same cache. Giving them different caches would leave what the warmer stored out of the
        // builder's reach.
        QuorlHttpDataBuilder::installWarmer(hooks.httpClient, hooks.httpCache);
        return std::make_shared<QuorlHttpDataBuilder>(hooks.httpClient, hooks.httpCache);
    }
    if (name == u"HttpHeaders")
        return std::make_shared<QuorlHttpHeadersBuilder>();
    // A function is passed here instead of the source itself, so the hook is read when the builder
    // calls the function. A source set in the register after this call is still found, unlike
    // hooks that are read while the builder is being made.
    if (name == u"AppUpdate")
        return std::make_shared<QuorlAppUpdateBuilder>([] { return QuorlRegister::hooks().appUpdateSource; });
    if (name == u"Session") {
        const QuorlHostHooks& hooks = QuorlRegister::hooks();
        // The session shares its client and cache hooks with "HttpData" and its storage hook with
        // "Storage", so a change to one of these hooks concerns several elements.
        return std::make_shared<QuorlSessionBuilder>(hooks.httpClient, hooks.storage,
                                                     hooks.httpCache);
    }
    if (name == u"FileUpload")
        return std::make_shared<QuorlFileUploadBuilder>();
    if (name == u"Captcha")
        return std::make_shared<QuorlCaptchaBuilder>();
    if (name == u"HtmlEmbed")
        return std::make_shared<QuorlHtmlEmbedBuilder>();
    if (name == u"Script")
        return std::make_shared<QuorlScriptBuilder>();
    if (name == u"Consent")
        return std::make_shared<QuorlConsentBuilder>();
    if (name == u"Markdown")
        return std::make_shared<QuorlMarkdownBuilder>();
    if (name == u"QuorlScroll")
        return std::make_shared<QuorlScrollBuilder>();
    // From here on null means "not mine" and passes the name to the next family. A family must
    // return null for a name it does not know, since any other result stops the search. A name
    // already matched above does not get this far, even if a family also lists it.
    if (auto builder = makeBoxBuilder(name))
        return builder;
    if (auto builder = makeEffectBuilder(name))
        return builder;
    if (auto builder = makeFlexBuilder(name))
        return builder;
    if (auto builder = makeSurfaceBuilder(name))
        return builder;
    if (auto builder = makeInputBuilder(name))
        return builder;
    if (auto builder = makeButtonBuilder(name))
        return builder;
    if (auto builder = makeToggleBuilder(name))
        return builder;
    if (auto builder = makeChoiceBuilder(name))
        return builder;
    if (auto builder = makeOverlayBuilder(name))
        return builder;
    if (auto builder = makeTextBuilder(name))
        return builder;
    if (auto builder = makeListBuilder(name))
        return builder;
    if (auto builder = makeSliverBuilder(name))
        return builder;
    if (auto builder = makeScrollViewBuilder(name))
        return builder;
    if (auto builder = makeLayoutPublisherBuilder(name))
        return builder;
    if (auto builder = makeScrollObserverBuilder(name))
        return builder;
    // "Stepper", for example, matches none of the direct comparisons and is found here, provided
    // that each family asked before this one returned null for it.
    if (auto builder = makeTileBuilder(name))
        return builder;
    if (auto builder = makeFrameBuilder(name))
        return builder;
    if (auto builder = makeNavigationBuilder(name))
        return builder;
    if (auto builder = makeCupertinoFrameBuilder(name))
        return builder;
    if (auto builder = makePickerBuilder(name))
        return builder;
    if (auto builder = makeChipBuilder(name))
        return builder;
    if (auto builder = makeGestureBuilder(name))
        return builder;
    if (auto builder = makeFocusBuilder(name))
        return builder;
    if (auto builder = makeAnimatedBuilder(name))
        return builder;
    if (auto builder = makeViewportObserverBuilder(name))
        return builder;
    if (auto builder = makeClockBuilder(name))
        return builder;
    if (auto builder = makeDeviceServiceBuilder(name))
        return builder;
    if (auto builder = makeVideoBuilder(name))
        return builder;
    if (auto builder = makeMotionComponentBuilder(name))
        return builder;
    // The last family's answer is returned unchecked, so its null becomes the null that tells the
    // caller no builder exists for the name. A new family has to be asked before this line.
    return makeLogicBuilder(name);
}

} // namespace quorl
