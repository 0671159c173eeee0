/*
 * Checks which names the default register holds and in what order, how host hooks add entries, and
 * how builders added later replace or extend them. Hooks have to be installed before the register
 * is built, since registerDefault() reads them at that point, and the shared instance() keeps the
 * entries it was made with. The last tests render pages through that shared instance to see how
 * placeholder elements look and what they report.
 */
#include "render_test_support.h"
#include "stub_hosts.h"

#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/pipeline.h"
#include "render/placeholder_builders.h"

#include "element_parser/expressions/expression_context.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// The register's entries as "Name kind traits" lines.
QStringList describe(const QuorlRegister& reg)
{
    QStringList lines;
    for (const QString& name : reg.names()) {
        const QuorlElementBuilder* builder = reg.getBuilder(name);
        QString line = name + u' ' + builderTypeName(builder->builderType());
        // Traits are appended in a fixed order, so a builder with both the sliver and the viewport
        // trait always reads "sliver viewport". The expected file has to use the same order.
        if (builder->has<QuorlNonVisualMixin>())
            line += u" nonVisual"_qs;
        if (builder->has<QuorlParentDataMixin>())
            line += u" parentData"_qs;
        if (builder->has<QuorlSliverMixin>())
            line += u" sliver"_qs;
        if (builder->has<QuorlViewportMixin>())
            line += u" viewport"_qs;
        if (builder->has<QuorlVariantContainerMixin>())
            line += u" variantContainer"_qs;
        lines << line;
    }
    return lines;
}

