// The service elements of a page: local records, forms, file uploads, the consent banner, the
// captcha and the assistant, as the compiler writes them and as Chromium runs them against a
// loopback server with stub vendor scripts (service_browser.cjs).

#include "web_render/compile.h"

#include "base/json.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "fs/files.h"
#include "records_schema/record_schema.h"
#include "web_render/compiled_page.h"
#include "web_render/site_settings.h"
#include "web_render/web_ambient.h"

#include "web_test_support.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// For literals known to be valid JSON: the result is unwrapped without a check.
Value jsonValue(const char* text)
{
    return decodeJson(QString::fromUtf8(text)).value();
}

// Compiles markup under chosen site settings. compiled() gives the plan, whose HTML, script and
// warnings the text checks read; document() builds on it and gives the full page that Chromium
// opens.
class ServicePagesTest : public WebTest {
protected:
    // What a site adds to a page. A default Site has no captcha, analytics, scripts or schema and
    // keeps the locale of the ambient inputs.
    struct Site {
        std::optional<SiteCaptcha> captcha;
        std::optional<SiteAnalytics> analytics;
        std::vector<AuthorScript> scripts;
        std::shared_ptr<const QuorlRecordSchema> schema;
        std::optional<QString> locale;
    };

    // Compiles one page. The compiler and the parsed root stay in members until the next call
    // replaces them.
    RenderPlan compiled(const QString& markup, const Site& site = {})
    {
        QuorlWebAmbientInputs inputs = inputsWithPrimaryColour();
        // One locale fills the list, the current and the default entry, so the site has that
        // single language.
        if (site.locale) {
            inputs.locales = {*site.locale};
            inputs.locale = site.locale;
            inputs.defaultLocale = site.locale;
        }
        WebCompilerOptions options;
        options.ambient = QuorlWebAmbient::build(inputs).value();
        options.captcha = site.captcha;
        options.recordSchema = site.schema;
        options.stampSources = true;
        // Counts only the site's own settings: analytics, or a site script that names a consent
        // category, whichever it is. A Script element in the markup is not looked at here; the
        // compiler finds it by itself, as the banner test shows.
        options.consentExpected =
            site.analytics.has_value() ||
            std::any_of(site.scripts.begin(), site.scripts.end(),
                        [](const AuthorScript& s) { return s.requiresConsent.has_value(); });
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
        m_root = QuorlElementParser::fromString(markup);
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        // A function that returns a value cannot use ASSERT, so a failed compile is recorded here
        // and the test goes on with an empty plan.
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        return plan ? std::move(*plan) : RenderPlan();
    }

    // Gives the finished HTML of a page and checks on the way that its script parses as ES2020.
    QString document(const QString& markup, const Site& site = {})
    {
        const RenderPlan plan = compiled(markup, site);
        EXPECT_EQ(es2020SyntaxProblem(plan.js), std::nullopt);
        CompiledPage::DocumentOptions options;
        options.analytics = site.analytics;
        // Must come before the loop, which appends through `options.scripts->`: even an empty list
        // has to be set first. Site scripts therefore precede those the markup brought.
        options.scripts = site.scripts;
        for (const AuthorScript& script : plan.authorScripts)
            options.scripts->push_back(script);
        return plan.toPage().toDocument(options);
    }

    // Joins code and text into one string per warning, so a test can compare the whole list at
    // once, including its order and length.
    static QStringList messages(const RenderPlan& plan)
    {
        QStringList out;
        for (const CompileWarning& warning : plan.warnings)
            out.append(warning.code + u": "_qs + warning.message);
        return out;
    }

    // Settings with an invisible captcha. The callback takes the reader's messages and drops them.
    static SiteCaptcha captchaSettings()
    {
        return SiteCaptcha::fromJson(
                   jsonValue(
                       R"({"yandexSmartCaptcha": {"siteKey": "ysc1_test", "invisible": true}})"),
                   [](const QString&) {})
            .value();
    }

    std::unique_ptr<WebCompiler> m_compiler;
};

