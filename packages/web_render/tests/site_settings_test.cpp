/*
 * Checks how site-wide settings for analytics counters, captcha and author scripts are read from
 * JSON and written out as script configuration or tags. A test decodes a literal, hands it to a
 * fromJson together with a sink, and looks at two results: the object, absent when the entry is
 * refused, and the problem texts gathered in the fixture. Those texts pile up through a test, so
 * checks by count, index or last entry depend on the order of the calls and on where the list is
 * cleared.
 */
#include "web_render/author_assets.h"
#include "web_render/site_settings.h"

#include "base/json.h"
#include "base/value_text.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class SiteSettingsTest : public WebTest {
protected:
    static Value json(const char16_t* text) { return decodeJson(QString::fromUtf16(text)).value(); }

    // The returned callable holds this fixture's pointer, so it must not outlive the test; sinks
    // from several calls append to the same list.
    ProblemSink sink()
    {
        return [this](const QString& problem) { m_problems.append(problem); };
    }

    QStringList m_problems;
};

TEST_F(SiteSettingsTest, Analytics)
{
    const auto metrika =
        SiteAnalytics::fromJson(json(u"{\"yandexMetrika\": {\"id\": \"12345678\"}}"), sink());
    ASSERT_TRUE(metrika.has_value());
    // The id arrives as text and leaves as a number. Options missing from the settings are written
    // with their defaults, here with webvisor and ecommerce off.
    EXPECT_EQ(metrika->toJs(),
              u"{\"ym\":{\"id\":12345678,\"options\":{\"clickmap\":true,\"trackLinks\":true,"
              u"\"accurateTrackBounce\":true,\"webvisor\":false,\"ecommerce\":false}}}"_qs);
    EXPECT_TRUE(m_problems.isEmpty());

    EXPECT_FALSE(SiteAnalytics::fromJson(json(u"{\"yandexMetrika\": {\"id\": 0}}"), sink()));
    EXPECT_EQ(m_problems.value(0), u"settings.analytics.yandexMetrika: `id` — номер счётчика, "
                                   u"число; получено «0»; счётчик пропущен"_qs);
    const auto google = SiteAnalytics::fromJson(
        json(u"{\"yandexMetrika\": {\"id\": 1.5}, \"googleAnalytics\": {\"id\": \"G-AB12\"}, "
             u"\"matomo\": {}}"),
        sink());
    ASSERT_TRUE(google.has_value());
    // The fractional id drops the Yandex counter while the Google one in the same object survives,
    // and the unknown key is reported beside them.
    EXPECT_FALSE(google->yandexMetrika);
    EXPECT_EQ(google->toJs(), u"{\"ga\":{\"id\":\"G-AB12\"}}"_qs);
    EXPECT_TRUE(m_problems.contains(u"settings.analytics: неизвестный счётчик `matomo` — есть "
                                    u"`yandexMetrika` и `googleAnalytics`; прочее подключается "
                                    u"элементом `Script`"_qs));

    m_problems.clear();
    // A wrong option drops the whole counter rather than falling back to the option's default;
    // with no other counter present, nothing is returned.
    EXPECT_FALSE(SiteAnalytics::fromJson(json(u"{\"yandexMetrika\": {\"id\": 1, \"webvisor\": "
                                              u"\"yes\"}}"),
                                         sink()));
    EXPECT_EQ(m_problems, QStringList{u"settings.analytics.yandexMetrika: `webvisor` — true или "
                                      u"false, получено «yes»; счётчик пропущен"_qs});
    m_problems.clear();
    EXPECT_FALSE(SiteAnalytics::fromJson(
        json(u"{\"yandexMetrika\": {\"id\": 1, \"ecommerce\": \"data.layer\"}}"), sink()));
    const auto named = SiteAnalytics::fromJson(
        json(u"{\"yandexMetrika\": {\"id\": 1, \"ecommerce\": \"shop_data\"}}"), sink());
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->yandexMetrika->options.value(Value(u"ecommerce")), Value(u"shop_data"));
    EXPECT_FALSE(SiteAnalytics::fromJson(Value(), sink()));
    // One report from three calls: the dotted ecommerce name is refused, shop_data is accepted,
    // and an empty settings value gives no object but is no problem either.
    EXPECT_EQ(m_problems.size(), 1);
}

TEST_F(SiteSettingsTest, AnalyticsConfigCannotCloseTheScript)
{
    const auto google =
        SiteAnalytics::fromJson(json(u"{\"googleAnalytics\": {\"id\": \"G-AB12\"}}"), sink());
    SiteAnalytics analytics = *google;
    // Writing the id directly skips the checks of fromJson, so the escaping in toJs is what gets
    // tested.
    analytics.googleAnalytics->id = u"</script>"_qs;
    EXPECT_FALSE(analytics.toJs().contains(u"</script>"));
    const QString runtime = analyticsRuntimeJs(analytics.toJs());
    EXPECT_TRUE(runtime.startsWith(u"var R$analytics = (function (cfg) {\n"));
    EXPECT_TRUE(runtime.endsWith(u"})({\"ga\":{\"id\":\"\\u003c/script>\"}});\n"));
    EXPECT_TRUE(runtime.contains(u"\"https://mc.yandex.ru/metrika/tag.js\" + '?id='"));
}

