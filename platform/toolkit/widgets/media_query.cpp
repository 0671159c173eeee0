/*
 * Gathers the window's metrics and platform settings into one MediaQueryData and passes it down
 * the tree. MediaQueryFromView's state listens to the Binding and builds a new MediaQuery on each
 * metrics change. Widgets below read single values through the static getters, which register a
 * dependency on just that aspect. The two updateShouldNotify methods then compare old and new
 * data, so that a change concerns only the dependents that named it.
 */
#include "toolkit/widgets/media_query.h"

#include "toolkit/widgets/binding.h"

namespace tk {

// Takes a snapshot: later changes in the Binding don't reach the returned value. Fields not named
// here, such as padding, keep their defaults.
MediaQueryData MediaQueryData::fromBinding(const Binding& binding)
{
    const ViewConfiguration& view = binding.viewConfiguration();
    const PlatformSettings& settings = binding.platformSettings();
    return MediaQueryData{.size = view.logicalSize,
                          .devicePixelRatio = view.devicePixelRatio,
                          .textScaler = TextScaler::linear(settings.textScaleFactor),
                          .platformBrightness = settings.platformBrightness,
                          .alwaysUse24HourFormat = settings.alwaysUse24HourFormat,
                          .disableAnimations = settings.reducedMotion};
}

const MediaQueryData* MediaQuery::maybeOf(BuildContext& context, Aspects aspects)
{
    const MediaQuery* query = context.dependOn<MediaQuery>(aspects);
    // The pointer leads into the MediaQuery view itself, so read it during the build and don't
    // store it; the getters below return copies.
    return query ? &query->m_data : nullptr;
}

Size MediaQuery::sizeOf(BuildContext& context)
{
    const MediaQueryData* data = maybeOf(context, MediaQueryAspect::size);
    return data ? data->size : Size{};
}

double MediaQuery::devicePixelRatioOf(BuildContext& context)
{
    const MediaQueryData* data = maybeOf(context, MediaQueryAspect::devicePixelRatio);
    return data ? data->devicePixelRatio : 1.0;
}

TextScaler MediaQuery::textScalerOf(BuildContext& context)
{
    const MediaQueryData* data = maybeOf(context, MediaQueryAspect::textScaler);
    return data ? data->textScaler : TextScaler{};
}

Brightness MediaQuery::platformBrightnessOf(BuildContext& context)
{
    const MediaQueryData* data = maybeOf(context, MediaQueryAspect::platformBrightness);
    return data ? data->platformBrightness : Brightness::light;
}

EdgeInsets MediaQuery::paddingOf(BuildContext& context)
{
    const MediaQueryData* data = maybeOf(context, MediaQueryAspect::padding);
    return data ? data->padding : EdgeInsets{};
}

EdgeInsets MediaQuery::viewInsetsOf(BuildContext& context)
{
    const MediaQueryData* data = maybeOf(context, MediaQueryAspect::viewInsets);
    return data ? data->viewInsets : EdgeInsets{};
}

bool MediaQuery::disableAnimationsOf(BuildContext& context)
{
    const MediaQueryData* data = maybeOf(context, MediaQueryAspect::disableAnimations);
    // Without a MediaQuery above, this is false and animations run.
    return data && data->disableAnimations;
}

bool MediaQuery::boldTextOf(BuildContext& context)
{
    const MediaQueryData* data = maybeOf(context, MediaQueryAspect::boldText);
    return data && data->boldText;
}

// The broad test: a difference in one field is enough, whoever reads it.
bool MediaQuery::updateShouldNotify(const InheritedView& oldView) const
{
    return static_cast<const MediaQuery&>(oldView).m_data != m_data;
}

// The narrow test for one dependent. With aspects 5 (size 1 and textScaler 4), a new text scaler
// gives true, while a change of padding alone gives false. A field added to MediaQueryData needs
// an aspect bit and a line here, or its dependents would miss the change.
bool MediaQuery::updateShouldNotifyDependent(const InheritedView& oldView, Aspects aspects) const
{
    const MediaQueryData& a = static_cast<const MediaQuery&>(oldView).m_data;
    const MediaQueryData& b = m_data;
    using namespace MediaQueryAspect;
    return ((aspects & size) && a.size != b.size) ||
           ((aspects & devicePixelRatio) && a.devicePixelRatio != b.devicePixelRatio) ||
           ((aspects & textScaler) && a.textScaler != b.textScaler) ||
           ((aspects & platformBrightness) && a.platformBrightness != b.platformBrightness) ||
           ((aspects & padding) && a.padding != b.padding) ||
           ((aspects & viewInsets) && a.viewInsets != b.viewInsets) ||
           ((aspects & viewPadding) && a.viewPadding != b.viewPadding) ||
           ((aspects & alwaysUse24HourFormat) &&
            a.alwaysUse24HourFormat != b.alwaysUse24HourFormat) ||
           ((aspects & disableAnimations) && a.disableAnimations != b.disableAnimations) ||
           ((aspects & boldText) && a.boldText != b.boldText);
}

namespace {

class MediaQueryFromViewState final : public State<MediaQueryFromView> {
public:
    void initState() override
    {
        m_binding = &context().binding();
        // The callback captures this, so the registration must not outlive the state; dispose
        // removes it by the id kept here.
        m_listener = m_binding->addMetricsListener([this] { setState(); });
    }
    void dispose() override { m_binding->removeMetricsListener(m_listener); }
    ViewPtr build(BuildContext& context) override
    {
        // The data is read afresh on each build, so the listener needs only to ask for a rebuild.
        return make<MediaQuery>(
            {.data = MediaQueryData::fromBinding(context.binding()), .child = view().child()});
    }

private:
    // Set in initState and kept so that dispose reaches the same Binding without going through the
    // context.
    Binding* m_binding = nullptr;
    std::uint64_t m_listener = 0;
};

} // namespace

std::unique_ptr<StateBase> MediaQueryFromView::createState() const
{
    return std::make_unique<MediaQueryFromViewState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::MediaQuery)
TK_DEFINE_VIEW_FACTORY(tk::MediaQueryFromView)
