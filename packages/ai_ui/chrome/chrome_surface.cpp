#include "ai_ui/chrome/chrome_surface.h"

#include "render/action_intents.h"
#include "render/content_changes.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/quorl_actions.h"
#include "render/quorl_builder.h"
#include "render/theme_composition.h"

#include "ai_ui/chrome/chrome_assets.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "async/subscription.h"
#include "element_parser/markup/root_element.h"
#include "plugin_manager/startup_trace.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <algorithm>

namespace quorl {

namespace {

bool sameVariables(const std::vector<std::pair<QString, Value>>& a,
                   const std::vector<std::pair<QString, Value>>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && theme::deepEquals(x.second, y.second);
    });
}

class ChromeSurfaceState final : public tk::State<ChromeSurface> {
public:
    void initState() override
    {
        // The notifier exists only while a development folder supplies the markup.
        if (const std::shared_ptr<QuorlMarkupChanges>& changes =
                QuorlRegister::hooks().devMarkupChanges)
            m_markupChanges = changes->addListener([this] { markupChanged(); });
        // A loader that answers at once completes inside this call, before the first build.
        m_initialising = true;
        startLoad();
        m_initialising = false;
    }

    void dispose() override { m_markupChanges.cancel(); }

    // A host that gives other variables (its theme's palette, its data) gets its document again
    // with them: they are part of the prepared document, which a rebuild alone does not change.
    // Compared by content: hosts make their maps and lists anew at every build, and a load for an
    // unchanged palette would rebuild the document under an open menu.
    void didUpdateView(const tk::View& old) override
    {
        if (m_failed || sameVariables(static_cast<const ChromeSurface&>(old).props().variables,
                                      view().props().variables))
            return;
        startLoad(/*evenIfUnchanged=*/true);
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        if (m_failed)
            return view().props().fallback ? view().props().fallback(context)
                                           : tk::SizedBox::shrink();
        if (!m_document)
            return view().props().placeholder ? view().props().placeholder : tk::SizedBox::shrink();
        return tk::make<tk::RepaintBoundary>(
            {.child = tk::make<QuorlActions>(
                 {.onAction = [this](const QString& action) { return handleAction(action); },
                  .scopeId = QString::fromUtf16(kEditorChromeScope),
                  .child = tk::make<QuorlBuilder>(
                      {.root = m_document, .scope = QuorlRegister::hooks().runtimeAmbient})})});
    }

private:
    bool handleAction(const QString& action)
    {
        if (view().props().onAction && view().props().onAction(action))
            return true;
        if (!mounted())
            return false;
        // From the surface's own position: the enclosing action views outside the surface.
        const std::optional<Value> answer = QuorlActionIntent::invoke(context(), action);
        return answer && answer->isBool() && answer->toBool();
    }

    // Applies a change of what the surface shows: at once while it initialises, else with a
    // rebuild.
    void change(const std::function<void()>& apply)
    {
        if (m_initialising)
            apply();
        else
            setState(apply);
    }

    void markupChanged()
    {
        tk::Scheduler& scheduler = tk::Binding::current().scheduler();
        scheduler.addPostFrameCallback([alive = anchor(), this](Duration) {
            if (!alive.mounted())
                return;
            if (m_failed)
                setState([this] { m_failed = false; });
            startLoad();
        });
        scheduler.scheduleFrame();
    }

    // The host's variables, and the interface's language as "language" ("en", "ru") unless the
    // host gives its own: every document can speak the language of the window around it.
    std::vector<std::pair<QString, Value>> variablesWithLanguage()
    {
        std::vector<std::pair<QString, Value>> variables = view().props().variables;
        const bool given = std::any_of(variables.begin(), variables.end(),
                                       [](const auto& entry) { return entry.first == u"language"; });
        if (!given)
            variables.emplace_back(QStringLiteral("language"),
                                   Value(EditorLocalizations::of(context()).localeName()));
        return variables;
    }

    void startLoad(bool evenIfUnchanged = false)
    {
        ChromeLoadRequest request{.load = view().props().load,
                                  .importLoader = view().props().importLoader,
                                  .path = view().props().path,
                                  .variables = variablesWithLanguage(),
                                  .shown = std::nullopt};
        if (m_document && !evenIfUnchanged)
            request.shown = std::make_pair(m_lastText, m_importTexts);
        (void)runLoad(std::move(request), anchor());
    }

    // Parameters by value: the state may be gone when the load ends; `alive` tells.
    Task<> runLoad(ChromeLoadRequest request, tk::StateAnchor alive)
    {
        const QString path = request.path;
        auto loading = loadChromeDocument(std::move(request));
        ChromeLoadOutcome outcome = co_await std::move(loading);
        switch (outcome.kind) {
        case ChromeLoadOutcome::Kind::unchanged:
            co_return;
        case ChromeLoadOutcome::Kind::failed:
            logChromeFallback(path, outcome.reason);
            if (alive.mounted())
                change([this] { m_failed = true; });
            co_return;
        case ChromeLoadOutcome::Kind::loaded:
            if (alive.mounted())
                show(std::move(outcome));
            co_return;
        }
    }

    void show(ChromeLoadOutcome outcome)
    {
        const bool first = !m_document;
        change([&] {
            m_lastText = std::move(outcome.text);
            m_importTexts = std::move(outcome.importTexts);
            m_document = std::move(outcome.root);
            m_failed = false;
        });
        postFrame([this, first] {
            if (first)
                StartupTrace::mark(u"chrome on screen: "_qs + view().props().path);
            if (view().props().onReady)
                view().props().onReady();
        });
    }

    std::shared_ptr<QuorlRootElement> m_document;
    bool m_failed = false;
    QString m_lastText;
    ChromeImportTexts m_importTexts;
    bool m_initialising = false;
    Subscription m_markupChanges;
};

} // namespace

std::unique_ptr<tk::StateBase> ChromeSurface::createState() const
{
    return std::make_unique<ChromeSurfaceState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ChromeSurface)
