#include "web_server/code_highlighter.h"
#include "web_server/project_site.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class SiteAssetsTest : public ::testing::Test {
protected:
    SiteAssetsTest()
    {
        write(u"project.json"_qs, R"({"title": "Site", "configurations": [
                  {"name": "site", "target": "web", "kind": "website"}]})");
        write(u"data/img/a.png"_qs, QByteArray("\x89PNG\r\n", 6));
        write(u"data/.hidden/a.png"_qs, "hidden");
        write(u"x"_qs, "outside data");
        write(u"data/images/favicon/favicon.ico"_qs, "ico");
        write(u"data/images/favicon/notes.txt"_qs, "text");
        write(m_outside.filePath(u"secret.png"_qs), "secret", Absolute::Yes);
        QFile::link(m_outside.path(), m_project.filePath(u"data/linked"_qs));
        Result<std::unique_ptr<ProjectSite>> site = ProjectSite::load(m_project.path());
        EXPECT_TRUE(site.has_value()) << (site ? "" : site.error().message.toStdString());
        if (site)
            m_site = std::move(*site);
    }

    enum class Absolute { No, Yes };
    void write(const QString& path, const QByteArray& bytes, Absolute absolute = Absolute::No)
    {
        const QString file = absolute == Absolute::Yes ? path : m_project.filePath(path);
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(writeFileAtomically(file, bytes).has_value()) << file.toStdString();
    }

    // Runs this thread's event loop until the read ends.
    std::optional<QByteArray> read(const QString& sitePath)
    {
        std::optional<std::optional<QByteArray>> result;
        QEventLoop loop;
        auto runner = store(m_site->readAsset(sitePath), &result, &loop);
        if (!result) {
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(result.has_value()) << "the read did not end";
        return result.value_or(std::nullopt);
    }

    static Task<> store(Task<std::optional<QByteArray>> task,
                        std::optional<std::optional<QByteArray>>* out, QEventLoop* loop)
    {
        *out = co_await task;
        loop->quit();
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_project;
    QTemporaryDir m_outside;
    std::unique_ptr<ProjectSite> m_site;
};

TEST_F(SiteAssetsTest, ReadsPlainProjectPathsOnly)
{
    ASSERT_TRUE(m_site);
    EXPECT_EQ(read(u"data/img/a.png"_qs), QByteArray("\x89PNG\r\n", 6));
    EXPECT_EQ(read(u"/data/img/a.png"_qs), QByteArray("\x89PNG\r\n", 6));
    for (const char16_t* refused :
         {u"data/../x", u"data//a.png", u"data/.hidden/a.png", u"data/./img/a.png",
          u"data\\img\\a.png", u"https://x.test/a.png", u"data:image/png;base64,AA", u"",
          u"data/img/missing.png", u"data/img", u"data/linked/secret.png"}) {
        SCOPED_TRACE(QString::fromUtf16(refused).toStdString());
        EXPECT_EQ(read(QString::fromUtf16(refused)), std::nullopt);
    }
    EXPECT_EQ(m_site->assetFile(u"data/img/a.png"_qs), m_project.path() + u"/data/img/a.png");
    EXPECT_EQ(m_site->assetFile(u"data/../x"_qs), std::nullopt);
}

TEST_F(SiteAssetsTest, RootIconsByExactName)
{
    ASSERT_TRUE(m_site);
    const std::optional<QString> icon = m_site->rootIcon(u"favicon.ico"_qs);
    ASSERT_TRUE(icon.has_value());
    EXPECT_TRUE(icon->endsWith(u"/data/images/favicon/favicon.ico"));
    EXPECT_EQ(m_site->rootIcon(u"Favicon.ico"_qs), std::nullopt);
    EXPECT_EQ(m_site->rootIcon(u"notes.txt"_qs), std::nullopt) << "not an icon file";
    EXPECT_EQ(m_site->rootIcon(u"../favicon/favicon.ico"_qs), std::nullopt);
}

TEST(QuorlCodeHighlighterTest, ColoursByTokenTypeForTheMarkupLanguageOnly)
{
    const QuorlSpanHighlighter splitter = [](const QString&) {
        return std::vector<QuorlHighlightSpan>{{u"Text"_qs, SemanticTokenType::element},
                                               {u" "_qs, std::nullopt},
                                               {u"@m"_qs, SemanticTokenType::macro},
                                               {u"if"_qs, SemanticTokenType::keyword}};
    };
    EXPECT_EQ(quorlCodeHighlighter(u"javascript"_qs, u"x"_qs, splitter), std::nullopt);
    const std::optional<WebHighlightedCode> code =
        quorlCodeHighlighter(u"QUORL"_qs, u"Text @mif"_qs, splitter);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->darkBackground, 0xFF1E1E1Eu);
    EXPECT_EQ(code->darkForeground, 0xFFD4D4D4u);
    EXPECT_EQ(code->lightBackground, 0xFFF6F6F8u);
    EXPECT_EQ(code->lightForeground, 0xFF1F1F1Fu);
    EXPECT_EQ(code->runs, (std::vector<WebCodeRun>{{u"Text"_qs, 0xFF569CD6, 0xFF0451A5},
                                                   {u" "_qs, std::nullopt, std::nullopt},
                                                   {u"@m"_qs, 0xFFC586C0, 0xFFAF00DB},
                                                   {u"if"_qs, 0xFFC586C0, 0xFFAF00DB}}));

    // Without the markup highlighter the code is one run on the fixed colours.
    const WebAssetHooks::CodeHighlighter hook = makeWebCodeHighlighter({});
    const std::optional<WebHighlightedCode> plain = hook(u"quorl"_qs, u"Text"_qs);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->runs, (std::vector<WebCodeRun>{{u"Text"_qs, std::nullopt, std::nullopt}}));
    EXPECT_EQ(hook(u"js"_qs, u"x"_qs), std::nullopt);
}

} // namespace
} // namespace quorl
