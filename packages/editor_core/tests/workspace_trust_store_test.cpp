/*
 * Checks which folders count as trusted and what is written when one is granted. Each test has its
 * own temporary home with the paths of two JSON files: the store's own list, and the claudeConfig
 * file, from which a first list is taken and in which later grants are noted. Tests plant contents
 * in these files, call the store or the functions around it, and read the results back.
 */
#include "editor_core/workspace_trust_store.h"

#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class WorkspaceTrustStoreTest : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return home.filePath(relative); }
    // Creates missing parent folders too and returns the full path.
    QString makeFolder(const QString& relative) const
    {
        QDir().mkpath(at(relative));
        return at(relative);
    }
    // A failed assertion leaves only this helper; the test body goes on with the failure recorded.
    void writeClaude(const QByteArray& json) const
    {
        ASSERT_TRUE(writeFileAtomically(store.options().claudeConfig, json));
    }
    // Reads the result without checking it, so the trust file must already exist.
    QString trustFile() const { return QString::fromUtf8(*readFileBytes(store.options().file)); }

    // The home must be declared before the store, whose paths are built from it through at().
    // Neither file exists when a test starts.
    QTemporaryDir home;
    WorkspaceTrustStore store{{at(u".quorl/workspace_trust.json"_qs), at(u".claude.json"_qs)}};
};

TEST_F(WorkspaceTrustStoreTest, GrantRecordsTheResolvedFolderOwnerOnly)
{
    const QString real = makeFolder(u"work/site"_qs);
    ASSERT_TRUE(QFile::link(real, at(u"link"_qs)));
    EXPECT_FALSE(store.isTrusted(real));

    // The grant goes through a link and has a trailing slash, yet the list must hold just the one
    // real path.
    store.grant(at(u"link/"_qs));
    EXPECT_TRUE(store.isTrusted(real));
    EXPECT_TRUE(store.isTrusted(at(u"link"_qs)));
    EXPECT_EQ(store.trusted(), QStringList{real});
    const QFile::Permissions bits = QFile::permissions(store.options().file);
    EXPECT_TRUE(bits.testFlag(QFileDevice::ReadOwner) && bits.testFlag(QFileDevice::WriteOwner));
    // The mask joins read and write for group and others, so a single one of these bits is enough
    // to fail.
    EXPECT_FALSE(bits & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                         QFileDevice::WriteOther));
}

TEST_F(WorkspaceTrustStoreTest, FoldersCompareCaseSensitively)
{
    const QString lower = makeFolder(u"site"_qs);
    const QString upper = makeFolder(u"Site"_qs);
    // A case-sensitive file system can hold both as different folders, so granting one must not
    // cover the other.
    store.grant(lower);
    EXPECT_TRUE(store.isTrusted(lower));
    EXPECT_FALSE(store.isTrusted(upper));
}

TEST_F(WorkspaceTrustStoreTest, WrongJsonTypesReadAsAnEmptyList)
{
    const QString site = makeFolder(u"site"_qs);
    // The four contents are a string where a list belongs, a list at the top level, a list without
    // strings, and text that is not JSON. The first names the folder itself, so accepting a bare
    // string would trust it.
    for (const QByteArray& stored :
         {QByteArray("{\"trusted\": \"" + site.toUtf8() + "\"}"), QByteArray("[1,2]"),
          QByteArray("{\"trusted\": [1, null, {\"a\": 1}]}"), QByteArray("not json")}) {
        ASSERT_TRUE(writeFileAtomically(store.options().file, stored));
        EXPECT_TRUE(store.trusted().isEmpty()) << stored.constData();
        EXPECT_FALSE(store.isTrusted(site));
    }
    // A grant over a broken file writes a sound one.
    store.grant(site);
    EXPECT_EQ(store.trusted(), QStringList{site});
}

TEST_F(WorkspaceTrustStoreTest, FirstUseStartsFromClaudeFoldersThatExist)
{
    const QString kept = makeFolder(u"known"_qs);
    // Of the three entries only the first is taken over: the second was accepted but its folder
    // does not exist, and the third was not accepted.
    writeClaude("{\"projects\": {\"" + kept.toUtf8() +
                "\": {\"hasTrustDialogAccepted\": true}, \"/gone/folder\": "
                "{\"hasTrustDialogAccepted\": true}, \"" +
                at(u"x"_qs).toUtf8() + "\": {\"hasTrustDialogAccepted\": false}}}");
    EXPECT_EQ(store.trusted(), QStringList{kept});
    // Reading the list was enough to save the imported folder in the store's own file.
    EXPECT_TRUE(trustFile().contains(kept));
}

TEST_F(WorkspaceTrustStoreTest, TrustActionAsksForFilesButNotForAnEmptyFolder)
{
    const QString empty = makeFolder(u"empty"_qs);
    EXPECT_EQ(trustActionForOpenProject(store, empty), WorkspaceTrustAction::grant);
    EXPECT_EQ(trustActionForOpenProject(store, empty), WorkspaceTrustAction::grant)
        << "an empty folder is let through without being recorded";
    EXPECT_FALSE(store.isTrusted(empty));
    // A hidden file alone makes the folder count as not empty.
    ASSERT_TRUE(writeFileAtomically(empty + u"/.hidden"_qs, "x"));
    EXPECT_EQ(trustActionForOpenProject(store, empty), WorkspaceTrustAction::ask);
    EXPECT_EQ(trustActionForOpenProject(store, at(u"missing"_qs)), WorkspaceTrustAction::ask);
    store.grant(empty);
    // Once the folder is recorded its contents no longer matter, and there is nothing left to do.
    EXPECT_EQ(trustActionForOpenProject(store, empty), WorkspaceTrustAction::nothing);
}

