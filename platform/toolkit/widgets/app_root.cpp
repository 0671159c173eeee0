/*
 * Wraps the app's child in a MediaQuery, Localizations and a Directionality, all computed anew
 * from the Binding in each build. AppRootState listens for metrics changes from initState until
 * dispose, and its bare setState is enough because build reads the current values itself.
 */
#include "toolkit/widgets/app_root.h"

#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/media_query.h"

namespace tk {

namespace {

class AppRootState final : public State<AppRoot> {
public:
    void initState() override
    {
        // Kept so that dispose removes the listener from the same Binding that issued its id.
        m_binding = &context().binding();
        m_listener = m_binding->addMetricsListener([this] { setState(); });
    }
    void dispose() override { m_binding->removeMetricsListener(m_listener); }

    ViewPtr build(BuildContext& context) override
    {
        const Binding& binding = context.binding();
        // The app's own tag wins over the desktop's.
        const Locale locale =
            Locale::fromTag(view().props().locale.value_or(binding.platformSettings().locale));
        return make<MediaQuery>(
            {.data = MediaQueryData::fromBinding(binding),
             .child = make<Localizations>(
                 {.locale = locale,
                  .child = make<Directionality>(
                      {.textDirection = locale.textDirection(), .child = view().props().child})})});
    }

private:
    Binding* m_binding = nullptr;
    std::uint64_t m_listener = 0;
};

} // namespace

std::unique_ptr<StateBase> AppRoot::createState() const
{
    return std::make_unique<AppRootState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::AppRoot)