// ---- What the compiler writes

TEST_F(ServicePagesTest, RecordsAreInThePageStateFromTheStart)
{
    const RenderPlan plan =
        compiled(u"@notes:[]\n@count:0\nRecords collection:'notes' data:$notes count:$count\n"
                 "  Text {'Count: ' + count}"_qs);
    // The state starts from the stored records, not from the `[]` and `0` of the markup, so no
    // later update is needed to show them. The suffixes follow the order of the declarations.
    EXPECT_TRUE(plan.js.contains(u"notes_0: _recGet('notes', false)"_qs)) << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"count_1: _recGet('notes', false).length"_qs));
    // On a change the list is read once and the count is taken from the state just written, so the
    // order of the two assignments matters.
    EXPECT_TRUE(
        plan.js.contains(u"_recBind('notes', function () { state.notes_0 = "
                         "_recGet('notes', false); state.count_1 = state.notes_0.length; });"_qs))
        << plan.js.toStdString();
    // Without a schema the runtime table stays out of the page.
    EXPECT_TRUE(plan.js.contains(u"var _recSchema = {};"_qs));
    EXPECT_FALSE(plan.js.contains(u"const R$ = {"_qs));
    // A Records element without a collection is its child only.
    EXPECT_FALSE(compiled(u"Records\n  Text 'x'"_qs).js.contains(u"_recGet"_qs));
}

TEST_F(ServicePagesTest, TheSchemaBecomesAScriptLiteral)
{
    Site site;
    site.schema = QuorlRecordSchema::parse(
        u"Collection \"notes\"\n  Field \"title\" type:\"string\" from:\"name\"\n"
        "  Field \"done\" type:\"bool\" default:false\n"_qs);
    const RenderPlan plan = compiled(u"@n:[]\nRecords collection:'notes' data:$n"_qs, site);
    // `type`, `from` and `default` become `t`, `f` and `d`, and what a field does not set is left
    // out. `default:false` is still written as `d: false`: a false default differs from having
    // none.
    EXPECT_TRUE(plan.js.contains(u"var _recSchema = {'notes': {'title': {t: 'string', f: 'name'}, "
                                 "'done': {t: 'bool', d: false}}};"_qs))
        << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"function _recCoerce("_qs));
    EXPECT_TRUE(plan.js.contains(u"const R$ = {"_qs));
}

TEST_F(ServicePagesTest, OnlyTheRulesTheFieldsUseAreWritten)
{
    const RenderPlan plan = compiled(u"Form\n  TextFormField name:mail\n    #validators\n"
                                     "      #email\n      #isEmpty\n"_qs);
    // A rule answers null when it has nothing to object to. The email rule does so for blank text,
    // so an empty field is not reported as a bad address.
    EXPECT_TRUE(plan.js.contains(u"var R$formRules = {\nemail: (v, a, f) => (v == null || "
                                 "String(v).trim() === \"\") ? null : "_qs))
        << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"\nisEmpty: (v, a, f) => (v != null"_qs));
    // The line break in the search text ties it to the start of a rule in the table, so the word
    // elsewhere in the script does not count.
    EXPECT_FALSE(plan.js.contains(u"\nminLength:"_qs));
    EXPECT_TRUE(plan.js.contains(u"R$form.auto();"_qs));
}

