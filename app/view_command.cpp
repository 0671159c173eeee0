#include "view_command.h"

#include "external_address.h"
#include "page_runtime.h"
#include "page_theme.h"
#include "render_command.h"
#include "view_file_picker.h"
#include "view_routes.h"

#include "common/app_logger.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine_host/signal_watcher.h"
#include "render/ambient_theme.h"
#include "render/components/navigator_controller.h"
#include "render/components/toast.h"
#include "render/document_render.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/precache.h"
#include "render/quorl_builder.h"
#include "render/theme_controller.h"

#include "toolkit/hosts/window_host.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMetaObject>

#include <cstdio>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace view_command {

// How long the viewer waits for the project's texts, fonts and record schema before it shows the
// page regardless (a slow disk should not keep the window from opening).
constexpr int kProjectDataWait = 10'000;

void printError(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

int usage()
{
    printError(u"usage: quorl view PAGE.quorl [--size WIDTHxHEIGHT] [--theme light|dark] "
               u"[--seed COLOR] [--locale TAG]"_qs);
    return 2;
}

struct ViewArguments {
    QString page;
    PageOptions options;
};

std::optional<ViewArguments> parseArguments(const QStringList& args)
{
    ViewArguments parsed;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        switch (readPageOption(u"quorl view"_qs, args, i, parsed.options)) {
        case PageOptionRead::taken:
            continue;
        case PageOptionRead::invalid:
            return std::nullopt;
        case PageOptionRead::notAPageOption:
            break;
        }
        if (args[i].startsWith(u"--"))
            return std::nullopt;
        positional << args[i];
    }
    if (positional.size() != 1)
        return std::nullopt;
    parsed.page = positional[0];
    return parsed;
}

// The page's place in the tree while it is shown: where the window's own notices (toasts) go.
class PagePlace final : public tk::StatefulView {
public:
    struct Props {
        std::shared_ptr<tk::BuildContext*> place;
        tk::ViewPtr child;
    };
    TK_VIEW_CLASS(PagePlace)
    explicit PagePlace(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class PagePlaceState final : public tk::State<PagePlace> {
public:
    void initState() override { *view().props().place = &context(); }
    void dispose() override
    {
        if (*view().props().place == &context())
            *view().props().place = nullptr;
    }
    tk::ViewPtr build(tk::BuildContext&) override { return view().props().child; }
};

std::unique_ptr<tk::StateBase> PagePlace::createState() const
{
    return std::make_unique<PagePlaceState>();
}

// Addresses the page opens outside the app go to the desktop's URL handler (on the main thread)
// when they are safe to hand it; others are reported on standard error and in the window.
void openOutside(const std::shared_ptr<tk::BuildContext*>& place, const QString& address)
{
    QString why;
    if (const std::optional<QUrl> url = externalUrlToOpen(address, &why)) {
        QMetaObject::invokeMethod(
            qApp, [url = *url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
        return;
    }
    printError(u"navigator: not opened: "_qs + address + u" ("_qs + why + u')');
    if (*place)
        QuorlToast::show(**place, u"Not opened: "_qs + address);
}

void installExternalAddressHook(std::shared_ptr<tk::BuildContext*> place)
{
    (void)QuorlNavigatorController::installExternalHook(
        [place](const QString& address) { openOutside(place, address); });
}

// Shows the window, warms the page's images and data (at most the precache's cap), then shows
// the page in it.
Task<> showAfterPrecache(tk::WindowHost* window, std::shared_ptr<QuorlRootElement> root,
                         std::optional<QString> locale, std::shared_ptr<tk::BuildContext*> place)
{
    // Shown at once: a window that is first shown once the event loop has run never draws its
    // first frame, and the page's data may take that long (a fixture imported on a first run).
    window->show();
    auto warming = PrecacheCoordinator().warmAll(collectPrecacheRequests(*root));
    co_await std::move(warming);
    window->postToEngine([root, locale, place](tk::EngineConnection& connection) {
        // The page as the first route of a navigator, whose overlay takes its dialogs, popovers,
        // dropdowns, popup menus, tooltips and toasts.
        installExternalAddressHook(place);
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [root, place](tk::BuildContext&, const tk::AnimationPtr&) -> tk::ViewPtr {
                // On the page colour of the page's theme, as "quorl render" draws it.
                return tk::make<PagePlace>(
                    {.place = place,
                     .child = tk::make<QuorlAmbientTheme>(
                         {.child = quorlOnThemePage(tk::make<QuorlBuilder>({.root = root}))})});
            }});
        connection.binding().attachRootView(tk::make<tk::AppRoot>(
            {.locale = locale,
             .child = tk::make<tk::Navigator>({.initialRoutes = {std::move(page)}})}));
    });
}

} // namespace view_command

int runViewCommand(int argc, char** argv)
{
    // Widgets for the one thing the page's window cannot draw itself: the desktop's file dialog.
    QApplication app(argc, argv);
    const std::optional<view_command::ViewArguments> args =
        view_command::parseArguments(app.arguments().mid(2));
    if (!args)
        return view_command::usage();

    tk::FontRegistry::instance().ensureBundledFonts();
    EngineContext engine({{}, u"view"_qs});
    EngineContext::Scope scope(engine);
    initializeAppLogger();
    const std::shared_ptr<PageReports> reports = installRenderReporting(args->page);

    // The hosts first: the renderer's register reads them when the page is parsed.
    installPageImages(args->page);
    installQuorlCodeHighlighter();
    std::unique_ptr<PageRuntime> runtime =
        PageRuntime::install(args->page, {.persistent = true, .locale = args->options.locale});
    QuorlRegister::hooks().filePicker = makeViewFilePicker();
    // A markup app's routes are documents beside the page; while the app is mounted, its own
    // hook opens outside addresses by the same rule.
    auto place = std::make_shared<tk::BuildContext*>(nullptr);
    installViewRoutes(args->page, reports.get(), [place](const QString& address) {
        view_command::openOutside(place, address);
    });
    const Result<std::shared_ptr<QuorlRootElement>> root = parsePage(args->page, reports.get());
    if (!root) {
        view_command::printError(args->page + u": "_qs + root.error().message);
        return 1;
    }
    // The chosen mode is kept with the page's storage, per project.
    const std::shared_ptr<QuorlThemeController> theme =
        installPageTheme(args->page, {.mode = args->options.theme,
                                      .seed = args->options.seed,
                                      .storage = QuorlRegister::hooks().storage,
                                      .warn = view_command::printError});

    // The first frame loads the page's collections: the record schema and fixtures come first.
    runtime->waitForProjectData(view_command::kProjectDataWait);
    tk::WindowHost window(engine, {.title = u"Quorl - "_qs + QFileInfo(args->page).fileName(),
                                   .size = args->options.size});
    (void)view_command::showAfterPrecache(&window, *root, args->options.locale, place);
    // Ctrl+C and a polite kill end the page as closing its window does, keeping what it stored.
    const SignalWatcher signals([](int) { QCoreApplication::quit(); });
    const int exitCode = app.exec();
    theme->dispose();
    // What the page stored reaches the disk before the process ends.
    runtime.reset();
    // A page that could not be shown as written fails, as "quorl render" does.
    return exitCode != 0 ? exitCode : reportedProblems(*reports) == 0 ? 0 : 1;
}

} // namespace quorl
