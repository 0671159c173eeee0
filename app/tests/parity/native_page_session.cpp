#include "native_page_session.h"

#include "page_runtime.h"
#include "page_theme.h"
#include "render_command.h"

#include "async/event_waits.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "render/components/navigator_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/precache.h"
#include "render/theme_controller.h"
#include "render/quorl_builder.h"

#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scrollable.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cmath>
#include <functional>

namespace quorl {

// Named rather than anonymous: the unity build compiles this beside the commands.
namespace native_page_session {

// How long the page's project data and collections may take to load before it is shown anyway.
constexpr int kProjectDataWait = 10'000;
// Settling ends once the texts have stayed the same for this much fake time and this much real
// time (a loopback reply takes real time), or after the cap of real time.
constexpr int kQuietFakeMilliseconds = 600;
constexpr qint64 kQuietRealMilliseconds = 150;
constexpr qint64 kSettleCapMilliseconds = 5'000;
// A frame's worth of fake time.
constexpr int kFrameMilliseconds = 16;

Error sessionError(QString message)
{
    return Error(u"parity.step"_qs, std::move(message));
}

// Serves real events and the engine's microtasks once.
void serveEvents()
{
    processEventsOrWait(5);
    EngineContext::require().microtasks().drain();
}

// The box the element draws in, in root coordinates; empty when it has no laid-out box.
tk::Rect shownRect(const tk::Element& element)
{
    auto* box = dynamic_cast<tk::RenderBox*>(element.renderObject());
    if (!box || !box->hasSize() || box->size().width <= 0 || box->size().height <= 0)
        return {};
    return box->transformToRoot().transformRect(tk::Rect::fromOffsetAndSize({}, box->size()));
}

bool isEmpty(const tk::Rect& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// Whether nothing below the view can show: an icon (its glyph is not text), an offstage subtree
// or a fully transparent one.
bool hidesDescendantTexts(const tk::View& view)
{
    if (dynamic_cast<const tk::Icon*>(&view))
        return true;
    if (const auto* offstage = dynamic_cast<const tk::Offstage*>(&view))
        return offstage->props().offstage;
    if (const auto* opacity = dynamic_cast<const tk::Opacity*>(&view))
        return opacity->props().opacity <= 0;
    return false;
}

// Visits the shown text views below `element` in tree order; a text view's own children are not
// visited (a Text shows through the RichText it builds). A text wholly beside the window (a page
// of a page view, a row scrolled sideways) is not shown; one below it is, as a reader scrolls
// the page down to it.
void visitShownTexts(tk::Element& element, double width,
                     const std::function<void(tk::Element&, const QString&)>& visit)
{
    const tk::View& view = element.view();
    if (hidesDescendantTexts(view))
        return;
    if (const std::optional<QString> text = view.shownText()) {
        const tk::Rect rect = shownRect(element);
        if (!isEmpty(rect) && rect.right > 0 && rect.left < width)
            visit(element, *text);
        return;
    }
    element.visitChildren([&](tk::Element& child) { visitShownTexts(child, width, visit); });
}

QStringList linesOf(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines << simplified;
    }
    return lines;
}

// The nearest editable text at or below an ancestor of `element` (the field a label or hint
// belongs to), or null.
tk::Element* fieldAround(tk::Element& element)
{
    for (tk::Element* ancestor = &element; ancestor; ancestor = ancestor->parent()) {
        tk::Element* found = nullptr;
        std::function<void(tk::Element&)> search = [&](tk::Element& candidate) {
            if (found)
                return;
            if (dynamic_cast<const tk::EditableText*>(&candidate.view())) {
                found = &candidate;
                return;
            }
            candidate.visitChildren(search);
        };
        search(*ancestor);
        if (found)
            return found;
    }
    return nullptr;
}

// The page's HTTP client, counting the requests under way: settling waits for their answers,
// however long a loaded machine takes to give them.
class CountingHttpClient final : public QuorlHttpClientInterface {
public:
    CountingHttpClient(std::shared_ptr<QuorlHttpClientInterface> client,
                       std::shared_ptr<int> underWay)
        : m_client(std::move(client))
        , m_underWay(std::move(underWay))
    {}
    Task<QuorlHttpResponse> send(QString method, QString url,
                                 QuorlHttpRequestOptions options) override
    {
        const std::shared_ptr<int> underWay = m_underWay;
        ++*underWay;
        struct Done {
            std::shared_ptr<int> count;
            ~Done() { --*count; }
        } done{underWay};
        auto sending = m_client->send(std::move(method), std::move(url), std::move(options));
        co_return co_await std::move(sending);
    }

private:
    std::shared_ptr<QuorlHttpClientInterface> m_client;
    std::shared_ptr<int> m_underWay;
};

// Runs the task to its end, serving events and pumping frames while it waits.
void runToEnd(tk::ViewTester& tester, Task<> task)
{
    auto done = std::make_shared<bool>(false);
    [](Task<> work, std::shared_ptr<bool> finished) -> Task<> {
        co_await std::move(work);
        *finished = true;
    }(std::move(task), done);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!*done && elapsed.elapsed() < kSettleCapMilliseconds) {
        serveEvents();
        tester.pump(Duration::fromMilliseconds(kFrameMilliseconds));
    }
}

} // namespace native_page_session

