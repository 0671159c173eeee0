/*
 * Parses a markup text into an element tree, feeds it named values through reactive cells and
 * builds the views that draw it. parseScreen returns either a prepared root or a reason; the state
 * object keeps the root, while chatMessageScreenProblem runs the same parse just for the reason.
 * In the state, parse() has to store the root before seed() can bind the cells to it. build() then
 * shows either that root, with its actions routed to handleAction, or the fallback.
 */
#include "agent_chat/chat_message_surface.h"

#include "agent_chat/chat_blocks.h"

#include "ai_ui/chrome/chrome_assets.h"
#include "base/log_sink.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/parse_observer.h"
#include "element_parser/markup/root_element.h"
#include "render/action_intents.h"
#include "render/ambient_scope.h"
#include "render/builders/markdown/markdown_view.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/quorl_actions.h"
#include "render/quorl_builder.h"

#include "toolkit/widgets/layout_views.h"

#include <QHash>
#include <QStringList>

#include <exception>

namespace quorl {

namespace {

// Collects what the parser reports as degraded: unresolved macros and missing imports.
class DegradeObserver final : public QuorlParseObserver {
public:
    void onMissingImport(const QString& path) override
    {
        messages << u"не найден импорт `"_qs + path + u'`';
    }
    void onUnresolvedMacro(const QString& name) override
    {
        // The message writes its own "$", so one already in the name is cut: "$tile" and "tile"
        // read the same.
        messages << u"не разрешён макрос `$"_qs + (name.startsWith(u'$') ? name.mid(1) : name) +
                        u'`';
    }
    QStringList messages;
};

// Looks at the root's direct children only; macros and imports draw nothing by themselves.
bool hasDrawableTopLevel(const QuorlRootElement& root)
{
    for (const QuorlElementRef& element : root.childElements())
        if (element->kind() != QuorlElementKind::Macros &&
            element->kind() != QuorlElementKind::Import)
            return true;
    return false;
}

// An exception_ptr can be read only by throwing it again. It must not be null, which holds for the
// call made inside parseScreen's catch block.
QString errorText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"unknown error"_qs;
    }
}

// Either root is set and reason is empty, or root is null and reason says why. Callers test root
// alone.
struct Parsed {
    std::shared_ptr<QuorlRootElement> root;
    QString reason;
};

// The screen's root prepared for the chrome scope, or the reason it cannot be drawn.
Parsed parseScreen(const QString& markup, const QString& path)
{
    if (markup.trimmed().isEmpty())
        return {nullptr, u"пуст или не найден"_qs};
    DegradeObserver observer;
    std::shared_ptr<QuorlRootElement> root;
    try {
        root = QuorlElementParser::fromString(markup, {.observer = &observer, .sourcePath = path});
    } catch (...) {
        return {nullptr, u"не разобрался: "_qs + errorText(std::current_exception())};
    }
    if (!root)
        return {nullptr, u"не разобрался: no document"_qs};
    // One report is enough to refuse the screen, even though a root was built: a partly resolved
    // document is not drawn.
    if (!observer.messages.isEmpty())
        return {nullptr, observer.messages.join(u"; "_qs)};
    if (!hasDrawableTopLevel(*root))
        return {nullptr, u"в корне нечего рисовать — только макросы и импорты"_qs};
    // The resolver holds the ambient scope weakly, so a root does not keep it alive. Once the
    // scope is gone, names resolve to a null Value.
    if (const std::shared_ptr<QuorlAmbientScope>& ambient = QuorlRegister::hooks().runtimeAmbient)
        root->setVariableResolver(
            [weak = std::weak_ptr<QuorlAmbientScope>(ambient)](const QString& name) {
                const std::shared_ptr<QuorlAmbientScope> live = weak.lock();
                return live ? live->resolve(name) : Value();
            });
    ensureEditorChromeAmbient();
    root->setScopeId(QString::fromUtf16(kEditorChromeScope));
    return {std::move(root), QString()};
}

