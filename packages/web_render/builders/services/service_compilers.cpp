// The service elements of a page: Records (local record collections), FileUpload, Captcha and
// Assistant. Each records what the page script needs in the page state and builds its HTML; the
// resolve step registers the variables they publish as client data with their first values.

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/action_script.h"
#include "web_render/builders/lifecycle/lifecycle_slots.h"
#include "web_render/compile.h"
#include "web_render/compile_warning.h"
#include "web_render/element_read.h"
#include "web_render/origin_model.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// Compiles the service elements in two stages that share the lists in m_page. Each compile method
// reads its element into a plain record, appends it to the list of its kind and returns the HTML
// around the element's children. resolveServices later walks those lists and gives each bound
// variable its first value, so it must run after the elements are compiled. A parameter with no
// variable behind it stays null in the record and is skipped at that stage. Records, uploads and
// captchas work without the locale, while assistants take it from pageLocale, as the consent
// banner does.
VariableRef serviceVar(const QuorlElement& element, const char16_t* name)
{
    return ElementRead::varAt(element, QString::fromUtf16(name));
}

// A reactive expression stored under the key, or null.
std::shared_ptr<QuorlExpressionContext> reactiveServiceAt(const QuorlElement& element,
                                                          const QString& key)
{
    const std::shared_ptr<QuorlExpressionContext> expression = ElementRead::exprAt(element, key);
    // An expression that is not reactive is dropped here, and the caller then reads the parameter
    // as a fixed value.
    return expression && expression->isReactive() ? expression : nullptr;
}

// A variable, else a reactive expression, else none: how a live parameter is kept.
std::optional<Value> liveServiceParam(const QuorlElement& element, const QString& key)
{
    // The variable is tried first. No result means that nothing live is bound, and the caller must
    // read the plain value itself, as compileAssistant does for `question` and `consent`.
    if (VariableRef variable = ElementRead::varAt(element, key))
        return Value(HostRef(variable));
    if (std::shared_ptr<QuorlExpressionContext> expression = reactiveServiceAt(element, key))
        return Value(HostRef(expression));
    return std::nullopt;
}

// Skipping null here lets resolveServices pass nearly every field of a record without checking
// whether the author bound it.
void registerServiceVar(OriginModel& origins, const VariableRef& variable, Value initial)
{
    if (variable)
        origins.addClientData(variable, std::move(initial));
}

// Declared ahead because resolveServices calls it before its definition at the end of the file.
// Both unnamed namespaces are the same one within this file, so the two match.
QString recordsReadJs(const WebRecordsClient& client);

} // namespace

// ---- Records

WebNode* WebCompiler::compileRecords(QuorlElement& element)
{
    // `collection` wins and `name` is the fallback. With neither, the element only passes its
    // child through and no client is recorded.
    QString collection =
        ElementRead::strAt(element, QStringLiteral("collection")).value_or(QString());
    if (collection.isEmpty())
        collection = ElementRead::strAt(element, QStringLiteral("name")).value_or(QString());
    if (collection.isEmpty())
        return passthroughChild(element);
    WebRecordsClient client;
    client.collection = collection;
    client.includeDeleted = boolParam(element, QStringLiteral("includeDeleted"), false);
    client.data = serviceVar(element, u"data");
    client.count = serviceVar(element, u"count");
    client.loaded = serviceVar(element, u"loaded");
    client.error = serviceVar(element, u"error");
    m_page->recordsClients.push_back(std::move(client));
    // The records are in the page state from the script's start: the ready slot is the content.
    if (const std::unique_ptr<LifecycleSlots> slots = lifecycleSlots(element)) {
        if (slots->ready)
            return compileElement(*slots->ready);
        // Without a ready slot the loading slot is shown instead. With neither, the element yields
        // no node, yet its client is already recorded and its variables are still registered.
        return slots->loading ? compileElement(*slots->loading) : nullptr;
    }
    return passthroughChild(element);
}

// ---- FileUpload

