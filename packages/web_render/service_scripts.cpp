/*
 * Writes, as lines of script text, the part of a page script that ties the service elements to the
 * page state. One writer object walks the page's lists and appends to a single result, building
 * its lines from a few helpers that translate a live value, a callback or an assignment to a state
 * slot. Variables that the written lines name go to the `use` hook; what cannot be translated is
 * reported and replaced by a fallback, or its element is left out. The free functions at the end
 * join a runtime script with data generated for it: the record schema, the form rules and the
 * storage lists.
 */
#include "web_render/service_scripts.h"

#include "base/json.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "form_validation/quorl_validators.h"
#include "records_schema/record_schema.h"
#include "web_render/action_script.h"
#include "web_render/binding_script.h"
#include "web_render/compile_warning.h"
#include "web_render/element_read.h"
#include "web_render/html_text.h"
#include "web_render/js_emitter.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"
#include "web_render/web_scripts.h"

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

QString serviceBoolJs(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Keeps references, not copies, so the inputs, the page and the emitter must outlive the writer.
class ServiceScriptWriter {
public:
    explicit ServiceScriptWriter(const ServiceScriptInputs& in)
        : m_in(in)
        , m_page(*in.page)
        , m_emitter(*in.emitter)
    {}

    // The order of the calls is the order of the service lines. Captchas go before assistants
    // because the captcha runtime is also written for pages that have only assistants, and so
    // stands ahead of their code. Consent fills a list of its own.
    ServiceScript write()
    {
        writeRecordBinds();
        writeUploads();
        writeCaptchas();
        writeAssistants();
        writeConsent();
        // Moves the lines out, so a writer is good for one call.
        return std::move(m_out);
    }

private:
    // Both hooks are optional. Calling an empty std::function throws, so this one and use() test
    // theirs first.
    void warn(const QString& code, const QString& message)
    {
        if (m_in.warn)
            m_in.warn(code, message);
    }
    void use(const std::vector<VariableRef>& variables)
    {
        if (m_in.use)
            m_in.use(variables);
    }
    // "state.<key> = <value>; " for a plain variable; nothing for none or a member view.
    QString assign(const VariableRef& variable, const QString& value)
    {
        // Callers take the empty text as "nothing to write". The test stands before use(), so a
        // member view is not noted as a variable of the page here.
        if (!variable || dynamic_cast<const QuorlMemberSubscribeVariable*>(variable.get()))
            return {};
        use({variable});
        // The space at the end lets assignments be joined by plain concatenation, as in "state.a =
        // _f; state.b = _i; ". Callers that write them as a line of their own trim it.
        return m_emitter.readVariable(variable) + QStringLiteral(" = ") + value +
               QStringLiteral("; ");
    }
    // "function () { statements }", or "null" without a body; none when it cannot be written.
    std::optional<QString> callbackJs(const std::shared_ptr<QuorlCallbackVariable>& callback)
    {
        if (!callback || !callback->expression())
            return QStringLiteral("null");
        try {
            // Translation comes first: if it throws, no variable of the body has been noted yet,
            // and a dropped callback leaves no trace through use(). Writes are noted as well as
            // reads, since a body may set a variable that it does not read.
            const QString statements = m_emitter.translateStatements(*callback->expression());
            use(writesOf(*callback->expression()));
            use(readsOf(*callback->expression()));
            return QStringLiteral("function () { ") + statements + QStringLiteral(" }");
        } catch (const UnsupportedExpression&) {
            return std::nullopt;
        }
    }
    // A live value as script: a variable's state slot or an expression's translation; none for
    // an expression that cannot be written.
    std::optional<QString> liveJs(const Value& value)
    {
        // Gives the text that reads the slot, not its present value. The callers put it inside a
        // script function, so the slot is read anew on each call.
        if (const VariableRef variable = quorlVariableOf(value)) {
            use({variable});
            return m_emitter.readVariable(variable);
        }
        if (const auto expression = value.hostAs<QuorlExpressionContext>()) {
            try {
                const QString script = m_emitter.translateValue(*expression);
                use(readsOf(*expression));
                return script;
            } catch (const UnsupportedExpression&) {
                return std::nullopt;
            }
        }
        // Neither a variable nor an expression: the value is a constant and is written as it
        // stands.
        return jsLiteral(value);
    }

    void writeRecordBinds();
    void writeUploads();
    void writeCaptchas();
    void writeAssistants();
    void writeConsent();

    const ServiceScriptInputs& m_in;
    const WebPageState& m_page;
    JsEmitter& m_emitter;
    ServiceScript m_out;
};

void ServiceScriptWriter::writeRecordBinds()
{
    for (const WebRecordsClient& client : m_page.recordsClients) {
        const QString read = QStringLiteral("_recGet(") + scriptStringLiteral(client.collection) +
                             QStringLiteral(", ") + serviceBoolJs(client.includeDeleted) + u')';
        // With both variables the collection is read once: the data slot gets the _recGet result
        // and the count then takes `.length` of that slot. The count must therefore come second.
        QString body = assign(client.data, read);
        if (!body.isEmpty()) {
            body += assign(client.count,
                           m_emitter.readVariable(client.data) + QStringLiteral(".length"));
        } else {
            // There is no data slot to measure, so the count reads the collection itself.
            body = assign(client.count, read + QStringLiteral(".length"));
        }
        // Neither variable can be assigned, so the bound function would have nothing to do and the
        // client gets no line.
        if (body.isEmpty())
            continue;
        m_out.serviceLines.append(
            QStringLiteral("_recBind(") + scriptStringLiteral(client.collection) +
            QStringLiteral(", function () { ") + body + QStringLiteral("});"));
    }
}

void ServiceScriptWriter::writeUploads()
{
    // Set when the runtime has been appended: several uploads share one copy, and a page whose
    // uploads are all skipped gets none.
    bool runtime = false;
    for (const WebFileUpload& upload : m_page.fileUploads) {
        // An address that cannot be translated drops the whole upload, while a failed callback
        // below costs only the callback.
        std::optional<QString> address = liveJs(upload.url);
        if (!address) {
            warn(web_warning::unsupportedValue,
                 QStringLiteral(
                     "FileUpload: адрес `url:` не удалось перевести — загрузки не будет"));
            continue;
        }
        std::optional<QString> done = callbackJs(upload.onUploaded);
        if (!done) {
            warn(web_warning::noopAction,
                 QStringLiteral("FileUpload: тело `onUploaded:` не удалось "
                                "перевести — оно не выполнится"));
            // The same text callbackJs gives when there is no callback, so the `done` member is
            // written in either case.
            done = QStringLiteral("null");
        }
        if (!runtime) {
            m_out.serviceLines.append(leanScript(webScript(QStringLiteral("upload_runtime.js"))));
            runtime = true;
        }
        // Number 2 gives the script variable `_rup_2`. The names are distinct as long as the
        // upload numbers are.
        const QString name = QStringLiteral("_rup_") + QString::number(upload.number);
        // The address and the callback go in as script, while `accept` and `idField` are quoted as
        // texts. The parameters _f, _i and _p must keep the names used in the assignments inside
        // the body; a variable that is not bound adds nothing there.
        m_out.serviceLines.append(
            QStringLiteral("var ") + name +
            QStringLiteral(" = R$upload({ url: function () { return ") + *address +
            QStringLiteral("; }, accept: ") + scriptStringLiteral(upload.accept) +
            QStringLiteral(", multiple: ") + serviceBoolJs(upload.multiple) +
            QStringLiteral(", maxBytes: ") + QString::number(upload.maxBytes) +
            QStringLiteral(", idField: ") + scriptStringLiteral(upload.idField) +
            QStringLiteral(", auto: ") + serviceBoolJs(upload.autoUpload) +
            QStringLiteral(", headers: function () { return _rhdr; }, origins: _rhdrOrigins, "
                           "out: function (_f, _i, _p) { ") +
            assign(upload.files, QStringLiteral("_f")) + assign(upload.ids, QStringLiteral("_i")) +
            assign(upload.pending, QStringLiteral("_p")) + QStringLiteral("}, done: ") + *done +
            QStringLiteral(" });"));
        // The instance's methods are stored in state slots, for example `_rup_2.pick`. This line
        // must follow the one with the `var`, because the name holds no instance before it.
        const QString actions = assign(upload.pick, name + QStringLiteral(".pick")) +
                                assign(upload.remove, name + QStringLiteral(".remove")) +
                                assign(upload.upload, name + QStringLiteral(".upload"));
        if (!actions.isEmpty())
            m_out.serviceLines.append(actions.trimmed());
    }
}

void ServiceScriptWriter::writeCaptchas()
{
    // A page with assistants but no captcha still goes on and gets the runtime; the loop below
    // then has nothing to walk.
    if (m_page.captchas.empty() && m_page.assistants.empty())
        return;
    QString runtime = leanScript(webScript(QStringLiteral("captcha_runtime.js")));
    // The placeholder is replaced by a literal that brings its own quotes. This happens after
    // leanScript, so the inserted text does not pass through it.
    runtime.replace(QStringLiteral("CAPTCHA_SCRIPT"), scriptStringLiteral(m_page.captchaScript));
    m_out.serviceLines.append(runtime);
    for (const WebCaptcha& captcha : m_page.captchas) {
        std::optional<QString> done = callbackJs(captcha.onVerified);
        if (!done) {
            warn(web_warning::noopAction, QStringLiteral("Captcha: тело `onVerified:` не удалось "
                                                         "перевести — оно не выполнится"));
            done = QStringLiteral("null");
        }
        // One number yields two names: number 1 gives the variable `_rcp_1` here and the node name
        // `_rcap1` below.
        const QString name = QStringLiteral("_rcp_") + QString::number(captcha.number);
        // captchaConfigJs is inserted unquoted, so it has to be a complete script expression by
        // itself.
        m_out.serviceLines.append(
            QStringLiteral("var ") + name + QStringLiteral(" = R$captcha({ cfg: ") +
            m_page.captchaConfigJs + QStringLiteral(", node: ") +
            scriptStringLiteral(QStringLiteral("_rcap") + QString::number(captcha.number)) +
            QStringLiteral(", lang: ") + scriptStringLiteral(m_page.captchaLanguage) +
            QStringLiteral(", out: function (_t, _f) { ") +
            assign(captcha.token, QStringLiteral("_t")) +
            assign(captcha.failed, QStringLiteral("_f")) + QStringLiteral("}, done: ") + *done +
            QStringLiteral(" });"));
        const QString verify = assign(captcha.verify, name + QStringLiteral(".verify"));
        if (!verify.isEmpty())
            m_out.serviceLines.append(verify.trimmed());
    }
}

void ServiceScriptWriter::writeAssistants()
{
    if (m_page.assistants.empty())
        return;
    m_out.serviceLines.append(leanScript(webScript(QStringLiteral("assistant_runtime.js"))));
    for (const WebAssistant& assistant : m_page.assistants) {
        // Unlike an upload address, an untranslatable value does not drop the assistant: a
        // constant takes its place and the warning names it. The caller computes that constant
        // beforehand, so staticOf runs even when the translation succeeds.
        const auto argument = [&](const Value& value, const QString& parameter,
                                  const QString& fallback) {
            if (std::optional<QString> script = liveJs(value))
                return *script;
            warn(web_warning::unsupportedValue, QStringLiteral("Assistant: `") + parameter +
                                                    QStringLiteral(":` не удалось перевести — ") +
                                                    fallback + QStringLiteral(" вместо него"));
            return fallback;
        };
        // Evaluates the value now, while the page is being written. With `flag` set, only the bool
        // true and the text "true" give `true`; a number such as 1 gives `false`. Without it,
        // anything but a text gives an empty text. A value that cannot be evaluated ends in
        // `false` or an empty text too.
        const auto staticOf = [](const Value& value, bool flag) {
            try {
                const Value plain = ElementRead::plainValue(value);
                if (flag)
                    return serviceBoolJs(plain.isBool()
                                             ? plain.toBool()
                                             : plain.isString() && plain.toString() == u"true");
                return scriptStringLiteral(plain.isString() ? plain.toString() : QString());
            } catch (const WebEvaluationFailure&) {
                return flag ? QStringLiteral("false") : QStringLiteral("''");
            }
        };
        // Number 4 gives the node name `_rast4`, the note name `_rast4n` and the variable
        // `_ras_4`.
        const QString id = QStringLiteral("_rast") + QString::number(assistant.number);
        const QString name = QStringLiteral("_ras_") + QString::number(assistant.number);
        QString line = QStringLiteral("var ") + name +
                       QStringLiteral(" = R$assistant({ url: '/_quorl/assistant', locale: ") +
                       scriptStringLiteral(assistant.locale) + QStringLiteral(", node: ") +
                       scriptStringLiteral(id) + QStringLiteral(", note: ") +
                       scriptStringLiteral(id + u'n') +
                       QStringLiteral(", q: function () { return ") +
                       argument(assistant.question, QStringLiteral("question"),
                                staticOf(assistant.question, false)) +
                       QStringLiteral("; }, consent: function () { return ") +
                       argument(assistant.consent, QStringLiteral("consent"),
                                staticOf(assistant.consent, true)) +
                       QStringLiteral("; }, ");
        // Without an assignable history variable the `hist` member is left out altogether instead
        // of being an empty function. Its text ends in a comma because `out` follows.
        if (const QString history = assign(assistant.history, QStringLiteral("_h"));
            !history.isEmpty())
            line += QStringLiteral("hist: function (_h) { ") + history + QStringLiteral("}, ");
        line += QStringLiteral("out: function (_s, _m, _b, _a, _p) { ") +
                assign(assistant.state, QStringLiteral("_s")) +
                assign(assistant.message, QStringLiteral("_m")) +
                assign(assistant.blocks, QStringLiteral("_b")) +
                assign(assistant.action, QStringLiteral("_a")) +
                assign(assistant.pending, QStringLiteral("_p")) + QStringLiteral("} });");
        m_out.serviceLines.append(line);
        // Written after the instance line for the same reason as the upload methods: the variable
        // must already hold the instance.
        const QString actions = assign(assistant.ask, name + QStringLiteral(".ask")) +
                                assign(assistant.forget, name + QStringLiteral(".forget"));
        if (!actions.isEmpty())
            m_out.serviceLines.append(actions.trimmed());
    }
}

void ServiceScriptWriter::writeConsent()
{
    // _sync below assigns both variables, so if either is missing the banner gets no script at
    // all.
    if (!m_page.consent || !m_in.consentAnalytics || !m_in.consentMarketing)
        return;
    const WebNode* root = m_page.consent->root;
    // A banner without a root, or whose root has no rid, passes an empty id; the instance is still
    // made.
    const QString id = root && root->rid ? nodeElementId(*root) : QString();
    // The runtime keeps its comments: it is the part of the page a reviewer of its privacy reads.
    m_out.consentLines.append(webScript(QStringLiteral("consent_runtime.js")));
    m_out.consentLines.append(QStringLiteral("var R$consent = _rconsent({banner: ") +
                              scriptStringLiteral(id) + QStringLiteral(", always: ") +
                              serviceBoolJs(m_page.consent->always) + QStringLiteral("});"));
    // The lines below name the slots through readVariable, not assign(), so the variables have to
    // be noted by hand.
    use({m_in.consentAnalytics, m_in.consentMarketing});
    // Set on the instance before start(), so a call made while starting already finds it. The
    // first argument goes to analytics, the second to marketing.
    m_out.consentLines.append(
        QStringLiteral("R$consent._sync = function (a, m) { ") +
        m_emitter.readVariable(m_in.consentAnalytics) + QStringLiteral(" = a; ") +
        m_emitter.readVariable(m_in.consentMarketing) + QStringLiteral(" = m; };"));
    // Started before the services are made, so an assistant reads the visitor's choice as it
    // starts; the analytics runtime and the embed loader already listen.
    m_out.consentLines.append(QStringLiteral("R$consent.start();"));
}

QString schemaValueScript(const Value& value)
{
    if (value.isString())
        return scriptStringLiteral(value.toString());
    return jsLiteral(value);
}

} // namespace