TEST_F(ServicePagesTest, ACaptchaWithoutSettingsWarnsAndFails)
{
    const RenderPlan plan =
        compiled(u"@t:''\n@f:false\nColumn\n  Captcha token:$t failed:$f\n  Captcha"_qs);
    // Comparing the whole list shows that two captchas on one page give this warning once, not
    // twice.
    EXPECT_EQ(
        messages(plan),
        QStringList{u"web_unsupported_value: Captcha: в project.json нет `settings.captcha` — "
                    "проверять нечем, форма увидит отказ (`failed`)"_qs});
    EXPECT_TRUE(plan.html.contains(u"id=\"_rcap0\""_qs) && plan.html.contains(u"id=\"_rcap1\""_qs));
    // Without settings no height is reserved for the widget; with a visible captcha, further down,
    // it is.
    EXPECT_FALSE(plan.html.contains(u"min-height: 102px"_qs));
    // `cfg: null` is how the missing settings reach the script. The `out` callback writes both
    // bound variables, and `done` is null because the element has no `onVerified:`.
    EXPECT_TRUE(plan.js.contains(u"var _rcp_0 = R$captcha({ cfg: null, node: '_rcap0', lang: 'en', "
                                 "out: function (_t, _f) { state.t_0 = _t; state.f_1 = _f; }, "
                                 "done: null });"_qs))
        << plan.js.toStdString();
    // The service script is written once, also for a page whose only captcha is an assistant's.
    EXPECT_EQ(plan.js.count(u"function _rcapFetch("_qs), 1);
    const RenderPlan assistant = compiled(u"Assistant question:'q'"_qs);
    EXPECT_EQ(assistant.js.count(u"function _rcapFetch("_qs), 1);
    EXPECT_TRUE(assistant.html.contains(u"id=\"_rast0n\""_qs));

    Site site;
    // `invisible` is left out here and must come out as `false` in the script's `cfg`.
    site.captcha =
        SiteCaptcha::fromJson(jsonValue(R"({"yandexSmartCaptcha": {"siteKey": "ysc1_test"}})"),
                              [](const QString&) {})
            .value();
    const RenderPlan visible = compiled(u"Captcha"_qs, site);
    EXPECT_TRUE(visible.warnings.empty());
    EXPECT_TRUE(visible.html.contains(u"min-height: 102px"_qs)) << visible.html.toStdString();
    EXPECT_TRUE(
        visible.js.contains(u"cfg: {\"ysc\":{\"siteKey\":\"ysc1_test\",\"invisible\":false}}"_qs))
        << visible.js.toStdString();
}

TEST_F(ServicePagesTest, AnUploadWhoseAddressCannotBeWrittenHasNoInstance)
{
    // Both uploads call `cb`, a closure that assigns to a variable and cannot be translated here.
    // In the first it makes the address, in the second only the `onUploaded:` body, and the
    // outcomes differ.
    const RenderPlan plan =
        compiled(u"@n:0\n@cb:() {n = 1}\n@p:null\nColumn\n  FileUpload url:{cb(n)} pick:$p\n"
                 "  FileUpload url:'/up' onUploaded:() {cb(n)}\n"_qs);
    EXPECT_FALSE(plan.js.contains(u"var _rup_0 ="_qs)) << plan.js.toStdString();
    // The second upload keeps number 1 although the first has no instance, so numbers follow the
    // elements and not the instances written.
    EXPECT_TRUE(plan.js.contains(u"var _rup_1 = R$upload({ url: function () { return '/up'; }"_qs));
    // An untranslated `onUploaded:` costs only the callback: the instance is written with `done:
    // null` and the upload remains.
    EXPECT_TRUE(plan.js.contains(u"done: null });"_qs));
    const QStringList warnings = messages(plan);
    EXPECT_TRUE(warnings.contains(u"web_unsupported_value: FileUpload: адрес `url:` не удалось "
                                  "перевести — загрузки не будет"_qs))
        << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.contains(u"web_noop_action: FileUpload: тело `onUploaded:` не удалось "
                                  "перевести — оно не выполнится"_qs));
}

