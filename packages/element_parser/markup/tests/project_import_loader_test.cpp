/*
 * Checks which import paths a project loader turns into document text. The fixture builds two
 * temporary folders, a project and one outside it, and fills them with documents, links and a file
 * of undecodable text. A load has three outcomes: the text, an empty optional for a document that
 * counts as missing, and an error for one that is there but cannot be taken in. The last test runs
 * the loader beneath a whole parse.
 */
#include "element_parser/markup/project_import_loader.h"

#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/root_element.h"

#include "element_parser/testing/markup_test_support.h"
#include "testing/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using quorl::testing::writeTestFile;

class ProjectImportLoaderTest : public testing::MarkupTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against
        // folders that were not created.
        ASSERT_TRUE(m_outside.isValid());
        ASSERT_TRUE(m_project.isValid());
        m_root = m_project.path();
        writeTestFile(m_root + QStringLiteral("/quorl/components/card.quorl"),
                      "@Card\n  Text 'card'");
        writeTestFile(m_root + QStringLiteral("/quorl/plain"), "@Plain\n  Text");
        writeTestFile(m_root + QStringLiteral("/quorl/pages/local.quorl"), "@Local\n  Text");
        writeTestFile(m_outside.path() + QStringLiteral("/secret.quorl"),
                      "@Secret\n  Text 'secret'");
        // The space after \xfe ends the hex escape, which would otherwise take in the letters b, a
        // and d. The six bytes are two that UTF-8 never contains and four ASCII characters.
        writeTestFile(m_root + QStringLiteral("/quorl/bad.quorl"), QByteArray("\xff\xfe bad", 6));
        // QFile::link is called on the target and takes the place of the new link second.
        QFile::link(m_outside.path() + QStringLiteral("/secret.quorl"),
                    m_root + QStringLiteral("/quorl/link.quorl"));
        // Links whose targets do not exist yet, one outside and one inside, and a device.
        QFile::link(m_outside.path() + QStringLiteral("/later.quorl"),
                    m_root + QStringLiteral("/quorl/dangling.quorl"));
        QFile::link(QStringLiteral("/dev/zero"), m_root + QStringLiteral("/quorl/zero.quorl"));
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir m_outside;
    QTemporaryDir m_project;
    QString m_root;
};

TEST_F(ProjectImportLoaderTest, FindsDocumentsInsideTheProject)
{
    // The second argument names the folder of the entry document; local is found there as
    // quorl/pages/local.quorl.
    ProjectImportLoader loader(m_root, {QStringLiteral("quorl/pages")});
    const std::pair<const char16_t*, const char16_t*> found[] = {
        {u"quorl/components/card", u"@Card\n  Text 'card'"},
        {u"quorl/components/card.quorl", u"@Card\n  Text 'card'"},
        {u"quorl/plain", u"@Plain\n  Text"},
        {u"local", u"@Local\n  Text"}, // against the entry document's folder
    };
    for (const auto& [path, text] : found) {
        Result<std::optional<QString>> loaded = loader.load(QString::fromUtf16(path));
        // There are two layers to check: the Result fails on a read error, and the optional inside
        // it is empty for a missing document. Hence the double dereference below.
        ASSERT_TRUE(loaded.has_value()) << QString::fromUtf16(path).toStdString();
        ASSERT_TRUE(loaded->has_value()) << QString::fromUtf16(path).toStdString();
        EXPECT_EQ(**loaded, QString::fromUtf16(text));
    }
}

TEST_F(ProjectImportLoaderTest, RefusesAnythingOutsideTheProjectAsMissing)
{
    ProjectImportLoader loader(m_root);
    // Both temporary folders share a parent, so with .quorl added this path does lead to an
    // existing file. It is refused for where it leads, not because nothing is there.
    QString escapeThroughParent =
        QStringLiteral("../") + QFileInfo(m_outside.path()).fileName() + QStringLiteral("/secret");
    const QString refused[] = {
        QStringLiteral("quorl/missing"),
        QStringLiteral("quorl/link"), // a symlink to a file outside
        escapeThroughParent,
        m_outside.path() + QStringLiteral("/secret.quorl"),
        QStringLiteral("quorl"), // a folder is not a document
        QString(),
        QStringLiteral("quorl/dangling"), // outside once its target is written
        QStringLiteral("quorl/zero"),     // a device reads forever
    };
    for (const QString& path : refused) {
        Result<std::optional<QString>> loaded = loader.load(path);
        // A refused path answers just like a missing one, with an empty optional and no error.
        ASSERT_TRUE(loaded.has_value()) << path.toStdString();
        EXPECT_FALSE(loaded->has_value()) << path.toStdString();
    }
}

TEST_F(ProjectImportLoaderTest, AnUnreadableDocumentIsAnError)
{
    ProjectImportLoader loader(m_root);
    Result<std::optional<QString>> loaded = loader.load(QStringLiteral("quorl/bad"));
    EXPECT_FALSE(loaded.has_value());

    // The second option limits the size: quorl/plain holds 13 bytes, over the 10 allowed here.
    ProjectImportLoader small(m_root, {{}, 10});
    const Result<std::optional<QString>> large = small.load(QStringLiteral("quorl/plain"));
    ASSERT_FALSE(large.has_value());
    EXPECT_EQ(large.error().kind, QStringLiteral("fs.too_large"));
    // A missing document stays an empty optional under the limit, not an error.
    EXPECT_TRUE(small.load(QStringLiteral("quorl/missing")).has_value());
}

TEST_F(ProjectImportLoaderTest, ParsesWithImportsThroughTheLoader)
{
    ProjectImportLoader loader(m_root);
    testing::RecordingObserver observer;
    // Import names are resolved against the folder of quorl/main.quorl, so link is asked for as
    // quorl/link. That one is refused, Secret is never defined, and its use stays unresolved.
    Result<std::shared_ptr<QuorlRootElement>> root = QuorlElementParser::fromStringWithImports(
        QStringLiteral("import components/card link\n$Card\n$Secret"),
        QStringLiteral("quorl/main.quorl"), loader.syncLoader(), {&observer, nullptr});
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(observer.linesStartingWith(QStringLiteral("missing")),
              QStringList({QStringLiteral("missing quorl/link")}));
    EXPECT_EQ(
        observer.linesStartingWith(QStringLiteral("unresolved")),
        QStringList({QStringLiteral("unresolved $Secret"), QStringLiteral("unresolved $Secret")}));
    // Child 0 is the import line, so child 1 is the use of $Card, built from the imported macro.
    EXPECT_EQ((*root)->children().at(1)->kind(), QuorlElementKind::MacrosBuilt);
}

} // namespace
} // namespace quorl