ServiceScript serviceScript(const ServiceScriptInputs& inputs)
{
    // The writer's constructor dereferences both pointers, so this test must come first. Without
    // either of them the result is empty.
    if (!inputs.emitter || !inputs.page)
        return {};
    ServiceScriptWriter writer(inputs);
    return writer.write();
}

QString recordSchemaLiteral(const QuorlRecordSchema* schema)
{
    // recordsRuntimeJs compares the literal with exactly this text to choose its pass-through, so
    // the two must stay the same.
    if (!schema || schema->isEmpty())
        return QStringLiteral("{}");
    QStringList collections;
    for (const QuorlCollectionSchema& collection : schema->collections()) {
        QStringList fields;
        for (const QuorlFieldSchema& field : collection.fields) {
            QStringList members;
            // Only the parts a field has are written. One with a type and a default gives `{t: …,
            // d: …}`, and one with no parts still appears, as `{}`.
            if (field.type)
                members.append(QStringLiteral("t: ") + scriptStringLiteral(*field.type));
            if (!field.defaultValue.isNull())
                members.append(QStringLiteral("d: ") + schemaValueScript(field.defaultValue));
            if (field.from)
                members.append(QStringLiteral("f: ") + scriptStringLiteral(*field.from));
            fields.append(scriptStringLiteral(field.name) + QStringLiteral(": {") +
                          members.join(QStringLiteral(", ")) + u'}');
        }
        collections.append(scriptStringLiteral(collection.name) + QStringLiteral(": {") +
                           fields.join(QStringLiteral(", ")) + u'}');
    }
    return u'{' + collections.join(QStringLiteral(", ")) + u'}';
}