// The default banner joins a page on which something waits for consent, and only then.
TEST_F(ServicePagesTest, TheDefaultBannerComesWithWhatWaitsForConsent)
{
    // Compiles the page and looks for the banner's attribute in its HTML. Warnings are not checked
    // here.
    const auto hasBanner = [&](const QString& markup, const Site& site = {}) {
        return compiled(markup, site).html.contains(u"data-quorl-consent"_qs);
    };
    EXPECT_FALSE(hasBanner(u"Text 'plain'"_qs));
    EXPECT_TRUE(hasBanner(u"Assistant question:'q'"_qs));
    EXPECT_TRUE(hasBanner(u"Script src:'https://example.com/a.js' requiresConsent:marketing"_qs));
    // `necessary` does not wait for an answer, so this script alone brings no banner, unlike the
    // same script under `marketing`.
    EXPECT_FALSE(hasBanner(u"Script src:'https://example.com/a.js' requiresConsent:necessary"_qs));
    // `\\n` reaches the markup as a backslash and an n inside its quotes, which keeps the Markdown
    // on one markup line. The `live` mark on the code block makes the difference: the copyable
    // block below has none and gets no banner.
    EXPECT_TRUE(hasBanner(u"Markdown '```quorl live\\nText\\n```'"_qs));
    EXPECT_FALSE(hasBanner(u"Markdown '```quorl\\nText\\n```' copyable:true"_qs));
    // The markup is the plain text that had no banner above; the analytics setting alone makes
    // compiled() expect consent.
    Site analytics;
    analytics.analytics = SiteAnalytics::fromJson(jsonValue(R"({"yandexMetrika": {"id": 1}})"),
                                                  [](const QString&) {});
    EXPECT_TRUE(hasBanner(u"Text 'plain'"_qs, analytics));
}

TEST_F(ServicePagesTest, TheConsentElementKeepsOneBannerAndWarnsOfWhatItCannotShow)
{
    // The first element is skipped for its position and does not use up the page's one banner. The
    // second becomes the banner but loses its title, because it has content of its own. The third
    // comes too late.
    const RenderPlan plan = compiled(
        u"Column\n  Consent title:'Mine' position:side\n  Consent title:'Ours' always:true\n"
        "    Text 'Own content'\n  Consent title:'Third'"_qs);
    EXPECT_EQ(messages(plan),
              (QStringList{u"web_unsupported_value: Consent: `position` бывает `bottom` или `top`, "
                           "получено «side»; элемент пропущен"_qs,
                           u"web_unsupported_value: Consent: у баннера своё содержимое — `title` "
                           "показать некому, параметр пропущен"_qs,
                           u"web_unsupported_value: Consent: баннер на странице один — второй "
                           "элемент пропущен"_qs}));
    EXPECT_TRUE(plan.html.contains(u"Own content"_qs));
    EXPECT_FALSE(plan.html.contains(u"Mine"_qs) || plan.html.contains(u"Third"_qs));
    EXPECT_TRUE(plan.js.contains(u"always: true});"_qs)) << plan.js.toStdString();

    // The locale carries a region, and the banner must still show its Russian labels.
    Site russian;
    russian.locale = u"ru-RU"_qs;
    const RenderPlan ru = compiled(u"Consent policyLabel:'Policy'"_qs, russian);
    for (const char16_t* text : {u"Настроить", u"Отклонить", u"Принять все"})
        EXPECT_TRUE(ru.html.contains(QString::fromUtf16(text))) << ru.html.toStdString();
    // A policy label without its address shows no link.
    EXPECT_FALSE(ru.html.contains(u"Policy"_qs));
}

// ---- In Chromium

