/*
 * Checks the text of the system prompt and the project vocabulary that feeds it. The prompt tests
 * build inputs, compare the whole result with a golden file, then look for particular phrases, so
 * a regenerated golden still has to meet those checks. The vocabulary tests write theme and string
 * files into temporary projects, load them, and check which names survive. Rendering is tested
 * apart from loading, with a list made in memory.
 */
#include "agent_api/api_system_prompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace quorl {
namespace {

void writePromptFile(const QString& path, const QByteArray& bytes)
{
    // Creates the whole folder chain first, since opening a file for writing does not make its
    // parents.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Compares with tests/goldens/<name>.txt; QUORL_UPDATE_GOLDENS=1 writes it instead.
void expectGolden(const QString& name, const QString& text)
{
    QFile golden(QStringLiteral(AGENT_API_GOLDENS "/") + name + u".txt"_qs);
    // In update mode the function returns before any comparison, so such a run proves nothing
    // about the golden text itself.
    if (qEnvironmentVariable("QUORL_UPDATE_GOLDENS") == u"1") {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(text, QString::fromUtf8(golden.readAll())) << name.toStdString();
}

SkillDoc skill(const QString& name, const QString& description,
               std::vector<std::pair<QString, qsizetype>> refs)
{
    SkillDoc doc;
    doc.name = name;
    doc.description = description;
    for (const auto& [path, size] : refs)
        doc.refs.push_back(SkillRef{path, size});
    return doc;
}

// ---- The prompt

TEST(ApiSystemPromptTest, HomeScreenWithNothingElseHasPrimerHomeMethodAndEfficiencyOnly)
{
    ApiSystemPromptInputs inputs;
    // Everything else keeps its default, so the phrases denied below belong to sections that
    // appear only when asked for.
    inputs.home = true;
    const QString prompt = buildApiSystemPrompt(inputs);
    expectGolden(u"prompt_home_plain"_qs, prompt);
    EXPECT_TRUE(prompt.contains(u"C. A NEW APP OR SITE"_qs));
    EXPECT_FALSE(prompt.contains(u"This project makes these available"_qs));
    EXPECT_FALSE(prompt.contains(u"TOOL CALLS CARRY NO TEXT"_qs));
    EXPECT_FALSE(prompt.contains(u"ACCEPTANCE:"_qs));
    EXPECT_FALSE(prompt.contains(u"Answer the user in the language"_qs));
    EXPECT_FALSE(prompt.contains(u"# QUORL knowledge"_qs));
}

TEST(ApiSystemPromptTest, OpenProjectWithEverySectionKeepsTheirOrder)
{
    ApiSystemPromptInputs inputs;
    inputs.bounded = true;
    inputs.terse = true;
    inputs.languageCode = u"ru"_qs;
    inputs.vocabulary = {{u"accent"_qs, u"brand"_qs}, {u"greeting"_qs, u"title"_qs}};
    // The spaces around the description and the nested reference path are deliberate: the expected
    // line has the description trimmed and the path cut to its file name. 2560 / 1024 = 2.5 shows
    // as 3K, while 500 stays as 500c.
    inputs.skills = {skill(u"quorl-format"_qs, u"  Markup syntax  "_qs,
                           {{u"references/expression_functions.md"_qs, 2560},
                            {u"references/deep/notes.md"_qs, 500}}),
                     skill(u"quorl-screen"_qs, QString(), {})};
    const QString prompt = buildApiSystemPrompt(inputs);
    expectGolden(u"prompt_project_full"_qs, prompt);

    const QStringList order = {u"You are the editor agent"_qs,
                               u"This project makes these available"_qs,
                               u"A project is open."_qs,
                               u"TOOL CALLS CARRY NO TEXT"_qs,
                               u"SCOPE:"_qs,
                               u"Work EFFICIENTLY"_qs,
                               u"Answer the user in the language with code \"ru\"."_qs,
                               u"# QUORL knowledge (ask for it — nothing here is preloaded)"_qs};
    // Starting at -1 lets the first marker sit at index 0. A marker that is absent gives -1, which
    // is not greater than any earlier position, so it fails too.
    qsizetype at = -1;
    for (const QString& marker : order) {
        const qsizetype next = prompt.indexOf(marker);
        EXPECT_GT(next, at) << marker.toStdString();
        at = next;
    }
    EXPECT_TRUE(prompt.contains(
        u"- `quorl-format` — Markup syntax\n  refs: expression_functions.md (3K), notes.md (500c)"_qs));
    // An empty description gets a placeholder, and a skill without references has no refs line to
    // test.
    EXPECT_TRUE(prompt.contains(u"- `quorl-screen` — (no description)"_qs));
}

TEST(ApiSystemPromptTest, ListsAllNinetyThreeExpressionFunctions)
{
    // The count is fixed here, so adding or removing a function means changing this number along
    // with the list.
    EXPECT_EQ(expressionFunctionNames().size(), 93);
    const QString prompt = buildApiSystemPrompt({});
    // Looks for the joined list as one piece, so a missing, reordered or wrapped name fails.
    EXPECT_TRUE(prompt.contains(u"  "_qs + expressionFunctionNames().join(u", "_qs)));
    EXPECT_TRUE(prompt.contains(u"toggleWhere, trim, unique"_qs));
}

TEST(ApiSystemPromptTest, AnEmptyLanguageCodeAddsNoLanguageLine)
{
    ApiSystemPromptInputs inputs;
    // An empty code counts as no choice of language, rather than producing a line with empty
    // quotes.
    inputs.languageCode = QString();
    EXPECT_FALSE(buildApiSystemPrompt(inputs).contains(u"Answer the user in the language"_qs));
}

// ---- The vocabulary

TEST(ProjectVocabularyTest, ProjectWithoutDataHasTheBuiltInTokensOnly)
{
    QTemporaryDir project;
    const ProjectVocabulary vocabulary = defaultVocabularyLoader(project.path());
    EXPECT_EQ(vocabulary.themeTokens.size(), 43);
    // With no theme files, the loaded list equals the built-in one in order as well as in content.
    EXPECT_EQ(vocabulary.themeTokens, builtInThemeTokens());
    EXPECT_TRUE(vocabulary.stringKeys.isEmpty());
    // No path, or an empty one, means no project, so even the built-in tokens are left out. An
    // existing but empty project folder still gets them.
    EXPECT_TRUE(defaultVocabularyLoader(std::nullopt).isEmpty());
    EXPECT_TRUE(defaultVocabularyLoader(QString()).isEmpty());
}

TEST(ProjectVocabularyTest, ReadsThemeAndStringFilesOfEveryShape)
{
    QTemporaryDir project;
    const QString data = project.path() + u"/data"_qs;
    // Plain values, null included, give their key as a token. The colors object gives its inner
    // keys instead of its own name, and other objects and lists give nothing.
    writePromptFile(data + u"/theme/a.json"_qs,
              R"({"colors":{"brand":"#fff","accent":"#000"},"radius":8,"dark":true,)"
              R"("nested":{"x":1},"list":[1],"label":null})");
    // The next files hold a list as root, broken JSON, a colors entry that is not an object, and
    // another extension. Each must be skipped without spoiling the tokens from a.json.
    writePromptFile(data + u"/theme/b.json"_qs, R"(["not", "an", "object"])");
    writePromptFile(data + u"/theme/c.json"_qs, "{broken");
    writePromptFile(data + u"/theme/colors.json"_qs, R"({"colors":[1,2]})");
    writePromptFile(data + u"/theme/ignored.txt"_qs, R"({"ignored":1})");
    // The @title entry is metadata for title and must not appear as a key. The second file repeats
    // title and adds bye, so the result is the sorted union: bye, greeting, title.
    writePromptFile(data + u"/strings/en.arb"_qs,
              R"({"title":"Hi","@title":{"description":"d"},"greeting":"Hello"})");
    writePromptFile(data + u"/strings/ru.arb"_qs, R"({"title":"Привет","bye":"Пока"})");
    // The link sits in the strings folder and has the right extension, but its target lies outside
    // the project, so its key must be missing from the exact list below.
    QTemporaryDir outside;
    writePromptFile(outside.path() + u"/leak.arb"_qs, R"({"secret":"x"})");
    ASSERT_EQ(::symlink((outside.path() + u"/leak.arb"_qs).toLocal8Bit().constData(),
                        (data + u"/strings/leak.arb"_qs).toLocal8Bit().constData()),
              0);

    const ProjectVocabulary vocabulary = defaultVocabularyLoader(project.path());
    EXPECT_EQ(vocabulary.stringKeys, (QStringList{u"bye"_qs, u"greeting"_qs, u"title"_qs}));
    for (const QString& token : {u"brand"_qs, u"dark"_qs, u"label"_qs, u"radius"_qs})
        EXPECT_TRUE(vocabulary.themeTokens.contains(token)) << token.toStdString();
    for (const QString& token : {u"colors"_qs, u"nested"_qs, u"list"_qs, u"ignored"_qs})
        EXPECT_FALSE(vocabulary.themeTokens.contains(token)) << token.toStdString();
    // Uses a count rather than contains, so that a duplicate entry would fail.
    EXPECT_EQ(vocabulary.themeTokens.count(u"accent"_qs), 1);
    EXPECT_TRUE(std::is_sorted(vocabulary.themeTokens.begin(), vocabulary.themeTokens.end()));
}

TEST(ProjectVocabularyTest, LongListsStopAtEightyNames)
{
    // 81 keys is one more than the limit: key00 to key79 are printed, key80 is dropped, and the
    // note gives the full total of 81. Padding to two digits keeps the names in numeric order when
    // sorted as text.
    ProjectVocabulary vocabulary;
    for (int i = 0; i < 81; ++i)
        vocabulary.stringKeys << u"key%1"_qs.arg(i, 2, 10, QChar(u'0'));
    const QString section = renderVocabulary(vocabulary);
    expectGolden(u"vocabulary_81_keys"_qs, section);
    EXPECT_TRUE(section.contains(u"key79, … (81 total — `quorl_tokens` lists them all)"_qs));
    EXPECT_FALSE(section.contains(u"key80"_qs));
    // A group with no names leaves out its heading, and a wholly empty vocabulary renders as no
    // text at all.
    EXPECT_FALSE(section.contains(u"$theme"_qs));
    EXPECT_EQ(renderVocabulary({}), QString());
}

} // namespace
} // namespace quorl
