// The packaged element vocabulary against the register it describes: one descriptor of the same
// kind for every register name, traits that agree, and the analyzer's element checks on a corpus
// of valid pages (silent) and of typos (reported, with the name meant).

#include "stub_hosts.h"

#include "async/event_waits.h"
#include "render/builder_kinds.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "analyzer/document_analyzer.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// The findings the vocabulary decides: an element, a parameter or a value the vocabulary does not
// know.
const QStringList kVocabularyCodes = {
    QStringLiteral("unknown_element"),       QStringLiteral("unknown_param"),
    QStringLiteral("type_mismatch"),         QStringLiteral("invalid_param_value"),
    QStringLiteral("invalid_variant_value"), QStringLiteral("unknown_object_param"),
    QStringLiteral("unknown_nested_param"),  QStringLiteral("unknown_variant_tag"),
    QStringLiteral("missing_variant_tag"),   QStringLiteral("scalar_as_object"),
};

class ElementVocabularyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuilderRegistryLoader::resetForTests();
        QuorlHostHooks& hooks = QuorlRegister::hooks();
        hooks.storage = std::make_shared<NoStorage>();
        hooks.httpHeaders = std::make_shared<NoHeaders>();
        hooks.dataLoader = std::make_shared<NoData>();
        hooks.recordStore = std::make_shared<NoRecords>();
        hooks.httpClient = std::make_shared<NoHttp>();
        m_register = QuorlRegister::registerDefault();
        m_vocabulary = loadPackaged();
    }

    // The packaged vocabulary, found the way every program finds it.
    static std::shared_ptr<const BuilderRegistry> loadPackaged()
    {
        std::optional<Result<std::shared_ptr<const BuilderRegistry>>> result;
        auto loading = BuilderRegistryLoader::loadAutoDetect().then(
            [&](Result<std::shared_ptr<const BuilderRegistry>> loaded) { result = loaded; });
        QDeadlineTimer deadline(10000);
        while (!result && !deadline.hasExpired())
            processEventsOrWait(10);
        EXPECT_TRUE(result && *result) << "the packaged vocabulary did not load";
        return result && *result ? **result : std::make_shared<const BuilderRegistry>();
    }

    // "code line:column message" of the vocabulary findings of an analysed page.
    QStringList vocabularyFindings(const QString& source) const
    {
        QuorlDocumentAnalyzer::Options options;
        options.registry = m_vocabulary;
        const AnalysisResult result = QuorlDocumentAnalyzer(options).analyze(source);
        QStringList lines;
        for (const Diagnostic& finding : result.diagnostics) {
            if (!kVocabularyCodes.contains(finding.code))
                continue;
            lines << finding.code + u' ' + QString::number(finding.range.start.line) + u':' +
                         QString::number(finding.range.start.column) + u' ' + finding.message;
        }
        return lines;
    }

    EngineContext m_engine;
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<QuorlRegister> m_register;
    std::shared_ptr<const BuilderRegistry> m_vocabulary;
};

TEST_F(ElementVocabularyTest, EveryRegisterNameHasADescriptorOfTheSameKind)
{
    ASSERT_EQ(m_register->size(), 249u);
    for (const QString& name : m_register->names()) {
        const BuilderMetadata* described = m_vocabulary->getBuilder(name);
        ASSERT_TRUE(described) << name.toStdString() << " has no descriptor";
        EXPECT_EQ(described->type, m_register->getBuilder(name)->builderType())
            << name.toStdString();
    }
    // And nothing is described that the register does not hold.
    for (const QString& name : m_vocabulary->builderNames())
        EXPECT_TRUE(m_register->getBuilder(name)) << name.toStdString() << " is not registered";
}

