/*
 * Runs two fixture pages through the page compiler and compares the results with golden files in
 * the same directory. The fixture class reads and compiles a page into a RenderPlan. Each test
 * prints that plan twice, as a node tree followed by its warnings and as a complete HTML document,
 * so a change in either form shows up on its own.
 */
#include "web_render/compile.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "fs/files.h"
#include "testing/support/golden_file.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Pages of layout and box elements compiled through the page compiler: their node trees and the
// documents they print as.
class LayoutPagesTest : public WebTest {
protected:
    // A page that cannot be read or compiled is recorded as a failure and gives an empty plan. The
    // tests must check plan.root before they use it, or they would dereference null.
    RenderPlan compileFixture(const char* page)
    {
        Result<QString> source = readTextFile(path(page, u".quorl"));
        EXPECT_TRUE(source.has_value()) << page;
        if (!source)
            return {};
        QuorlWebAmbientInputs inputs;
        inputs.locale = u"en"_qs;
        inputs.defaultLocale = u"en"_qs;
        WebCompilerOptions options;
        options.ambient = QuorlWebAmbient::build(inputs).value();
        // Held by the fixture, like the root element, so that both are still alive while the test
        // prints the plan.
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
        m_root = QuorlElementParser::fromString(*source);
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        return plan ? std::move(*plan) : RenderPlan();
    }

    static QString path(const char* page, const char16_t* extension)
    {
        return QStringLiteral(WEB_RENDER_TEST_DATA "/") + QString::fromLatin1(page) +
               QString::fromUtf16(extension);
    }

    std::unique_ptr<WebCompiler> m_compiler;
};

TEST_F(LayoutPagesTest, LayoutPageCompilesToItsNodeTreeAndDocument)
{
    const RenderPlan plan = compileFixture("layout_page");
    ASSERT_NE(plan.root, nullptr);
    // The warnings go into the same golden text after a marker line, so a new or lost warning
    // fails the test even when the tree is unchanged.
    QString tree = dumpWebTree(*plan.root) + u"-- warnings\n"_qs;
    for (const CompileWarning& warning : plan.warnings)
        tree += warning.code + u": " + warning.message + u'\n';
    expectGoldenText(path("layout_page", u".webtree"), tree);

    CompiledPage::DocumentOptions options;
    options.fallbackTitle = u"Layout fixture"_qs;
    expectGoldenText(path("layout_page", u".html"), plan.toPage().toDocument(options));
}

TEST_F(LayoutPagesTest, BuildersPageCompilesToItsNodeTreeAndDocument)
{
    const RenderPlan plan = compileFixture("builders_page");
    ASSERT_NE(plan.root, nullptr);
    // Same layout as for the other page: tree, marker line, then one line per warning in the order
    // of the plan.
    QString tree = dumpWebTree(*plan.root) + u"-- warnings\n"_qs;
    for (const CompileWarning& warning : plan.warnings)
        tree += warning.code + u": " + warning.message + u'\n';
    expectGoldenText(path("builders_page", u".webtree"), tree);

    CompiledPage::DocumentOptions options;
    options.fallbackTitle = u"Builders fixture"_qs;
    expectGoldenText(path("builders_page", u".html"), plan.toPage().toDocument(options));
}

} // namespace
} // namespace quorl::testing
