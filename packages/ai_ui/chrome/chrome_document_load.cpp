/*
 * Carries one load request through reading, comparing, parsing, checking and preparing, and stops
 * at the first step that settles the outcome. Exceptions from the loaders and the parser are
 * caught where they are awaited and turned into text. While the parser works, a wrapper around the
 * import loader records what each import gave and an observer gathers degrade messages. The
 * recorded texts leave with a loaded root, so that the next request can hand them back for the
 * comparison.
 */
#include "ai_ui/chrome/chrome_document_load.h"

#include "ai_ui/chrome/chrome_assets.h"

#include "render/element_register.h"
#include "render/host_hooks.h"

#include "base/log_sink.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/parse_observer.h"
#include "element_parser/markup/root_element.h"
#include "render/ambient_scope.h"

#include <QStringList>

#include <exception>

namespace quorl {

namespace {

// Rethrows the stored exception because its type can only be examined in a handler; one not
// derived from std::exception has no message to take and gets a fixed text.
QString exceptionText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"unknown error"_qs;
    }
}

// Collects what the parser degrades: imports that gave no text and macro uses that stayed
// unresolved, each once, in the order reported.
class ChromeDegradeObserver final : public QuorlParseObserver {
public:
    void onMissingImport(const QString& path) override
    {
        add(u"не найден импорт `"_qs + path + u'`');
    }
    void onUnresolvedMacro(const QString& name) override
    {
        // The parser names the use with its "$".
        const QString bare = name.startsWith(u'$') ? name.mid(1) : name;
        // The "$" is put back exactly once, so "$card" and "card" give the same message and count
        // as one.
        add(u"не разрешён макрос `$"_qs + bare + u'`');
    }
    QStringList messages;

private:
    void add(const QString& message)
    {
        if (!messages.contains(message))
            messages << message;
    }
};

// Looks at direct children only. A root without children fails too, and so does one holding two
// macro definitions and an import; a single element of another kind is enough.
bool hasRenderableTopLevel(const QuorlRootElement& root)
{
    for (const QuorlElementRef& element : root.childElements()) {
        if (element->kind() != QuorlElementKind::Macros &&
            element->kind() != QuorlElementKind::Import)
            return true;
    }
    return false;
}

ChromeLoadOutcome failure(QString reason)
{
    ChromeLoadOutcome outcome;
    outcome.kind = ChromeLoadOutcome::Kind::failed;
    outcome.reason = std::move(reason);
    return outcome;
}

// Whether every recorded import still reads the same; an import whose loader throws counts as
// unchanged.
Task<bool> importsUnchanged(ChromeImportLoader importLoader, ChromeImportTexts recorded)
{
    for (const auto& [path, text] : recorded) {
        // With no loader nothing can be read again, so the recorded imports count as unchanged. An
        // empty record skips the loop and gives the same answer.
        if (!importLoader)
            co_return true;
        std::optional<QString> now;
        try {
            auto reading = importLoader(path);
            now = co_await std::move(reading);
        } catch (...) {
            continue;
        }
        // Compares optionals, not just texts: an import that was missing and still is counts as
        // equal, while one that went from missing to an empty text counts as changed.
        if (now != text)
            co_return false;
    }
    co_return true;
}

// Makes a parsed root ready to render. The resolver holds the ambient weakly, so a document does
// not keep it alive; once the ambient is gone, names resolve to an empty Value. With no ambient
// set at this moment the root gets no resolver here.
void prepareRoot(QuorlRootElement& root, const std::vector<std::pair<QString, Value>>& variables)
{
    if (const std::shared_ptr<QuorlAmbientScope>& ambient = QuorlRegister::hooks().runtimeAmbient) {
        root.setVariableResolver(
            [weak = std::weak_ptr<QuorlAmbientScope>(ambient)](const QString& name) {
                const std::shared_ptr<QuorlAmbientScope> live = weak.lock();
                return live ? live->resolve(name) : Value();
            });
    }
    // Runs before the root is tied to the scope id, so the scope registered under that id already
    // carries the current ambient.
    ensureEditorChromeAmbient();
    root.setScopeId(QString::fromUtf16(kEditorChromeScope));
    for (const auto& [name, value] : variables)
        root.params().insert(Value(name), value);
}

} // namespace