QStringList expectedEntries()
{
    QFile file(QStringLiteral(RENDER_TEST_DATA "/default_register.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Empty parts are skipped, so a newline at the end of the file adds no entry. If the file
    // cannot be opened, the check above fails and the list comes back empty.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class RegisterTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the scope is left before its engine goes away.
    // Keep the scope declared last.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
};

TEST_F(RegisterTest, DefaultVocabularyInItsExactOrderWithKindsAndTraits)
{
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    hooks.storage = std::make_shared<NoStorage>();
    hooks.httpHeaders = std::make_shared<NoHeaders>();
    hooks.dataLoader = std::make_shared<NoData>();
    hooks.recordStore = std::make_shared<NoRecords>();
    hooks.httpClient = std::make_shared<NoHttp>();
    // With all five hosts installed, every entry that depends on a host is present. The lists are
    // compared whole, so a moved entry fails just as a missing one does.
    EXPECT_EQ(describe(*QuorlRegister::registerDefault()), expectedEntries());
}

TEST_F(RegisterTest, ConditionalEntriesFollowTheInstalledHosts)
{
    // These six names follow the fixed part of the register in every case below. Entries that
    // depend on hosts stand directly before or after them.
    const QStringList always = {u"Actions"_qs, u"AppUpdate"_qs, u"FileUpload"_qs,
                                u"Script"_qs,  u"HtmlEmbed"_qs, u"Consent"_qs};
    struct Case {
        const char* hosts;
        std::function<void(QuorlHostHooks&)> install;
        QStringList before;
        QStringList after;
    };
    const Case cases[] = {
        {"none", [](QuorlHostHooks&) {}, {}, {}},
        {"storage",
         [](QuorlHostHooks& h) { h.storage = std::make_shared<NoStorage>(); },
         {u"Storage"_qs},
         {}},
        {"http client",
         [](QuorlHostHooks& h) { h.httpClient = std::make_shared<NoHttp>(); },
         {},
         {u"HttpData"_qs}},
        {"storage and http client",
         [](QuorlHostHooks& h) {
             // Session needs both hosts: the cases with storage alone or the http client alone do
             // not list it.
             h.storage = std::make_shared<NoStorage>();
             h.httpClient = std::make_shared<NoHttp>();
         },
         {u"Storage"_qs},
         {u"HttpData"_qs, u"Session"_qs}},
        {"data loader and records",
         [](QuorlHostHooks& h) {
             h.dataLoader = std::make_shared<NoData>();
             h.recordStore = std::make_shared<NoRecords>();
         },
         {u"JsonData"_qs, u"Records"_qs},
         {}},
        {"headers",
         [](QuorlHostHooks& h) { h.httpHeaders = std::make_shared<NoHeaders>(); },
         {u"HttpHeaders"_qs},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hosts);
        // Hooks start empty for each case; otherwise a host from an earlier case would add its
        // entries here too.
        QuorlRegister::hooks() = QuorlHostHooks{};
        c.install(QuorlRegister::hooks());
        const QStringList names = QuorlRegister::registerDefault()->names();
        // This has to stop the test on failure, because index 236 is read below.
        ASSERT_GE(names.size(), 237);
        EXPECT_EQ(names[0], u"Macros");
        EXPECT_EQ(names[236], u"Markdown");
        // Positions 0 to 236 are the fixed entries. With storage and the http client the rest is
        // Storage, the six names, HttpData and Session, which makes 246 entries in all.
        EXPECT_EQ(names.mid(237), c.before + always + c.after);
    }
    QuorlRegister::hooks() = QuorlHostHooks{};
    // Without hosts only the fixed entries and the six names remain: 237 + 6 = 243.
    EXPECT_EQ(QuorlRegister::registerDefault()->size(), 243u);
}

TEST_F(RegisterTest, TheInstanceIsMadeOnceAndReadsTheHooksOfThatMoment)
{
    // The instance must be made before storage is installed. That is why the lookup of Storage
    // below finds nothing although the hook is set by then.
    QuorlRegister& first = QuorlRegister::instance();
    QuorlRegister::hooks().storage = std::make_shared<NoStorage>();
    EXPECT_EQ(&QuorlRegister::instance(), &first);
    EXPECT_EQ(QuorlRegister::instance().getBuilder(u"Storage"_qs), nullptr);
    EXPECT_TRUE(QuorlExpressionContext::hasFunction(u"action"_qs));
    EXPECT_TRUE(QuorlExpressionContext::hasFunction(u"sumBy"_qs));
}

TEST_F(RegisterTest, AddedBuildersReplaceByNameInPlaceAndAppendNewNames)
{
    auto reg = QuorlRegister::registerDefault();
    const std::size_t textPosition = std::size_t(reg->names().indexOf(u"Text"_qs));
    auto text = std::make_shared<FunctionViewBuilder>(u"Text"_qs, nullptr);
    auto first = std::make_shared<FunctionViewBuilder>(u"Gauge"_qs, nullptr);
    auto second = std::make_shared<FunctionViewBuilder>(u"Gauge"_qs, nullptr);
    // One call covers three situations: Text replaces an existing entry, the first Gauge is
    // appended, and the second Gauge replaces the first. Gauge therefore appears once, at the end,
    // and leads to the second builder.
    reg->addAllBuilders({text, first, second});

    EXPECT_EQ(reg->getBuilder(u"Text"_qs), text.get());
    EXPECT_EQ(reg->names().indexOf(u"Text"_qs), qsizetype(textPosition));
    EXPECT_EQ(reg->getBuilder(u"Gauge"_qs), second.get());
    EXPECT_EQ(reg->names().last(), u"Gauge");
    EXPECT_EQ(reg->names().count(u"Gauge"_qs), 1);
}

TEST_F(RegisterTest, NamesAreCaseSensitive)
{
    auto reg = QuorlRegister::registerDefault();
    EXPECT_EQ(reg->getBuilder(u"text"_qs), nullptr);
    // The star is part of the name, so "*Text" and "Text" are separate entries with separate
    // builders.
    ASSERT_NE(reg->getBuilder(u"*Text"_qs), nullptr);
    EXPECT_NE(reg->getBuilder(u"*Text"_qs), reg->getBuilder(u"Text"_qs));
    EXPECT_EQ(reg->getBuilder(u"*Text"_qs)->builderType(), BuilderType::component);
}

TEST_F(RegisterTest, VariantContainersInRegisterOrder)
{
    QuorlRegister::hooks().httpClient = std::make_shared<NoHttp>();
    QuorlRegister::hooks().dataLoader = std::make_shared<NoData>();
    // JsonData comes from the data loader and stands before the unconditional AppUpdate, while
    // HttpData comes from the http client and stands after it.
    EXPECT_EQ(QuorlRegister::registerDefault()->variantContainerNames(),
              (QStringList{u"Switcher"_qs, u"Video"_qs, u"JsonData"_qs, u"AppUpdate"_qs,
                           u"HttpData"_qs}));
}

TEST(BuilderType, ReadsExactlyItsOwnNames)
{
    EXPECT_EQ(builderTypeFromString(u"multiWidget"_qs).value(), BuilderType::multiWidget);
    EXPECT_EQ(builderTypeFromString(u"logic"_qs).value(), BuilderType::logic);
    // Only the first letter differs from the accepted "multiWidget". The failure is returned as a
    // result whose message quotes the input unchanged.
    const Result<BuilderType> wrong = builderTypeFromString(u"MultiWidget"_qs);
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().message, u"Unknown BuilderType: MultiWidget");
    EXPECT_EQ(builderTypeText(BuilderType::component), u"BuilderType.component");
}

// ---- Placeholders

class PlaceholderTest : public RenderTest {
protected:
    // The texts on screen, in tree order.
    QStringList shownTexts() const
    {
        QStringList texts;
        // A view without shown text adds an empty string, so the list keeps one entry for each
        // RichText found.
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << element->view().shownText().value_or(QString());
        return texts;
    }
};

TEST_F(PlaceholderTest, ShowsItsLabelAroundTheChildrenAndReportsEachNameOnce)
{
    QStringList reports;
    QuorlRegister::hooks().onRenderError = [&reports](const QuorlErrorInfo& info) {
        reports << info.element + u": " + info.message.toString();
    };
    // A component element stands in for one whose builder is not built yet.
    QuorlElementBuilderRef notBuilt = makePlaceholderBuilder(ElementBuilderKind::component, {});
    // The register files builders under their names, so the name must be set before the builder is
    // added.
    notBuilt->setName(u"*Sprite"_qs);
    QuorlRegister::instance().addAllBuilders({notBuilt});
    parse(u"Column\n  Animation\n    Text 'a'\n  Animation\n    Text 'b'\n  *Sprite\n    Text 'c'"_qs);
    pumpDocument();

    // Each of the three elements gets its own box, and its label comes before its child's text.
    // The reports below go by name instead, so the two Animation elements yield a single report.
    EXPECT_EQ(tester.findAll(tk::Finder::byType<QuorlPlaceholderBox>()).size(), 3u);
    EXPECT_EQ(shownTexts(),
              (QStringList{u"not built yet: Animation"_qs, u"a"_qs, u"not built yet: Animation"_qs,
                           u"b"_qs, u"not built yet: *Sprite"_qs, u"c"_qs}));
    EXPECT_EQ(reports, (QStringList{u"Animation: not built yet: Animation"_qs,
                                    u"*Sprite: not built yet: *Sprite"_qs}));
}

TEST_F(PlaceholderTest, KeepsTheKindAndTraitsOfTheElement)
{
    const QuorlRegister& reg = QuorlRegister::instance();
    EXPECT_TRUE(reg.getBuilder(u"Animation"_qs)->isPlaceholder());
    // Only Animation and Macros are asked whether they are placeholders. The lines below check
    // kind and traits, whichever sort of builder stands behind the name.
    EXPECT_FALSE(reg.getBuilder(u"Macros"_qs)->isPlaceholder());
    EXPECT_TRUE(reg.getBuilder(u"SliverList"_qs)->has<QuorlSliverMixin>());
    EXPECT_EQ(reg.getBuilder(u"SliverList"_qs)->builderType(), BuilderType::multiWidget);
    EXPECT_TRUE(reg.getBuilder(u"Positioned"_qs)->has<QuorlParentDataMixin>());
    EXPECT_TRUE(reg.getBuilder(u"State"_qs)->has<QuorlNonVisualMixin>());
    EXPECT_TRUE(reg.getBuilder(u"ListView"_qs)->has<QuorlViewportMixin>());
}

} // namespace
} // namespace quorl::testing