WebNode* WebCompiler::compileFileUpload(QuorlElement& element)
{
    WebFileUpload upload;
    // The number is the record's index in the list, so it must be taken before the push: the first
    // upload gets 0, the second 1.
    upload.number = int(m_page->fileUploads.size());
    // Any expression is kept whole here, reactive or not, so the address can be worked out later.
    // Only without one is the plain string read, with an empty string when it is missing.
    if (std::shared_ptr<QuorlExpressionContext> expression =
            ElementRead::exprAt(element, QStringLiteral("url")))
        upload.url = Value(HostRef(expression));
    else
        upload.url = Value(ElementRead::strAt(element, QStringLiteral("url")).value_or(QString()));
    upload.accept = ElementRead::strAt(element, QStringLiteral("accept")).value_or(QString());
    upload.multiple = boolParam(element, QStringLiteral("multiple"), false);
    // A missing, zero, negative, infinite or NaN limit leaves `maxBytes` at its default. The cap
    // is applied before the cast because converting a double outside the range of int64 is
    // undefined: 1e300 becomes 9007199254740991, while 5000000 passes unchanged.
    if (const std::optional<double> maxBytes =
            ElementRead::doubleAt(element, QStringLiteral("maxBytes"));
        maxBytes && std::isfinite(*maxBytes) && *maxBytes > 0) {
        // Past 2^53 a browser cannot tell sizes apart anyway.
        upload.maxBytes = std::int64_t(std::min(*maxBytes, 9007199254740991.0));
    }
    upload.idField =
        ElementRead::strAt(element, QStringLiteral("idField")).value_or(QStringLiteral("id"));
    upload.autoUpload = boolParam(element, QStringLiteral("autoUpload"), true);
    upload.files = serviceVar(element, u"files");
    upload.ids = serviceVar(element, u"ids");
    upload.pending = serviceVar(element, u"pending");
    upload.pick = serviceVar(element, u"pick");
    upload.remove = serviceVar(element, u"remove");
    upload.upload = serviceVar(element, u"upload");
    upload.onUploaded = ElementRead::cbAt(element, QStringLiteral("onUploaded"));
    m_page->fileUploads.push_back(std::move(upload));
    // An upload adds no HTML of its own; the element's child stands in its place.
    return passthroughChild(element);
}

// ---- Captcha

WebNode* WebCompiler::compileCaptcha(QuorlElement& element)
{
    WebCaptcha captcha;
    captcha.number = int(m_page->captchas.size());
    captcha.token = serviceVar(element, u"token");
    captcha.failed = serviceVar(element, u"failed");
    captcha.verify = serviceVar(element, u"verify");
    captcha.onVerified = ElementRead::cbAt(element, QStringLiteral("onVerified"));
    // Recorded before the settings are checked, so the variables get their first values even on a
    // page without captcha settings. The box is built in that case too.
    m_page->captchas.push_back(captcha);
    if (!m_options.captcha) {
        warn(web_warning::unsupportedValue,
             QStringLiteral("Captcha: в project.json нет `settings.captcha` — проверять нечем, "
                            "форма увидит отказ (`failed`)"));
    }
    // The settings are optional, and the first half of the test keeps the second from reading them
    // when they are absent. Without settings the captcha is laid out like an invisible one.
    const bool visible = m_options.captcha && !m_options.captcha->yandexSmartCaptcha.invisible;
    WebNode* wrapper = m_page->nodes->make(QStringLiteral("div"));
    wrapper->styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    wrapper->styles.set(QStringLiteral("flex-direction"), QStringLiteral("column"));
    // With nothing to show, the box would still be a flex item, and a 12px gap would push the
    // content down under an empty space.
    wrapper->styles.set(QStringLiteral("gap"),
                        visible ? QStringLiteral("12px") : QStringLiteral("0"));
    // The number makes the id unique on the page: `_rcap0` for the first captcha, `_rcap1` for the
    // second.
    WebNode* box = m_page->nodes->make(QStringLiteral("div"));
    box->attributes.set(QStringLiteral("id"),
                        QStringLiteral("_rcap") + QString::number(captcha.number));
    box->attributes.set(QStringLiteral("class"), QStringLiteral("quorl-captcha"));
    box->styles.set(QStringLiteral("width"), QStringLiteral("100%"));
    box->styles.set(QStringLiteral("max-width"), QStringLiteral("400px"));
    // Holds the height from the start, so the content below does not jump when the box is filled.
    if (visible)
        box->styles.set(QStringLiteral("min-height"), QStringLiteral("102px"));
    wrapper->children.push_back(box);
    // An element without content gives null, which must not enter `children`, since the consent
    // scan dereferences each entry.
    if (WebNode* child = passthroughChild(element))
        wrapper->children.push_back(child);
    return wrapper;
}

