// The generated macro file is markup: it must parse cleanly, define one macro per text style and
// shadow, and expand where a project uses them.

#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/parse_observer.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "project/brand_kit.h"
#include "project/brand_kit_components_compiler.h"
#include "project/project_generator.h"

#include "test_support.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Records every problem a parse reports.
class ProblemObserver : public QuorlParseObserver {
public:
    // Holds one text line per reported problem, in report order. An empty list after a parse means
    // the markup raised none of the five callbacks below.
    QStringList problems;

    void onTabIndent(std::int64_t position) override
    {
        problems << QStringLiteral("tab at %1").arg(position);
    }
    void onOddIndent(std::int64_t position, std::int64_t spaces) override
    {
        problems << QStringLiteral("odd indent of %1 at %2").arg(spaces).arg(position);
    }
    void onDetachedByIndent(std::int64_t lineStart, std::int64_t) override
    {
        problems << QStringLiteral("detached line at %1").arg(lineStart);
    }
    void onUnresolvedMacro(const QString& name) override
    {
        problems << QStringLiteral("unresolved ") + name;
    }
    void onNestingTooDeep(std::int64_t lineStart, std::int64_t) override
    {
        problems << QStringLiteral("too deep at %1").arg(lineStart);
    }
};

// Gives each test a fresh engine and an empty problem list, because gtest builds a new fixture
// object for every test.
class BrandMarkup : public ::testing::Test {
protected:
    EngineContext engine;
    // Must stay declared after the engine it is built from: members are destroyed in reverse
    // order, so the scope ends while the engine still exists.
    EngineContext::Scope scope{engine};
    ProblemObserver observer;

    std::shared_ptr<QuorlRootElement> parse(const QString& text)
    {
        // Answers each import with success holding an empty optional, not with an error, so the
        // generated text has to parse on its own.
        const auto noImports = [](const QString&) -> Result<std::optional<QString>> {
            return std::optional<QString>();
        };
        Result<std::shared_ptr<QuorlRootElement>> root = QuorlElementParser::fromStringWithImports(
            text, QStringLiteral("quorl/_brand.quorl"), noImports, {&observer, nullptr});
        // EXPECT is used because gtest's ASSERT macros work only in functions returning void. A
        // failed parse therefore comes back as null, which the callers stop on before they use the
        // root.
        EXPECT_TRUE(root.has_value()) << (root ? "" : root.error().message.toStdString());
        return root.value_or(nullptr);
    }
};

// Extends the default kit with one extra text style, one shadow and one component. The style and
// shadow names contain a space on purpose: "Body Large" has to come out as @Text.BodyLarge and
// "card soft" as @Shadow.cardsoft.
BrandKit kitWithShadowsAndComponents()
{
    // The next statement borrows the fourth default style through index 3, so the default kit must
    // have typography with at least four styles.
    BrandKit kit = ProjectGenerator::defaultBrandKit(QStringLiteral("K"), QStringLiteral("k"));
    kit.typography->styles.emplace_back(QStringLiteral("Body Large"),
                                        kit.typography->styles[3].second);
    kit.shadows.emplace_back(QStringLiteral("card soft"),
                             BrandShadowSpec{0, 2, 8, 0, QStringLiteral("#33000000")});
    // A component brings its own markup, including the @Badge header line, so the macro name comes
    // from that source.
    kit.components.push_back(
        {QStringLiteral("Badge"),
         QStringLiteral("@Badge $label\n  Text $label\n    #style fontSize:12\n")});
    return kit;
}

TEST_F(BrandMarkup, GeneratedFileParsesAndDefinesEveryMacro)
{
    const QString text = BrandKitComponentsCompiler::compile(kitWithShadowsAndComponents()) + u'\n';
    const std::shared_ptr<QuorlRootElement> root = parse(text);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(observer.problems.isEmpty()) << observer.problems.join(u'\n').toStdString();
    // The first five names come from the default kit and the last three from the additions in the
    // helper. EXPECT keeps the loop going, so one run reports each missing macro.
    for (const char16_t* name :
         {u"@Text.h1", u"@Text.h2", u"@Text.h3", u"@Text.body", u"@Text.caption",
          u"@Text.BodyLarge", u"@Shadow.cardsoft", u"@Badge"})
        EXPECT_NE(root->getMacrosElement(QString::fromUtf16(name)), nullptr)
            << QString::fromUtf16(name).toStdString();
}

TEST_F(BrandMarkup, UsesExpandIntoStyledTextAndShadowedContainers)
{
    // Both uses start at column zero after a blank line and so become children of the root. The
    // two-space indent puts the inner Text under the shadow use.
    const QString text =
        BrandKitComponentsCompiler::compile(kitWithShadowsAndComponents()) +
        QStringLiteral("\n\n$Text.h1 'Hello'\n$Shadow.cardsoft\n  Text 'inside'\n");
    const std::shared_ptr<QuorlRootElement> root = parse(text);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(observer.problems.isEmpty()) << observer.problems.join(u'\n').toStdString();

    const std::vector<QuorlElementRef> children = root->childElements();
    // The uses are counted from the end, so it does not matter how many children the generated
    // definitions add before them.
    ASSERT_GE(children.size(), 2u);
    const QuorlElementRef heading = children[children.size() - 2];
    const QuorlElementRef shadowed = children.back();
    // An expanded use stays in the tree as a MacrosBuilt element, and the macro's body is found
    // among its children.
    ASSERT_EQ(heading->kind(), QuorlElementKind::MacrosBuilt);
    ASSERT_EQ(shadowed->kind(), QuorlElementKind::MacrosBuilt);

    const std::vector<QuorlElementRef> headingBody = heading->childElements();
    ASSERT_EQ(headingBody.size(), 1u);
    EXPECT_EQ(headingBody.front()->name(), QStringLiteral("Text"));
    const Value style = headingBody.front()->params().value(QStringLiteral("style"));
    ASSERT_TRUE(style.isHost()) << "the #style line is an object parameter";
    const auto styleElement = style.hostAs<QuorlElement>();
    ASSERT_NE(styleElement, nullptr);
    // The weight belongs to the default h1 style, so changing that style in the default kit means
    // changing this value too.
    EXPECT_EQ(styleElement->params().value(QStringLiteral("fontWeight")), Value(u"w700"));
    EXPECT_TRUE(styleElement->params().contains(QStringLiteral("height")));

    // The shadow macro has to yield exactly one outer element, the Container, with nothing beside
    // it.
    const std::vector<QuorlElementRef> shadowBody = shadowed->childElements();
    ASSERT_EQ(shadowBody.size(), 1u);
    EXPECT_EQ(shadowBody.front()->name(), QStringLiteral("Container"));
}

} // namespace
} // namespace quorl