NativePageSession::NativePageSession(tk::ViewTester& tester, QString page, tk::Size size)
    : m_tester(tester)
    , m_page(std::move(page))
    , m_size(size)
{
    m_reports = installRenderReporting(m_page);
    // The hosts first: the renderer's register reads them when the page is parsed.
    installPageImages(m_page);
    m_runtime = PageRuntime::install(m_page, {.persistent = false, .locale = u"en-US"_qs});
    // As "quorl view" does: the project's theme, its mode kept with the page's storage, so a
    // reload shows the mode the page chose.
    m_theme = installPageTheme(m_page, {.mode = std::nullopt,
                                        .seed = std::nullopt,
                                        .storage = QuorlRegister::hooks().storage,
                                        .warn = {}});
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    if (hooks.httpClient)
        hooks.httpClient = std::make_shared<native_page_session::CountingHttpClient>(
            hooks.httpClient, m_requestsUnderWay);
    (void)QuorlNavigatorController::installExternalHook(
        [opened = m_openedOutside](const QString& address) { opened->append(address); });
}

NativePageSession::~NativePageSession()
{
    // The page's tree ends before its runtime, as a closed window's does.
    m_tester.pumpView(tk::make<tk::SizedBox>({}));
    m_root.reset();
    m_theme->dispose();
    m_runtime.reset();
}

Result<void> NativePageSession::show()
{
    // The old page's tree ends first, writing what it stores.
    m_tester.pumpView(tk::make<tk::SizedBox>({}), m_size);
    Result<std::shared_ptr<QuorlRootElement>> parsed = parsePage(m_page, m_reports.get());
    if (!parsed)
        return tl::unexpected(
            native_page_session::sessionError(m_page + u": "_qs + parsed.error().message));
    m_root = *parsed;
    m_runtime->waitForProjectData(native_page_session::kProjectDataWait);
    m_runtime->loadCollections(*m_root, native_page_session::kProjectDataWait);
    native_page_session::runToEnd(m_tester,
                                  PrecacheCoordinator().warmAll(collectPrecacheRequests(*m_root)));

    // The page as the first route of a navigator, whose overlay takes its dialogs, sheets,
    // menus and toasts.
    const std::shared_ptr<QuorlRootElement> root = m_root;
    auto route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
        .builder = [root](tk::BuildContext&, const tk::AnimationPtr&) -> tk::ViewPtr {
            return tk::make<QuorlBuilder>({.root = root});
        }});
    m_tester.pumpView(tk::make<tk::AppRoot>(
        {.locale = u"en-US"_qs,
         .child = tk::make<tk::Navigator>({.initialRoutes = {std::move(route)}})}));
    settle();
    return {};
}

Result<void> NativePageSession::tapText(const QString& text)
{
    tk::Element* element = shownTextElement(text);
    if (!element)
        return tl::unexpected(
            native_page_session::sessionError(u"no shown text \""_qs + text + u'"'));
    tapElement(*element);
    return {};
}

Result<void> NativePageSession::typeInto(const QString& field, const QString& text)
{
    tk::Element* label = shownTextElement(field);
    tk::Element* editable = label ? native_page_session::fieldAround(*label) : nullptr;
    if (!editable)
        return tl::unexpected(
            native_page_session::sessionError(u"no field labelled or hinted \""_qs + field + u'"'));
    tapElement(*editable);
    // The caret goes to the end, wherever the tap put it.
    m_tester.sendKey(tk::LogicalKeyboardKey::end);
    m_tester.pump();
    for (const QChar c : text) {
        m_tester.binding().handleTextInput({.commit = QString(c)});
        m_tester.pump();
    }
    return {};
}