// ---- Assistant

WebNode* WebCompiler::compileAssistant(QuorlElement& element)
{
    WebAssistant assistant;
    assistant.number = int(m_page->assistants.size());
    // A live question is stored as a reference and so can follow later changes; a plain one is
    // fixed at build time, and a missing one becomes an empty string.
    assistant.question =
        liveServiceParam(element, QStringLiteral("question"))
            .value_or(
                Value(ElementRead::strAt(element, QStringLiteral("question")).value_or(QString())));
    // The same choice as for the question, but boolParam runs only when nothing live is bound. A
    // missing parameter counts as no consent.
    if (std::optional<Value> consent = liveServiceParam(element, QStringLiteral("consent")))
        assistant.consent = *consent;
    else
        assistant.consent = Value(boolParam(element, QStringLiteral("consent"), false));
    assistant.locale = pageLocale();
    assistant.ask = serviceVar(element, u"ask");
    assistant.state = serviceVar(element, u"state");
    assistant.message = serviceVar(element, u"message");
    assistant.blocks = serviceVar(element, u"blocks");
    assistant.action = serviceVar(element, u"action");
    assistant.pending = serviceVar(element, u"pending");
    assistant.history = serviceVar(element, u"history");
    assistant.forget = serviceVar(element, u"forget");
    // Copied rather than moved, because the number and the locale are still read below. An entry
    // in this list is also enough to make addConsentBannerWhenNeeded add the default banner.
    m_page->assistants.push_back(assistant);

    // The box and its note share this base: assistant 1 has `_rast1` and `_rast1n`. The letter
    // after the digits keeps a note's id from matching the box of another assistant.
    const QString id = QStringLiteral("_rast") + QString::number(assistant.number);
    WebNode* wrapper = m_page->nodes->make(QStringLiteral("div"));
    wrapper->styles.set(QStringLiteral("display"), QStringLiteral("flex"));
    wrapper->styles.set(QStringLiteral("flex-direction"), QStringLiteral("column"));
    WebNode* box = m_page->nodes->make(QStringLiteral("div"));
    box->attributes.set(QStringLiteral("id"), id);
    box->attributes.set(QStringLiteral("class"), QStringLiteral("quorl-assistant-captcha"));
    wrapper->children.push_back(box);
    if (WebNode* child = passthroughChild(element))
        wrapper->children.push_back(child);
    WebNode* note = m_page->nodes->make(QStringLiteral("div"));
    note->attributes.set(QStringLiteral("id"), id + u'n');
    note->attributes.set(QStringLiteral("class"), QStringLiteral("quorl-assistant-captcha-note"));
    // The note is in the HTML from the start but not displayed while this attribute is present.
    note->attributes.set(QStringLiteral("hidden"), QStringLiteral("hidden"));
    note->styles.set(QStringLiteral("font-size"), QStringLiteral("12px"));
    note->styles.set(QStringLiteral("line-height"), QStringLiteral("1.5"));
    note->styles.set(QStringLiteral("opacity"), QStringLiteral("0.7"));
    note->styles.set(QStringLiteral("margin-top"), QStringLiteral("8px"));
    const bool russian = assistant.locale == u"ru";
    WebNode* lead = m_page->nodes->make(QStringLiteral("span"));
    lead->text = russian ? QStringLiteral("Защита от роботов — Yandex SmartCaptcha. ")
                         : QStringLiteral("Protected against bots by Yandex SmartCaptcha. ");
    WebNode* link = m_page->nodes->make(QStringLiteral("a"));
    // The address follows the same flag as the words, so the text and the page it leads to stay in
    // one language.
    link->attributes.set(QStringLiteral("href"), russian ? m_options.vendors.captchaNoticeRu
                                                         : m_options.vendors.captchaNoticeEn);
    link->attributes.set(QStringLiteral("target"), QStringLiteral("_blank"));
    // Keeps the page opened in the new tab from reaching this one through `window.opener`.
    link->attributes.set(QStringLiteral("rel"), QStringLiteral("noopener"));
    link->styles.set(QStringLiteral("color"), QStringLiteral("inherit"));
    link->text = russian ? QStringLiteral("Политика обработки данных")
                         : QStringLiteral("Data processing policy");
    note->children = {lead, link};
    wrapper->children.push_back(note);
    return wrapper;
}