QString recordsRuntimeJs(const QString& schemaLiteral)
{
    QString out = QStringLiteral("var _recSchema = ") + schemaLiteral + QStringLiteral(";\n");
    // The pass-through has the name _recCoerce and returns the value unchanged whatever the type.
    // The test is on the text, so an empty object spelled in another way would bring in the full
    // conversion.
    if (schemaLiteral == u"{}")
        out += QStringLiteral("function _recCoerce(t, v) { return v; }\n");
    else
        out += leanScript(webScript(QStringLiteral("records_coerce.js"))) + u'\n';
    return out + leanScript(webScript(QStringLiteral("records_runtime.js")));
}

QString formRuntimeJs(const QStringList& ruleNames)
{
    QString rules = QStringLiteral("var R$formRules = {\n");
    // Walks the validators, not the requested names: the rules come out in the validators' order,
    // a name listed twice gives one rule, and an unknown name gives none.
    for (const QuorlValidator& validator : quorlValidators()) {
        if (!ruleNames.contains(validator.name))
            continue;
        // The name becomes an unquoted object key, so it must be valid as one.
        rules += QStringLiteral("  ") + validator.name + QStringLiteral(": (v, a, f) => ");
        // A rule returns null when the value passes. This guard lets null, undefined and
        // whitespace-only values pass before the test sees them.
        if (validator.blankPasses)
            rules += QStringLiteral("(v == null || String(v).trim() === \"\") ? null : ");
        rules += u'(' + validator.webTest + QStringLiteral(") ? null : (a[") +
                 QString::number(validator.argumentCount) + QStringLiteral("] ?? ") +
                 scriptSafeJson(encodeJson(Value(validator.defaultMessage)).value_or(QString())) +
                 QStringLiteral("),\n");
    }
    rules += QStringLiteral("};\n");
    return rules + leanScript(webScript(QStringLiteral("form_runtime.js")));
}

// The entries are joined without quoting, so each must be finished script: "key: value" pairs in
// the first two lists, array items in the third. Empty lists give `{}`, `{}` and `[]`. The
// _declare call has to follow the line that creates R$store.
QString storageResetJs(const QStringList& defaults, const QStringList& keys,
                       const QStringList& names)
{
    return leanScript(webScript(QStringLiteral("storage_reset.js"))) +
           QStringLiteral("\nconst R$store = _rstoreReset({") +
           defaults.join(QStringLiteral(", ")) + QStringLiteral("}, {") +
           keys.join(QStringLiteral(", ")) + QStringLiteral("}, [") +
           names.join(QStringLiteral(", ")) + QStringLiteral("]);\nR$store._declare();");
}

} // namespace quorl