TEST_F(ServicePagesTest, ServicesBehaveInChromium)
{
    // QUORL_SERVICE_PAGES names a folder that keeps the pages for a look in a browser.
    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("QUORL_SERVICE_PAGES");
    // An unset and an empty variable both lead to the temporary folder, which is removed when the
    // test ends.
    const QDir folder(kept.isEmpty() ? temporary.path() : kept);
    // The browser script receives only the folder, so the file names given here are what tells the
    // pages apart.
    const auto write = [&](const QString& name, const QString& html) {
        ASSERT_TRUE(writeTextFileAtomically(folder.filePath(name), html));
    };
    // `nick` has two rules: a text of two letters passes `#isEmpty` but not `#minLength 3`. The
    // value that the Fill button saves, `a:b`, contains the same colon that separates the parts of
    // the action.
    write(u"forms.html"_qs,
          document(
              u"@note:''\nForm\n  Column\n"
              "    TextFormField name:nick key:'#nick'\n      #validators\n        #isEmpty\n"
              "        #minLength 3 'At least three letters'\n"
              "    TextFormField name:mail key:'#mail'\n      #validators\n        #email\n"
              "    TextFormField name:note key:'#note'\n"
              "    ElevatedButton onPressed:'form:save:note:a:b' key:'#fill'\n      Text 'Fill'\n"
              "    ElevatedButton onPressed:'form:submit' key:'#send'\n      Text 'Send'\n"_qs));
    write(u"records.html"_qs,
          document(u"@notes:[]\n@count:0\nColumn\n  Records collection:'notes' data:$notes "
                   "count:$count\n    Text {'Count: ' + count}\n"
                   "  ElevatedButton onPressed:() {records.add('notes', mapOf('title', 'x'))} "
                   "\n    Text 'Add'\n"_qs));
    // `autoUpload:false` separates picking from sending, and `upload:$upload` gives the page a
    // handle for the second step. `done` counts the calls of `onUploaded:`, so a repeated call
    // shows as well as a missing one.
    write(u"upload.html"_qs,
          document(u"@files:[]\n@ids:[]\n@pending:false\n@pick:null\n@remove:null\n@upload:null\n"
                   "@done:0\nFileUpload url:'/upload' maxBytes:1000 multiple:true "
                   "autoUpload:false files:$files ids:$ids pending:$pending pick:$pick "
                   "remove:$remove upload:$upload onUploaded:() {done = done + 1}\n"
                   "  Text 'files'\n"_qs));
    Site consentSite;
    consentSite.analytics = SiteAnalytics::fromJson(
        jsonValue(R"({"yandexMetrika": {"id": 12345678}})"), [](const QString&) {});
    // Two analytics scripts stand around a marketing one, so consent to one category concerns
    // scripts that are not neighbours in the list.
    for (const char* entry :
         {R"({"src": "https://vendor.example/a.js", "requiresConsent": "analytics"})",
          R"({"src": "https://vendor.example/m.js", "requiresConsent": "marketing"})",
          R"({"src": "https://vendor.example/b.js", "requiresConsent": "analytics"})"}) {
        // Both results are dereferenced without a check, so every entry must be a valid JSON
        // object that AuthorScript accepts.
        consentSite.scripts.push_back(
            *AuthorScript::fromJson(*jsonValue(entry).toMap(), [](const QString&) {}));
    }
    // The text follows `analytics` while the button allows `marketing`, so the page keeps the two
    // categories apart.
    write(u"consent.html"_qs,
          document(u"Column\n  Text {consent.analytics ? 'granted' : 'refused'}\n"
                   "  ElevatedButton onPressed:() {consent.allow('marketing')}\n"
                   "    Text 'Allow marketing'\n"_qs,
                   consentSite));
    write(
        u"assistant.html"_qs,
        document(
            u"@question:''\n@state:'idle'\n@message:''\n@pending:false\n@history:[]\n"
            "@ask:null\nAssistant question:$question consent:true ask:$ask state:$state "
            "message:$message pending:$pending history:$history\n  TextField value:$question\n"_qs));
    Site captchaSite;
    captchaSite.captcha = captchaSettings();
    // `verified` counts the calls of `onVerified:`, where a flag could not tell one call from two.
    write(u"captcha.html"_qs,
          document(u"@token:''\n@verify:null\n@verified:0\nCaptcha token:$token verify:$verify "
                   "onVerified:() {verified = verified + 1}\n  TextField\n"_qs,
                   captchaSite));

    const QString node = QStandardPaths::findExecutable(u"node"_qs);
    // Checked after the pages are written, so a kept folder is filled even on a machine without
    // Node.
    ASSERT_FALSE(node.isEmpty());
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(node,
                {QStringLiteral(WEB_RENDER_TEST_DATA "/../js/service_browser.cjs"), folder.path()});
    // The default wait of QProcess is 30 seconds, so the longer limit for this browser run has to
    // be given. False means a timeout or that Node did not start.
    ASSERT_TRUE(check.waitForFinished(170000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

} // namespace
} // namespace quorl::testing