TEST_F(WorkspaceTrustStoreTest, ClaudeLearnsOfAnEarlierGrantOnceKeepingItsOtherKeys)
{
    const QString site = makeFolder(u"site"_qs);
    // Holds an unrelated key and another folder's entry, both of which must survive the rewrite.
    writeClaude("{\"numStartups\": 3, \"projects\": {\"/other\": {\"allowedTools\": []}}}");
    EXPECT_FALSE(tellClaudeAboutTrust(store, site)) << "not trusted by us yet";
    store.grant(site);
    // The result tells whether an entry was added now, so the same call answers true once and
    // false after that.
    EXPECT_TRUE(tellClaudeAboutTrust(store, site));
    EXPECT_TRUE(claudeTrustsFolder(store.options().claudeConfig, site));
    EXPECT_FALSE(tellClaudeAboutTrust(store, site)) << "already noted";
    const QString config = QString::fromUtf8(*readFileBytes(store.options().claudeConfig));
    // This is a plain text match, so it also relies on the single space after the colon in the
    // rewritten file.
    EXPECT_TRUE(config.contains(u"\"numStartups\": 3"_qs));
    EXPECT_TRUE(config.contains(u"/other"_qs));

    QFile::remove(store.options().claudeConfig);
    const QString second = makeFolder(u"second"_qs);
    store.grant(second);
    EXPECT_FALSE(tellClaudeAboutTrust(store, second)) << "no Claude Code file to write into";
}

TEST_F(WorkspaceTrustStoreTest, RecordingTrustLogsWhetherClaudeCodeCouldBeTold)
{
    const QString app = makeFolder(u"app"_qs);
    QStringList lines;
    const auto log = [&lines](const QString& line) { lines << line; };
    recordWorkspaceTrust(store, app, log);
    EXPECT_TRUE(store.isTrusted(app));
    EXPECT_EQ(lines, QStringList{u"Workspace trust recorded for "_qs + app +
                                 u" (Claude Code has no config to note it in — it will ask on its "
                                 u"own)"_qs});

    // An empty "projects" object is enough for the entry to be added, and the log line then loses
    // its remark.
    writeClaude("{\"projects\": {}}");
    const QString site = makeFolder(u"site"_qs);
    lines.clear();
    recordWorkspaceTrust(store, site, log);
    EXPECT_EQ(lines, QStringList{u"Workspace trust recorded for "_qs + site});
    EXPECT_TRUE(claudeTrustsFolder(store.options().claudeConfig, site));
    lines.clear();
    recordWorkspaceTrust(store, site, log);
    EXPECT_EQ(lines, QStringList{u"Workspace trust recorded for "_qs + site})
        << "a folder Claude Code already trusts needs no new entry";
}

TEST_F(WorkspaceTrustStoreTest, AFolderWeMadeIsTrustedInBothPlaces)
{
    const QString made = makeFolder(u"made"_qs);
    vouchForFolderWeMade(store, made);
    EXPECT_TRUE(store.isTrusted(made)) << "also without a Claude Code configuration";
    // This configuration has no "projects" key, so noting the folder has to create it.
    writeClaude("{\"numStartups\": 1}");
    const QString other = makeFolder(u"other"_qs);
    vouchForFolderWeMade(store, other);
    EXPECT_TRUE(store.isTrusted(other));
    EXPECT_TRUE(claudeTrustsFolder(store.options().claudeConfig, other));
    EXPECT_EQ(trustActionForOpenProject(store, other), WorkspaceTrustAction::nothing);
}

TEST_F(WorkspaceTrustStoreTest, AGrantOfAKnownFolderWritesNothingAndAHugeSettingsFileIsIgnored)
{
    const QString site = makeFolder(u"site"_qs);
    store.grant(site);
    // Plants an extra key in the file; finding it after the second grant shows that the file was
    // left alone.
    ASSERT_TRUE(writeTextFileAtomically(store.options().file,
                                        u"{\"trusted\": [\""_qs + site + u"\"], \"mark\": 1}"));
    store.grant(site + u'/');
    EXPECT_TRUE(trustFile().contains(u"\"mark\"")) << "the file was written again";

    // A settings file past the read budget reads as no trusted folders.
    QTemporaryDir other;
    // A second home is needed because `store` already has a list of its own, and the import
    // belongs to first use.
    const WorkspaceTrustStore fresh(
        {other.filePath(u".quorl/workspace_trust.json"_qs), other.filePath(u".claude.json"_qs)});
    // The entry is well formed, accepted and names an existing folder, so nothing but the file's
    // size can keep it out.
    QByteArray huge = "{\"projects\": {\"" + site.toUtf8() +
                      "\": {\"hasTrustDialogAccepted\": true}}, \"pad\": \"";
    // 50 << 20 is 52,428,800 bytes of padding inside a string that the next line closes, so the
    // JSON stays valid.
    huge.append(QByteArray(50 << 20, 'x'));
    huge.append("\"}");
    ASSERT_TRUE(writeFileAtomically(fresh.options().claudeConfig, huge));
    EXPECT_FALSE(fresh.isTrusted(site));
    EXPECT_TRUE(fresh.trusted().isEmpty());
}

} // namespace
} // namespace quorl