TEST_F(ElementVocabularyTest, SliverViewportAndVariantContainerFlagsFollowTheTraits)
{
    QStringList slivers, viewports;
    for (const QString& name : m_register->names()) {
        const QuorlElementBuilder* builder = m_register->getBuilder(name);
        if (builder->has<QuorlSliverMixin>())
            slivers << name;
        if (builder->has<QuorlViewportMixin>())
            viewports << name;
    }
    // The vocabulary lists names in the order of its documents, the register in its own.
    auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    EXPECT_EQ(sorted(m_vocabulary->sliverNames()), sorted(slivers));
    EXPECT_EQ(sorted(m_vocabulary->viewportNames()), sorted(viewports));
    EXPECT_EQ(sorted(m_vocabulary->variantContainerNames()),
              sorted(m_register->variantContainerNames()));
}

// The fixture pages of the renderer, of the web compiler and of the site builder, and what each
// is known to hold: "code line:column" of its vocabulary findings.
const QHash<QString, QStringList> kKnownFindings = {
    // Deliberate: the renderer's fixture page shows an element that exists nowhere.
    {u"render/fixture_page.quorl"_qs, {u"unknown_element 13:2"_qs}},
    // Deliberate: the web compiler's pages show what a bad value and an unknown element give.
    {u"web_render/static_page.quorl"_qs, {u"unknown_element 13:8"_qs}},
    {u"web_render/service_page.quorl"_qs, {u"unknown_param 5:42"_qs, u"type_mismatch 16:33"_qs}},
    // Not yet settled between the web compiler and the vocabulary: the web compiler makes any
    // element with "onTap" or "onPressed" clickable, the vocabulary declares them on the elements
    // that handle taps only.
    {u"web_render/lists_page.quorl"_qs,
     {u"unknown_param 7:18"_qs, u"unknown_param 8:18"_qs, u"unknown_param 10:43"_qs,
      u"unknown_param 20:22"_qs}},
    {u"sites/plain/quorl/main.quorl"_qs, {u"unknown_param 4:18"_qs, u"unknown_param 8:18"_qs}},
    // Faults of the pages that the web compiler lets pass: colour names (the renderer knows
    // none), an image written as a bare path where an image object is declared, text field
    // labels outside "#decoration", an "icon" on IconButton, a gradient without its kind.
    {u"web_render/layout_page.quorl"_qs,
     {u"invalid_variant_value 7:71"_qs, u"type_mismatch 19:35"_qs, u"type_mismatch 24:23"_qs,
      u"type_mismatch 27:25"_qs}},
    {u"sites/showcase/quorl/main.quorl"_qs,
     {u"unknown_param 62:14"_qs, u"unknown_param 62:37"_qs, u"unknown_param 77:15"_qs}},
    {u"sites/showcase/quorl/motion.quorl"_qs,
     {u"missing_variant_tag 22:4"_qs, u"unknown_param 40:27"_qs, u"unknown_param 42:16"_qs,
      u"unknown_param 44:16"_qs}},
};

