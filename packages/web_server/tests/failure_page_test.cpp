/*
 * Checks the page that renderFailurePage returns for an error text and a language code: which
 * language it is written in, and that the error text cannot turn into markup.
 */
#include "web_server/failure_page.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(FailurePageTest, LanguageFollowsTheCode)
{
    // Letter case and a region suffix must not matter.
    for (const char16_t* code : {u"ru-RU", u"RU", u"ru"})
        EXPECT_TRUE(renderFailurePage(u"x"_qs, QString::fromUtf16(code))
                        .contains(u"<html lang=\"ru\"><head>"));
    // A language without a text of its own and an empty code both fall back to English.
    for (const char16_t* code : {u"de", u"en", u""}) {
        const QString page = renderFailurePage(u"x"_qs, QString::fromUtf16(code));
        EXPECT_TRUE(page.contains(u"<html lang=\"en\">"));
        EXPECT_TRUE(page.contains(u"<title>This page is unavailable</title>"));
    }
}

TEST(FailurePageTest, ErrorTextIsShownAsText)
{
    // The text holds all four characters that need escaping. Matching the whole end of the page
    // also pins that nothing follows the error text but the closing tags.
    const QString page =
        renderFailurePage(u"bad <script>alert(\"x\")</script> & more"_qs, u"en"_qs);
    EXPECT_TRUE(page.endsWith(
        u"<main><h1>This page is unavailable</h1><p>We could not build this page. Please try "
        "again in a little while.</p><pre>bad &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; "
        "&amp; more</pre></main></body></html>\n"_qs));
    EXPECT_FALSE(page.contains(u"<script>"));
    EXPECT_TRUE(page.startsWith(u"<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                "<meta name=\"viewport\" content=\"width=device-width, "
                                "initial-scale=1\"><meta name=\"robots\" content=\"noindex\">"
                                "<title>This page is unavailable</title><style>:root {"_qs));
}

} // namespace
} // namespace quorl