Result<void> NativePageSession::press(const QString& key)
{
    static const QHash<QString, std::uint64_t> keys = {
        {u"Enter"_qs, tk::LogicalKeyboardKey::enter},
        {u"Tab"_qs, tk::LogicalKeyboardKey::tab},
        {u"Escape"_qs, tk::LogicalKeyboardKey::escape},
        {u"Backspace"_qs, tk::LogicalKeyboardKey::backspace},
    };
    const auto found = keys.constFind(key);
    if (found == keys.constEnd())
        return tl::unexpected(native_page_session::sessionError(u"unknown key \""_qs + key + u'"'));
    m_tester.sendKey(*found);
    m_tester.pump();
    return {};
}

void NativePageSession::resize(double width)
{
    m_size = {width, m_size.height};
    m_tester.binding().setViewConfiguration({m_size, 1.0});
    m_tester.pump();
}

void NativePageSession::settle()
{
    QElapsedTimer elapsed;
    elapsed.start();
    QStringList last = shownTexts();
    int quietFake = 0;
    qint64 quietSince = 0;
    while (elapsed.elapsed() < native_page_session::kSettleCapMilliseconds) {
        native_page_session::serveEvents();
        pumpFor(native_page_session::kFrameMilliseconds);
        QStringList now = shownTexts();
        if (now != last) {
            last = std::move(now);
            quietFake = 0;
            quietSince = elapsed.elapsed();
            continue;
        }
        quietFake += native_page_session::kFrameMilliseconds;
        if (*m_requestsUnderWay == 0 && quietFake >= native_page_session::kQuietFakeMilliseconds &&
            elapsed.elapsed() - quietSince >= native_page_session::kQuietRealMilliseconds)
            return;
    }
}

QStringList NativePageSession::shownTexts() const
{
    QStringList texts;
    if (tk::Element* root = m_tester.binding().rootElement())
        native_page_session::visitShownTexts(*root, m_size.width,
                                             [&](tk::Element&, const QString& text) {
                                                 texts << native_page_session::linesOf(text);
                                             });
    return texts;
}

QString NativePageSession::cornerColor() const
{
    const QImage image = m_tester.captureImage(1.0);
    if (image.isNull())
        return {};
    // Over the window's white, as the window shows a frame.
    const QColor pixel = image.pixelColor(2, image.height() - 3);
    const auto overWhite = [&](int channel) {
        return int(std::lround(channel * pixel.alphaF() + 255 * (1 - pixel.alphaF())));
    };
    return QColor(overWhite(pixel.red()), overWhite(pixel.green()), overWhite(pixel.blue()))
        .name(QColor::HexRgb);
}

QStringList NativePageSession::takeProblems()
{
    QStringList problems;
    // The reports print each problem on standard error as it happens; only their count is kept.
    const int reported = reportedProblems(*m_reports);
    if (reported > m_reportedProblems)
        problems << QString::number(reported - m_reportedProblems) +
                        u" render problems (printed on standard error)"_qs;
    m_reportedProblems = reported;
    for (const tk::Issue& issue : m_tester.takeIssues())
        problems << u"toolkit: "_qs + issue.message;
    return problems;
}

QStringList NativePageSession::takeOpenedOutside()
{
    QStringList opened;
    std::swap(opened, *m_openedOutside);
    return opened;
}

tk::Element* NativePageSession::shownTextElement(const QString& text) const
{
    tk::Element* found = nullptr;
    if (tk::Element* root = m_tester.binding().rootElement())
        native_page_session::visitShownTexts(*root, m_size.width,
                                             [&](tk::Element& element, const QString& shown) {
                                                 if (!found && shown.simplified() == text)
                                                     found = &element;
                                             });
    return found;
}

void NativePageSession::tapElement(tk::Element& element)
{
    // Brought into view first, as a user scrolls to what they tap.
    tk::Scrollable::ensureVisible(element, 0.5);
    m_tester.pump();
    const tk::Rect rect = native_page_session::shownRect(element);
    m_tester.tapAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    // Past the double-tap wait, so the tap counts as a single one.
    pumpFor(500);
}

void NativePageSession::pumpFor(int fakeMilliseconds)
{
    for (int spent = 0; spent < fakeMilliseconds;
         spent += native_page_session::kFrameMilliseconds) {
        native_page_session::serveEvents();
        m_tester.pump(Duration::fromMilliseconds(native_page_session::kFrameMilliseconds));
    }
}

} // namespace quorl
