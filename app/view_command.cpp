#include "view_command.h"

#include "render_command.h"

#include "common/app_logger.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "render/precache.h"
#include "render/quorl_builder.h"
#include "render/theme_controller.h"
#include "render/value_parser.h"

#include "toolkit/hosts/window_host.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace view_command {

constexpr int kMaxSide = 8192;

void printError(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

int usage()
{
    printError(u"usage: quorl view PAGE.quorl [--size WIDTHxHEIGHT] [--theme light|dark] "
               u"[--seed COLOR]"_qs);
    return 2;
}

struct ViewArguments {
    QString page;
    tk::Size size{390, 844};
    // With a theme, the page is shown in the light or dark scheme of the seed colour.
    std::optional<QString> theme;
    std::optional<tk::Color> seed;
};

std::optional<ViewArguments> parseArguments(const QStringList& args)
{
    static const QRegularExpression sizePattern(u"^(\\d{1,5})x(\\d{1,5})$"_qs);
    ViewArguments parsed;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--size" && i + 1 < args.size()) {
            const QRegularExpressionMatch match = sizePattern.match(args[++i]);
            const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
            const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
            if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
                printError(u"quorl view: the size must be WIDTHxHEIGHT, each from 1 to "_qs +
                           QString::number(kMaxSide) + u", not \""_qs + args[i] + u'"');
                return std::nullopt;
            }
            parsed.size = tk::Size{double(width), double(height)};
        } else if (args[i] == u"--theme" && i + 1 < args.size()) {
            parsed.theme = args[++i];
            if (parsed.theme != u"light" && parsed.theme != u"dark") {
                printError(u"quorl view: the theme must be light or dark, not \""_qs +
                           *parsed.theme + u'"');
                return std::nullopt;
            }
        } else if (args[i] == u"--seed" && i + 1 < args.size()) {
            parsed.seed = QuorlValueParser::tryParseColor(Value(args[++i]));
            if (!parsed.seed) {
                printError(u"quorl view: the seed must be a colour such as #6750A4, not \""_qs +
                           args[i] + u'"');
                return std::nullopt;
            }
        } else if (args[i].startsWith(u"--")) {
            return std::nullopt;
        } else {
            positional << args[i];
        }
    }
    if (positional.size() != 1)
        return std::nullopt;
    parsed.page = positional[0];
    return parsed;
}

// Warms the page's images and data (at most the precache's cap), then shows it.
Task<> showAfterPrecache(tk::WindowHost* window, std::shared_ptr<QuorlRootElement> root)
{
    auto warming = PrecacheCoordinator().warmAll(collectPrecacheRequests(*root));
    co_await std::move(warming);
    window->postToEngine([root](tk::EngineConnection& connection) {
        connection.binding().attachRootView(
            tk::make<tk::AppRoot>({.child = tk::make<QuorlBuilder>({.root = root})}));
    });
    window->show();
}

} // namespace view_command

int runViewCommand(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const std::optional<view_command::ViewArguments> args =
        view_command::parseArguments(app.arguments().mid(2));
    if (!args)
        return view_command::usage();

    tk::FontRegistry::instance().ensureBundledFonts();
    EngineContext engine({{}, u"view"_qs});
    EngineContext::Scope scope(engine);
    initializeAppLogger();
    installRenderReporting(args->page);

    const Result<std::shared_ptr<QuorlRootElement>> root = parsePage(args->page);
    if (!root) {
        view_command::printError(args->page + u": "_qs + root.error().message);
        return 1;
    }
    installPageImages(args->page);
    const bool themed = args->theme || args->seed;
    const std::shared_ptr<QuorlThemeController> theme =
        themed ? installPageTheme(args->theme, args->seed) : nullptr;

    tk::WindowHost window(
        engine, {.title = u"Quorl - "_qs + QFileInfo(args->page).fileName(), .size = args->size});
    (void)view_command::showAfterPrecache(&window, *root);
    const int exitCode = app.exec();
    if (theme)
        theme->dispose();
    return exitCode;
}

} // namespace quorl