Task<ChromeLoadOutcome> loadChromeDocument(ChromeLoadRequest request)
{
    // 1. The text.
    std::optional<QString> text;
    // A stored exception is told apart from a missing text: a throw gives the reason with the
    // error, while an absent loader leaves the text unset and ends as empty or not found.
    std::exception_ptr readFailure;
    try {
        if (request.load) {
            auto reading = request.load();
            text = co_await std::move(reading);
        }
    } catch (...) {
        readFailure = std::current_exception();
    }
    if (readFailure)
        co_return failure(u"не прочитался: "_qs + exceptionText(readFailure));
    if (!text || text->trimmed().isEmpty())
        co_return failure(u"пуст или не найден"_qs);

    // 2. The same text as shown, with the same imports: nothing to do.
    if (request.shown && request.shown->first == *text) {
        // The imports are read again only when the main text matches; a differing text goes
        // straight to the parser. If an import changed, the text already read is parsed below
        // without reading it a second time.
        auto checking = importsUnchanged(request.importLoader, request.shown->second);
        const bool unchanged = co_await std::move(checking);
        if (unchanged) {
            ChromeLoadOutcome outcome;
            outcome.kind = ChromeLoadOutcome::Kind::unchanged;
            co_return outcome;
        }
    }

    // 3. Parse, recording each import the parser asks for.
    auto recorded = std::make_shared<ChromeImportTexts>();
    // The record is shared because the wrapper is moved into the parser while this function still
    // needs the list afterwards. The wrapper is a coroutine lambda, so its captures live in the
    // closure, which must outlive each import it has started.
    ChromeImportLoader importLoader = request.importLoader;
    QuorlElementParser::AsyncImportLoader recordingLoader =
        [recorded, importLoader](QString path) -> Task<Result<std::optional<QString>>> {
        std::optional<QString> answer;
        std::exception_ptr importFailure;
        try {
            if (importLoader) {
                auto reading = importLoader(path);
                answer = co_await std::move(reading);
            }
        } catch (...) {
            importFailure = std::current_exception();
        }
        // A throwing import becomes an error result for the parser and is not recorded. An import
        // that gave nothing is recorded as such, and a path asked for twice appears twice.
        if (importFailure)
            co_return tl::unexpected(Error(u"import"_qs, exceptionText(importFailure)));
        recorded->emplace_back(path, answer);
        co_return answer;
    };
    // The parser gets a bare pointer to the observer, so the observer must stay alive until the
    // parse has been awaited; it lives in this coroutine's frame.
    ChromeDegradeObserver observer;
    QuorlElementParser::ImportOptions options;
    options.observer = &observer;
    // Starts as an error so that the variable exists before the try block. This text is not
    // reported: a normal return overwrites it, and a throw is handled first.
    Result<std::shared_ptr<QuorlRootElement>> parsed =
        tl::unexpected(Error(u"parse"_qs, u"not parsed"_qs));
    std::exception_ptr parseFailure;
    try {
        auto parsing = QuorlElementParser::asyncFromString(*text, request.path,
                                                           std::move(recordingLoader), options);
        parsed = co_await std::move(parsing);
    } catch (...) {
        parseFailure = std::current_exception();
    }
    if (parseFailure)
        co_return failure(u"не разобрался: "_qs + exceptionText(parseFailure));
    // The parser can fail by throwing or by returning an error; both get the same prefix. This
    // check must come before the result is dereferenced below.
    if (!parsed)
        co_return failure(u"не разобрался: "_qs + parsed.error().message);

    // 4. Degrade messages.
    if (!observer.messages.isEmpty())
        co_return failure(observer.messages.join(u"; "_qs));

    // 5. Something to render.
    const std::shared_ptr<QuorlRootElement>& root = *parsed;
    if (!hasRenderableTopLevel(*root))
        co_return failure(u"в корне нечего рисовать — только макросы и импорты"_qs);

    // 6. Prepare the root for the editor's scope.
    prepareRoot(*root, request.variables);

    // The import list can be moved out because the parse has finished and adds nothing more to it.
    ChromeLoadOutcome outcome;
    outcome.kind = ChromeLoadOutcome::Kind::loaded;
    outcome.root = root;
    outcome.text = *text;
    outcome.importTexts = std::move(*recorded);
    co_return outcome;
}

void logChromeFallback(const QString& path, const QString& reason)
{
    const QString line = path + u": "_qs + reason + u" — показан нативный экран"_qs;
    logEvent(LogLevel::Debug, u"chrome", line);
}

} // namespace quorl