TEST_F(SiteSettingsTest, Captcha)
{
    const auto captcha = SiteCaptcha::fromJson(
        json(u"{\"yandexSmartCaptcha\": {\"siteKey\": \"ysc1_abc123\", \"invisible\": true}}"),
        sink());
    ASSERT_TRUE(captcha.has_value());
    EXPECT_EQ(captcha->toJs(), u"{\"ysc\":{\"siteKey\":\"ysc1_abc123\",\"invisible\":true}}"_qs);
    EXPECT_FALSE(SiteCaptcha::fromJson(
        json(u"{\"yandexSmartCaptcha\": {\"siteKey\": \"ysc2_abc123\"}}"), sink()));
    ASSERT_EQ(m_problems.size(), 1);
    EXPECT_TRUE(m_problems[0].contains(u"это серверный ключ, секрет"));
    // The report names the kind of key without repeating its value, so a secret pasted by mistake
    // does not spread into the problem list.
    EXPECT_FALSE(m_problems[0].contains(u"ysc2_abc123"));
    EXPECT_FALSE(SiteCaptcha::fromJson(
        json(u"{\"yandexSmartCaptcha\": {\"siteKey\": \"ysc1_abc\", \"secret\": 1}}"), sink()));
    EXPECT_FALSE(SiteCaptcha::fromJson(
        json(u"{\"yandexSmartCaptcha\": {\"siteKey\": \"ysc1_abc\", \"invisible\": \"no\"}}"),
        sink()));
    EXPECT_FALSE(
        SiteCaptcha::fromJson(json(u"{\"yandexSmartCaptcha\": {\"siteKey\": \"abc\"}}"), sink()));
    // The server key gave the first report; the unknown field, the non-boolean invisible and the
    // key abc add one apiece, 1 + 3 = 4.
    EXPECT_EQ(m_problems.size(), 4);
}

TEST_F(SiteSettingsTest, SettingsScripts)
{
    auto script = [this](const char16_t* text) {
        return AuthorScript::fromJson(*json(text).toMap(), sink());
    };
    const auto local = script(u"{\"src\": \"data/web/scripts/app.js\", \"async\": \"true\"}");
    ASSERT_TRUE(local.has_value());
    // A project path gains a leading slash, so it resolves from the site root whatever page holds
    // the tag. The text "true" counts as a set flag.
    EXPECT_EQ(authorScriptTag(*local),
              u"<script src=\"/data/web/scripts/app.js\" async></script>"_qs);
    EXPECT_FALSE(script(u"{\"src\": \"/data/web/scripts/app.js\"}"));
    EXPECT_TRUE(m_problems.last().contains(u"абсолютный путь"));
    EXPECT_FALSE(script(u"{\"src\": \"data/web/scripts/\"}"));
    EXPECT_TRUE(m_problems.last().contains(u"не файл из"));
    EXPECT_FALSE(script(u"{\"src\": \"data/web/scripts/../x.js\"}"));
    EXPECT_TRUE(m_problems.last().contains(u"выходит из каталога"));
    EXPECT_FALSE(script(u"{\"src\": \"\"}"));
    EXPECT_EQ(m_problems.last(),
              u"settings.scripts: нет `src` — подключать нечего, скрипт пропущен"_qs);

    const auto necessary =
        script(u"{\"src\": \"https://cdn.example.com/a.js\", \"requiresConsent\": "
               u"\"necessary\"}");
    EXPECT_EQ(authorScriptTag(*necessary),
              u"<script src=\"https://cdn.example.com/a.js\"></script>"_qs);
    const auto gated = script(u"{\"src\": \"https://cdn.example.com/a.js\", \"requiresConsent\": "
                              u"\"analytics\", \"defer\": true, \"id\": \"a\", \"attrs\": "
                              u"{\"crossorigin\": \"anonymous\", \"data-x\": \"say \\\"hi\\\"\", "
                              u"\"type\": \"module\"}}");
    ASSERT_TRUE(gated.has_value());
    // A browser does not run a script of an unknown type, so quorl/consent holds it back. The real
    // address, flag and id wait in data- attributes, and attrs get the data-attr- prefix;
    // type:module has to go there too, since the tag's own type is taken by the gate.
    EXPECT_EQ(authorScriptTag(*gated),
              u"<script type=\"quorl/consent\" data-consent=\"analytics\" "
              u"data-src=\"https://cdn.example.com/a.js\" data-defer data-id=\"a\" "
              u"data-attr-crossorigin=\"anonymous\" data-attr-data-x=\"say &quot;hi&quot;\" "
              u"data-attr-type=\"module\"></script>"_qs);
    // Consent categories are matched with their case: Analytics is not analytics.
    EXPECT_FALSE(script(u"{\"src\": \"https://a.b/c.js\", \"requiresConsent\": \"Analytics\"}"));
    EXPECT_FALSE(script(u"{\"src\": \"https://a.b/c.js\", \"attrs\": {\"onload\": \"x()\"}}"));
    EXPECT_TRUE(m_problems.last().contains(u"атрибут `onload` в `attrs` не разрешён"));
    EXPECT_FALSE(script(u"{\"src\": \"https://a.b/c.js\", \"attrs\": {\"type\": \"text/x\"}}"));
    EXPECT_TRUE(m_problems.last().contains(u"`attrs.type` бывает только `module`"));
    EXPECT_FALSE(script(u"{\"src\": \"https://a.b/c.js\", \"sync\": true}"));
    EXPECT_TRUE(m_problems.last().startsWith(u"settings.scripts: неизвестное поле `sync`"));

    // A script over plain http is kept, with a warning; over https it is not warned of.
    const qsizetype before = m_problems.size();
    EXPECT_TRUE(script(u"{\"src\": \"https://cdn.example.com/b.js\"}"));
    EXPECT_EQ(m_problems.size(), before);
    // The scheme is recognised in capitals too.
    const auto plain = script(u"{\"src\": \"HTTP://cdn.example.com/b.js\"}");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(m_problems.size(), before + 1);
    EXPECT_TRUE(m_problems.last().startsWith(u"settings.scripts: `src` по http://"));
}

} // namespace
} // namespace quorl::testing
