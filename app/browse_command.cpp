/*
 * Opens a page in a controlled browser and saves its screenshot. The arguments become a
 * BrowseOptions, a preview server is started when a site folder is given, and the coroutine
 * browse() sends the browser control an "open" and then a "screenshot" request. Its result leaves
 * the Qt event loop through a callback that also sets the exit code. Server and control are locals
 * of runBrowseCommand and browse() uses them by pointer, so both have to stay until the loop has
 * ended.
 */
#include "browse_command.h"

#include "analyzer/quorl_highlight.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "element_parser/functions/builtin_functions.h"
#include "fs/files.h"
#include "web_preview/browser_control.h"
#include "web_preview/web_preview_server.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace quorl {
using namespace value_fields;

namespace {

void printBrowseLine(const QString& text, FILE* stream)
{
    // Written by byte count and not through a format, so a percent sign in a title or path comes
    // out as it is.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

const QLatin1String kBrowseUsage(
    "usage: quorl browse (--site DIR [--config NAME] [--page PATH] | --url ADDRESS) --shot OUT.png "
    "[--width N] [--height N] [--full-page]");

struct BrowseOptions {
    QString site;
    std::optional<QString> configuration;
    QString page = QStringLiteral("/");
    QString url;
    QString shot;
    std::optional<int> width;
    std::optional<int> height;
    bool fullPage = false;
};

// Gives nullopt for bad use, which the caller answers with the usage line. A repeated option keeps
// its last value: "--page /a --page /b" leaves "/b".
std::optional<BrowseOptions> parse(const QStringList& arguments)
{
    BrowseOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        // Tested before hasValue, as this option takes no value and may be the last word.
        if (argument == u"--full-page") {
            options.fullPage = true;
        } else if (!hasValue) {
            // From here on each option needs a value. With "--site DIR --shot" the index is 2 of 3
            // words, so nothing follows "--shot" and the line is refused.
            return std::nullopt;
        } else if (argument == u"--site") {
            options.site = arguments.at(++i);
        } else if (argument == u"--config") {
            options.configuration = arguments.at(++i);
        } else if (argument == u"--page") {
            options.page = arguments.at(++i);
        } else if (argument == u"--url") {
            options.url = arguments.at(++i);
        } else if (argument == u"--shot") {
            options.shot = arguments.at(++i);
        } else if (argument == u"--width" || argument == u"--height") {
            bool number = false;
            const int value = arguments.at(++i).toInt(&number);
            if (!number)
                return std::nullopt;
            (argument == u"--width" ? options.width : options.height) = value;
        } else {
            return std::nullopt;
        }
    }
    // The two isEmpty() results are equal when both site and url are given or neither is, so
    // exactly one of them passes.
    if (options.shot.isEmpty() || options.site.isEmpty() == options.url.isEmpty())
        return std::nullopt;
    return options;
}

Value mapWith(std::initializer_list<std::pair<QString, Value>> entries)
{
    auto map = std::make_shared<ValueMap>();
    // Null values are left out, so a missing entry and a null one look the same to the receiver.
    for (const auto& [key, value] : entries)
        if (!value.isNull())
            map->insert(key, value);
    return Value(std::move(map));
}

// The options come by value, so the coroutine keeps its own copy across its waits.
Task<int> browse(BrowseOptions options, WebPreviewServer* server, BrowserControl* control)
{
    Value open = server->baseUrl()
                     ? mapWith({{u"preview"_qs, true}})
                     : mapWith({{u"url"_qs, options.url}});
    // The map was made by mapWith just above and is held by this request alone; the sizes have to
    // be in it before handle() gets it.
    auto& map = const_cast<ValueMap&>(*open.toMap());
    if (options.width)
        map.insert(u"width"_qs, *options.width);
    if (options.height)
        map.insert(u"height"_qs, *options.height);
    auto opening = control->handle(u"open"_qs, open);
    const std::optional<Value> page = co_await std::move(opening);
    // The missing answer is tested first, since the error field can only be read from an answer
    // that is there.
    if (!page || field(*page->toMap(), u"error").isString()) {
        printBrowseLine(u"quorl browse: "_qs +
                      (page ? field(*page->toMap(), u"error").toString() : u"no answer"_qs),
                  stderr);
        co_return 1;
    }
    // section() keeps what stands before the first "?", so "/about?x=1" prints as "/about". A
    // missing title prints as empty text and a missing height as 0.
    printBrowseLine(textOr(field(*page->toMap(), u"title"), QString()) + u"  "_qs +
                  textOr(field(*page->toMap(), u"url"), QString()).section(u'?', 0, 0) +
                  u"  "_qs + QString::number(numberOf(field(*page->toMap(), u"documentHeight")).value_or(0)) +
                  u" px"_qs,
              stdout);
    auto capturing = control->handle(u"screenshot"_qs, mapWith({{u"fullPage"_qs, options.fullPage}}));
    const std::optional<Value> shot = co_await std::move(capturing);
    const std::optional<QString> png = shot ? textOf(field(*shot->toMap(), u"png")) : std::nullopt;
    if (!png) {
        printBrowseLine(u"quorl browse: "_qs +
                      (shot ? textOr(field(*shot->toMap(), u"error"), u"no picture"_qs) : u"no picture"_qs),
                  stderr);
        co_return 1;
    }
    // The picture arrives as base64 text and is decoded to the PNG's bytes before it is written.
    const Result<void> written = writeFileAtomically(options.shot, QByteArray::fromBase64(png->toLatin1()));
    if (!written) {
        printBrowseLine(u"quorl browse: "_qs + written.error().message, stderr);
        co_return 1;
    }
    printBrowseLine(options.shot, stdout);
    co_return 0;
}

} // namespace

int runBrowseCommand(const QStringList& arguments, const InputLimits& limits)
{
    const std::optional<BrowseOptions> options = parse(arguments);
    if (!options) {
        printBrowseLine(kBrowseUsage, stderr);
        return 2;
    }
    registerBuiltinExpressionFunctions();
    WebPreviewServer::Options serverOptions;
    serverOptions.limits.markupBytes = limits.markupBytes;
    serverOptions.limits.jsonBytes = limits.jsonBytes;
    serverOptions.prepareSite = [](ProjectSite& site) { site.setQuorlSpanSplitter(highlightQuorl); };
    WebPreviewServer server(serverOptions);
    // With --url the server object exists but is never started; browse() then sees no base address
    // and sends the url instead.
    if (!options->site.isEmpty()) {
        const QString root = QFileInfo(options->site).absoluteFilePath();
        const Result<QString> started = server.start(root, options->configuration);
        if (!started) {
            printBrowseLine(u"quorl browse: "_qs + started.error().message, stderr);
            return 1;
        }
    }
    BrowserControl::Options controlOptions;
    const QString root = options->site.isEmpty() ? QString() : QFileInfo(options->site).absoluteFilePath();
    controlOptions.projectRoot = [root]() -> std::optional<QString> {
        return root.isEmpty() ? std::nullopt : std::optional<QString>(root);
    };
    const QString page = options->page;
    // The server is captured by reference, so it is declared before the control and outlives it.
    controlOptions.previewSite = [&server, page] { return server.openUrl(page); };
    BrowserControl control(controlOptions);
    // Stays 1 when the loop ends before browse() has given its code.
    int exitCode = 1;
    auto running = browse(*options, &server, &control);
    (void)std::move(running).then([&exitCode](int code) {
        exitCode = code;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // The control is closed while the server still runs, as its page may come from there.
    control.close();
    server.stop();
    return exitCode;
}

} // namespace quorl