TEST_F(ElementVocabularyTest, FixturePagesRaiseOnlyTheirKnownVocabularyFindings)
{
    const struct {
        QString name;
        QString folder;
    } corpora[] = {
        {u"render"_qs, QStringLiteral(RENDER_TEST_DATA)},
        {u"web_render"_qs, QStringLiteral(WEB_RENDER_TEST_DATA)},
        {u"sites"_qs, QStringLiteral(WEB_SITES_TEST_DATA)},
    };
    int pages = 0;
    for (const auto& corpus : corpora) {
        const QDir root(corpus.folder);
        QDirIterator files(corpus.folder, {QStringLiteral("*.quorl")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString name = corpus.name + u'/' + root.relativeFilePath(path);
            // A site's record schema is no page: its elements are the schema's own.
            if (name.endsWith(u"/data/records/schema.quorl"))
                continue;
            const Result<QString> source = readTextFile(path);
            ASSERT_TRUE(source) << name.toStdString();
            QStringList found;
            for (const QString& finding : vocabularyFindings(*source))
                found << finding.section(u' ', 0, 1);
            EXPECT_EQ(found, kKnownFindings.value(name))
                << name.toStdString() << "\n"
                << vocabularyFindings(*source).join(u'\n').toStdString();
            ++pages;
        }
    }
    EXPECT_GE(pages, 25);
}

// The renderer's own fixture page holds one element that deliberately exists nowhere.
TEST_F(ElementVocabularyTest, TheRendererFixturePageHasOnlyItsDeliberateUnknownElement)
{
    const Result<QString> source =
        readTextFile(QStringLiteral(RENDER_TEST_DATA "/fixture_page.quorl"));
    ASSERT_TRUE(source);
    const QStringList findings = vocabularyFindings(*source);
    ASSERT_EQ(findings.size(), 1) << findings.join(u'\n').toStdString();
    EXPECT_TRUE(findings.front().startsWith(u"unknown_element 13:2 Unknown element 'Gizmo'"))
        << findings.front().toStdString();
}

struct TypoCase {
    const char* name;
    const char16_t* source;
    const char16_t* finding;
};

// Each page has one mistake; the finding names the element or parameter meant.
constexpr TypoCase kTypos[] = {
    {"misspelt element", u"Column\n  Contaner\n    Text 'a'",
     u"unknown_element 1:2 Unknown element 'Contaner' — did you mean 'Container'? Fix renames "
     u"it."},
    {"element in the wrong case", u"Colum\n  Text 'a'",
     u"unknown_element 0:0 Unknown element 'Colum' — did you mean 'Column'? Fix renames it."},
    {"misspelt parameter", u"Text 'a' maxLine:2",
     u"unknown_param 0:9 Unknown parameter 'maxLine' on element 'Text' — did you mean "
     u"'maxLines'? Fix renames it."},
    {"parameter of another element", u"Row crossAxisAlignmnet:center",
     u"unknown_param 0:4 Unknown parameter 'crossAxisAlignmnet' on element 'Row' — did you "
     u"mean 'crossAxisAlignment'? Fix renames it."},
    {"number that is a word", u"Opacity opacity:half",
     u"type_mismatch 0:16 Expected a number for 'opacity', got 'half'"},
    {"integer that is a fraction", u"Text 'a' maxLines:'1.5'",
     u"type_mismatch 0:18 Expected an integer for 'maxLines', got '1.5'"},
    {"colour by name", u"ColoredBox color:red",
     u"type_mismatch 0:17 Expected color format (e.g. '0xFFRRGGBB' or '#RRGGBB') for 'color', "
     u"got 'red'"},
    {"quoted duration", u"AnimatedOpacity opacity:1 duration:'300ms'",
     u"type_mismatch 0:35 Expected duration format (e.g. '300ms', '10s') for 'duration', got "
     u"'300ms'"},
    {"boolean as a word", u"Switch value:yes",
     u"type_mismatch 0:13 Expected 'true' or 'false' for 'value', got 'yes'"},
    // A value the renderer would silently replace: an unknown blend mode gives src.
    {"unknown blend mode", u"ShaderMask blendMode:srcover",
     u"invalid_param_value 0:21 Invalid value 'srcover' for 'blendMode'."},
    {"unknown alignment", u"Align alignment:middle",
     u"invalid_variant_value 0:16 Invalid value 'middle' for 'alignment'."},
    {"misspelt variant tag", u"Padding\n  #padding symetric horizontal:8",
     u"unknown_variant_tag 1:2 Unknown variant tag 'symetric'."},
    {"misspelt style field", u"Text 'a'\n  #style fontSize:12 fontWieght:bold",
     u"unknown_nested_param 1:21 Unknown nested parameter 'fontWieght' (did you mean "
     u"'fontWeight'?)"},
};

TEST_F(ElementVocabularyTest, TyposAreReportedWithTheNameMeant)
{
    for (const TypoCase& typo : kTypos) {
        SCOPED_TRACE(typo.name);
        const QStringList findings = vocabularyFindings(QString::fromUtf16(typo.source));
        ASSERT_EQ(findings.size(), 1) << findings.join(u'\n').toStdString();
        EXPECT_TRUE(findings.front().startsWith(QString::fromUtf16(typo.finding)))
            << findings.front().toStdString();
    }
}

} // namespace
} // namespace quorl::testing
