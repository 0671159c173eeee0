/*
 * Checks which project files take part in sync and how their digests are formed. The path rules
 * are tested on plain strings, and the manifest and content hash on files held in memory, so an
 * expected digest can be computed beside the real one. The last test builds a real folder with
 * hidden files and links, and runs listing, filtering, sorting and reading together.
 */
#include "platform_client/sync_files.h"

#include "testing/support/test_names.h"

#include <QTemporaryDir>
#include <QFile>
#include <QDir>

namespace quorl {
namespace {

struct SyncablePathCase {
    // Becomes part of the test's name, so it may contain just letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    const char16_t* path;
    bool syncable;
};

class SyncablePath : public ::testing::TestWithParam<SyncablePathCase> {};

TEST_P(SyncablePath, FollowsTheSyncRules)
{
    EXPECT_EQ(isSyncablePath(QString::fromUtf16(GetParam().path)), GetParam().syncable);
}

// Segments are compared whole: ".well-known" is allowed at any depth, but ".well-knownx" is an
// ordinary hidden name. A drive prefix is refused even without a slash, as "C:x" would be, since
// it does not stay below the project root.
INSTANTIATE_TEST_SUITE_P(
    Table, SyncablePath,
    ::testing::Values(SyncablePathCase{"plain_file", u"project.json", true},
                      SyncablePathCase{"file_in_folder", u"quorl/main.quorl", true},
                      SyncablePathCase{"well_known_at_root", u".well-known/quorl-site", true},
                      SyncablePathCase{"well_known_deeper", u"site/.well-known/x", true},
                      SyncablePathCase{"empty", u"", false},
                      SyncablePathCase{"leading_slash", u"/etc/x", false},
                      SyncablePathCase{"backslash", u"a\\b", false},
                      SyncablePathCase{"drive_prefix", u"C:x", false},
                      SyncablePathCase{"lower_drive_prefix", u"c:/x", false},
                      SyncablePathCase{"doubled_slash", u"a//b", false},
                      SyncablePathCase{"trailing_slash", u"a/", false},
                      SyncablePathCase{"parent_segment", u"../x", false},
                      SyncablePathCase{"inner_parent_segment", u"a/../b", false},
                      SyncablePathCase{"dot_segment", u"./a", false},
                      SyncablePathCase{"git_config", u".git/config", false},
                      SyncablePathCase{"editor_state", u".quorl/state.json", false},
                      SyncablePathCase{"hidden_deep", u"a/b/.env", false},
                      SyncablePathCase{"well_known_lookalike", u".well-knownx/a", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelativeSyncPath, StripsTheRootWithAnySeparatorsAndLeavesOtherPathsAsGiven)
{
    EXPECT_EQ(relativeSyncPath(u"/p/shop"_qs, u"/p/shop/quorl/a.quorl"_qs), u"quorl/a.quorl"_qs);
    // A closing separator on the root makes no difference, and the result uses "/" whatever the
    // input had.
    EXPECT_EQ(relativeSyncPath(u"C:\\p\\shop\\"_qs, u"C:\\p\\shop\\quorl\\a.quorl"_qs),
              u"quorl/a.quorl"_qs);
    EXPECT_EQ(relativeSyncPath(u"C:\\p\\shop"_qs, u"C:\\p\\shop\\quorl\\a.quorl"_qs),
              u"quorl/a.quorl"_qs);
    EXPECT_EQ(relativeSyncPath(u"/p/shop//"_qs, u"/p/shop/a"_qs), u"a"_qs);
    // Outside the root (or another case): unchanged, and then not syncable.
    EXPECT_EQ(relativeSyncPath(u"/p/shop"_qs, u"/p/shopping/a"_qs), u"/p/shopping/a"_qs);
    // The comparison respects case, so "/p/Shop" is not the root of "/p/shop/a".
    EXPECT_EQ(relativeSyncPath(u"/p/Shop"_qs, u"/p/shop/a"_qs), u"/p/shop/a"_qs);
    // A path outside the root keeps even its backslashes; separators are converted just for paths
    // that lie below it.
    EXPECT_EQ(relativeSyncPath(u"C:\\p"_qs, u"D:\\q\\a"_qs), u"D:\\q\\a"_qs);
}

// Manifest entries for files held in memory, in the order given. The contents are C strings and so
// end at the first zero byte.
std::vector<SnapshotFile> entriesOf(std::initializer_list<std::pair<const char*, const char*>> files)
{
    std::vector<SyncFile> sync;
    for (const auto& [path, bytes] : files) {
        const QByteArray content(bytes);
        // Captured by value, so the function owns its bytes after this iteration has ended.
        sync.push_back({QString::fromUtf8(path), [content] { return Result<QByteArray>(content); }});
    }
    return manifestEntries(sync).value();
}

TEST(ContentHash, DependsOnPathsAndBytesNotOnListingOrder)
{
    const auto one = entriesOf({{"a.quorl", "A"}, {"b/c.json", "{}"}});
    const auto reordered = entriesOf({{"b/c.json", "{}"}, {"a.quorl", "A"}});
    const auto renamed = entriesOf({{"a2.quorl", "A"}, {"b/c.json", "{}"}});
    const auto edited = entriesOf({{"a.quorl", "B"}, {"b/c.json", "{}"}});
    // manifestEntries keeps the order of its input, so the two lists differ; the hash comes out
    // equal because contentHashOf sorts the lines itself.
    EXPECT_EQ(contentHashOf(one), contentHashOf(reordered));
    // The same bytes under another path give another hash, so a mere rename counts as a change.
    EXPECT_NE(contentHashOf(one), contentHashOf(renamed));
    EXPECT_NE(contentHashOf(one), contentHashOf(edited));
    // The empty project: the digest of no bytes.
    EXPECT_EQ(contentHashOf({}),
              u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_qs);
    // The lines are "path:digest" joined by line feeds.
    EXPECT_EQ(contentHashOf(entriesOf({{"a", ""}})),
              sha256Hex("a:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(one[0].size, 1);
    EXPECT_EQ(one[0].sha256, sha256Hex("A"));
}

TEST(ManifestEntries, AFileThatCannotBeReadFailsTheWhole)
{
    // The first file can be read and the second cannot: no partial manifest comes back, and the
    // reader's own error kind is passed on unchanged.
    std::vector<SyncFile> files{
        {u"a"_qs, [] { return Result<QByteArray>(QByteArray("x")); }},
        {u"b"_qs, []() -> Result<QByteArray> { return fail(u"fs.read"_qs, u"gone"_qs); }}};
    const auto entries = manifestEntries(files);
    ASSERT_FALSE(entries);
    EXPECT_EQ(entries.error().kind, u"fs.read"_qs);
}

TEST(CollectSyncFiles, KeepsSyncableRegularFilesSortedAndSkipsLinks)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Each file contains its own path, so its bytes later show which file was read. Three of the
    // six have a hidden segment that must keep them out.
    for (const char* path : {"z.quorl", "quorl/main.quorl", ".quorl/sync.json", ".git/config",
                             ".well-known/quorl-site", "a/.hidden"}) {
        const QString full = root + u'/' + QString::fromUtf8(path);
        // Opening a file for writing does not create missing folders.
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path);
    }
    QTemporaryDir outside;
    QFile secret(outside.path() + u"/secret"_qs);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // The names of both links would pass the path rules, so it is the listing that has to leave
    // them out. The folder link checks that the walk does not enter it and find "secret".
    ASSERT_TRUE(QFile::link(secret.fileName(), root + u"/linked-file"_qs));
    ASSERT_TRUE(QFile::link(outside.path(), root + u"/linked-folder"_qs));

    const std::vector<SyncFile> files = collectSyncFiles(
        root, listRegularFilesBelow, [](const QString& path) -> Result<QByteArray> {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return fail(u"fs.read"_qs, path);
            return file.readAll();
        });
    QStringList paths;
    for (const SyncFile& file : files)
        paths << file.path;
    // Sorted by code units, where "." comes before the letters, so the hidden but allowed folder
    // is first.
    EXPECT_EQ(paths, (QStringList{u".well-known/quorl-site"_qs, u"quorl/main.quorl"_qs,
                                  u"z.quorl"_qs}));
    // Index 2 is z.quorl in the sorted list; its reader must open the full path although the entry
    // shows the relative one.
    EXPECT_EQ(files[2].read().value(), QByteArray("z.quorl"));

    // Reads in pieces from disk and must agree with the digest computed from the whole content at
    // once; "z.quorl" is 7 bytes long.
    const Result<SnapshotFile> hashed = hashFile(root + u"/z.quorl"_qs, u"z.quorl"_qs);
    ASSERT_TRUE(hashed);
    EXPECT_EQ(hashed->sha256, sha256Hex("z.quorl"));
    EXPECT_EQ(hashed->size, 7);
}

} // namespace
} // namespace quorl