// ---- Resolve

void WebCompiler::resolveServices(OriginModel& origins)
{
    for (const WebRecordsClient& client : m_page->recordsClients) {
        // One read expression serves both variables: `data` takes its result and `count` the
        // `.length` of the same call.
        const QString read = recordsReadJs(client);
        // The test is needed here even though registerServiceVar skips null, because stateInitJs
        // is keyed by the raw pointer and would otherwise get a null key. The shared pointer in
        // the client keeps that key valid while the list lives.
        if (client.data) {
            registerServiceVar(origins, client.data, Value());
            m_page->stateInitJs.insert(client.data.get(), read);
        }
        if (client.count) {
            registerServiceVar(origins, client.count, Value(std::int64_t(0)));
            m_page->stateInitJs.insert(client.count.get(), read + QStringLiteral(".length"));
        }
        // The records can be read as soon as the script starts, so there is no waiting state to
        // publish.
        registerServiceVar(origins, client.loaded, Value(true));
        registerServiceVar(origins, client.error, Value());
    }
    // The copy actions, uploads, captchas and assistants, in this order of kinds.
    for (const WebClipboard& clipboard : m_page->clipboards)
        registerServiceVar(origins, clipboard.copy, Value());
    // Variables that hold state start with a value of their own type, such as an empty list for
    // `files` and false for `pending`, so an expression over them works before the first pick. The
    // others start as a bare Value().
    for (const WebFileUpload& upload : m_page->fileUploads) {
        registerServiceVar(origins, upload.files, Value::list());
        registerServiceVar(origins, upload.ids, Value::list());
        registerServiceVar(origins, upload.pending, Value(false));
        registerServiceVar(origins, upload.pick, Value());
        registerServiceVar(origins, upload.remove, Value());
        registerServiceVar(origins, upload.upload, Value());
    }
    for (const WebCaptcha& captcha : m_page->captchas) {
        registerServiceVar(origins, captcha.token, Value(QString()));
        registerServiceVar(origins, captcha.failed, Value(false));
        registerServiceVar(origins, captcha.verify, Value());
    }
    // `question` and `consent` are left out because the assistant reads them and does not publish
    // them; whoever owns those variables gives them their values.
    for (const WebAssistant& assistant : m_page->assistants) {
        registerServiceVar(origins, assistant.state, Value(QStringLiteral("idle")));
        registerServiceVar(origins, assistant.message, Value(QString()));
        registerServiceVar(origins, assistant.blocks, Value::list());
        registerServiceVar(origins, assistant.history, Value::list());
        registerServiceVar(origins, assistant.pending, Value(false));
        registerServiceVar(origins, assistant.ask, Value());
        registerServiceVar(origins, assistant.action, Value());
        registerServiceVar(origins, assistant.forget, Value());
    }
}

// Tries the current locale, then the default one, then `en`. Without an ambient the answer is `en`
// at once, so callers always get a locale to choose words by.
QString WebCompiler::pageLocale() const
{
    if (!m_options.ambient)
        return QStringLiteral("en");
    return m_options.ambient->locale().value_or(
        m_options.ambient->defaultLocale().value_or(QStringLiteral("en")));
}

namespace {

// The result must remain a single expression with no semicolon, since resolveServices appends
// `.length` to it. The collection name goes through scriptStringLiteral because it comes from
// markup and has to arrive in the script as one string.
QString recordsReadJs(const WebRecordsClient& client)
{
    return QStringLiteral("_recGet(") + scriptStringLiteral(client.collection) +
           QStringLiteral(", ") +
           (client.includeDeleted ? QStringLiteral("true") : QStringLiteral("false")) + u')';
}

} // namespace

} // namespace quorl
