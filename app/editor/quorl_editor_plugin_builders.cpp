// The editor plug-in's element builders and the window's theme and strings controllers.

#include "editor/quorl_editor_plugin.h"

#include "editor/editor_builders.h"

#include "element_parser/expressions/listenable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "render/data/strings_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/theme_controller.h"

namespace quorl {

namespace {

// The editor's base themes: a light and a dark document whose colours come from the seed.
ValueMap editorBaseThemes()
{
    ValueMap documents;
    for (const QString& brightness : {u"light"_qs, u"dark"_qs}) {
        auto document = std::make_shared<ValueMap>();
        document->insert(u"brightness"_qs, brightness);
        document->insert(u"colors"_qs, std::make_shared<ValueMap>());
        documents.insert(brightness, Value(document));
    }
    return documents;
}

} // namespace

Result<void> QuorlEditorPlugin::registerQuorlBuilders()
{
    QuorlRegister::instance().addAllBuilders(makeEditorElementBuilders());

    const LifetimeWatch watch = m_lifetime.watch();
    const auto raiseAmbient = [this, watch] {
        if (watch.alive())
            ambientRevision.setValue(ambientRevision.value() + 1);
    };
    const std::shared_ptr<QuorlStorageInterface> storage = QuorlRegister::hooks().storage;
    const std::shared_ptr<QuorlDataLoaderInterface> loader = QuorlRegister::hooks().dataLoader;
    if (!themeController) {
        themeController = QuorlThemeController::create(
            QStringLiteral("system"), loader, editorBaseThemes(),
            {.storage = storage, .storageKey = QStringLiteral("quorlThemeSelection")});
        if (themeController && themeController->variable())
            themeController->variable()->addListener(makeQuorlListener(raiseAmbient));
    }
    if (!stringsController) {
        stringsController =
            QuorlStringsController::create(QStringLiteral("system"), loader, {.storage = storage});
        if (stringsController && stringsController->variable())
            stringsController->variable()->addListener(makeQuorlListener(raiseAmbient));
    }
    (void)refreshLocaleSources();
    setUpPlatform();
    return {};
}

} // namespace quorl