class ChatMessageSurfaceState final : public tk::State<ChatMessageSurface> {
public:
    void initState() override { parse(); }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const ChatMessageSurface&>(oldView);
        // parse() seeds the cells itself, so when markup and variables change together the second
        // branch is not needed.
        if (old.props().markup != view().props().markup) {
            // parse() sets this flag on failure but does not reset it; without this line a good
            // new markup would still show the fallback.
            m_failed = false;
            parse();
        } else if (old.props().variables != view().props().variables) {
            seed();
        }
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // The flag is needed beside the null check because a failed parse leaves the earlier root
        // in m_root. Without a fallback function an empty box is shown.
        if (m_failed || !m_root)
            return view().props().fallback ? view().props().fallback(context)
                                           : tk::SizedBox::shrink();
        return tk::make<QuorlActions>(
            {.onAction = [this](const QString& action) { return handleAction(action); },
             .scopeId = QString::fromUtf16(kEditorChromeScope),
             .child = tk::make<QuorlMarkdownCodeBlocks>(
                 {.builder =
                      [](const QString& language, const QString& code) {
                          return tk::make<ChatCodeBlock>({.language = language, .code = code});
                      },
                  .child = tk::make<QuorlBuilder>(
                      {.root = m_root, .scope = QuorlRegister::hooks().runtimeAmbient})})});
    }

private:
    void parse()
    {
        Parsed parsed = parseScreen(view().props().markup, view().props().path);
        if (!parsed.root)
            return fail(parsed.reason);
        m_root = std::move(parsed.root);
        seed();
    }

    void fail(const QString& reason)
    {
        logChatMessageFallback(view().props().path, reason);
        m_failed = true;
    }

    void seed()
    {
        // Null variables leave the cells and their values as they are.
        if (!m_root || !view().props().variables)
            return;
        for (const auto& [name, value] : *view().props().variables) {
            // operator[] adds an empty entry for a new name. An existing cell gets the new value
            // instead of being replaced, so whatever is subscribed to it stays connected. Names
            // missing from the new map keep their cell.
            std::shared_ptr<QuorlSubscribeVariable>& cell = m_cells[name];
            if (!cell)
                cell = QuorlSubscribeVariable::create(value);
            else
                cell->setValue(value);
            // Repeated on every seeding, because after a new parse the root has none of the cells
            // bound yet.
            m_root->params().insert(Value(name), Value(HostRef(cell)));
        }
    }

    // The result tells whether the action was handled. The owner's handler is asked first, and its
    // true ends the search.
    bool handleAction(const QString& action)
    {
        if (view().props().onAction && view().props().onAction(action))
            return true;
        // The handler may have taken this surface out of the tree, and the intent below needs a
        // mounted context.
        if (!mounted())
            return false;
        const std::optional<Value> answer = QuorlActionIntent::invoke(context(), action);
        // Only a boolean true counts as handled; no answer, null or a value of another type gives
        // false.
        return answer && answer->isBool() && answer->toBool();
    }

    std::shared_ptr<QuorlRootElement> m_root;
    bool m_failed = false;
    QHash<QString, std::shared_ptr<QuorlSubscribeVariable>> m_cells;
};

} // namespace

std::optional<QString> chatMessageScreenProblem(const QString& markup)
{
    // Uses the same checks as the surface, so the two agree on whether a text can be drawn. The
    // root is thrown away.
    Parsed parsed = parseScreen(markup, QString::fromUtf16(kChatMessageScreenPath));
    if (parsed.root)
        return std::nullopt;
    return parsed.reason;
}

void logChatMessageFallback(const QString& path, const QString& reason)
{
    // Joins path, reason and a fixed ending into one debug line.
    logEvent(LogLevel::Debug, u"chat",
             QString(path + u": "_qs + reason + u" — показана нативная плитка"_qs));
}

std::unique_ptr<tk::StateBase> ChatMessageSurface::createState() const
{
    return std::make_unique<ChatMessageSurfaceState>();
}

} // namespace quorl

// Stands outside the namespace, hence the qualified class name.
TK_DEFINE_VIEW_FACTORY(quorl::ChatMessageSurface)
