/*
 * Checks the rules behind a project catalogue: cover gradients picked by hashing a key, date
 * labels, column counts, filtering with sorting, and list entries built from folders on disk. The
 * last group writes real folders into a temporary directory and loads them; the others pass
 * literal values. The filter tests share two helpers, one building an entry and one reducing a
 * result to its names, so one comparison covers both content and order.
 */
#include "ai_ui/projects/catalog_rules.h"
#include "ai_ui/projects/cover_palette.h"
#include "ai_ui/projects/local_catalog.h"
#include "testing/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using quorl::testing::writeTestFile;

TEST(CoverPalette, StringHashMatchesKnownVectors)
{
    // Reference values from an independent implementation; "" ends at 0 and becomes 1.
    EXPECT_EQ(coverStringHash(u""_qs), 1u);
    EXPECT_EQ(coverStringHash(u"a"_qs), 170824770u);
    // 34555208 % 12 is 8, outside the six slots that both palettes share, so the two checks below
    // find the same colour at the start of one gradient and at the end of the other.
    EXPECT_EQ(coverStringHash(u"Проект"_qs), 34555208u);
    EXPECT_EQ(coverPalette(u"Проект"_qs).from, tk::Color(0xFFF5A524));
    EXPECT_EQ(templateCoverPalette(u"Проект"_qs).to, tk::Color(0xFFF5A524));
    // Only the low 30 bits are kept.
    for (const QString& key : {u"/home/u/p"_qs, u"Проект"_qs, u"app"_qs})
        EXPECT_LT(coverStringHash(key), 1u << 30) << key.toStdString();
}

TEST(CoverPalette, SameKeySameGradientAndTemplatesShareTheFirstSix)
{
    const QString path = u"/home/u/QuorlProjects/shop"_qs;
    EXPECT_EQ(coverPalette(path).from, coverPalette(path).from);
    EXPECT_EQ(coverPalette(path).to, coverPalette(path).to);
    // Counts keys in slots 6 to 11, where no equality is required; the check after the loop
    // ensures the sample was not confined to the shared slots.
    int differing = 0;
    for (int i = 0; i < 50; ++i) {
        const QString key = u"key-"_qs + QString::number(i);
        const std::uint32_t slot = coverStringHash(key) % 12;
        if (slot < 6) {
            EXPECT_EQ(templateCoverPalette(key).from, coverPalette(key).from);
        } else {
            ++differing;
        }
    }
    EXPECT_GT(differing, 0);
    // The shift leaves only the alpha byte, so this requires an opaque colour.
    EXPECT_EQ(coverPalette(u"x"_qs).from.value() >> 24, 0xFFu);
}

TEST(CatalogDateLabel, WritesDayMonthYearWithoutLeadingZeros)
{
    EXPECT_EQ(catalogDateLabel(QDateTime(QDate(2025, 3, 7), QTime(12, 0))), u"7.3.2025"_qs);
    EXPECT_EQ(catalogDateLabel(QDateTime(QDate(2024, 12, 31), QTime(23, 59))), u"31.12.2024"_qs);
}

TEST(CatalogColumns, FollowsTheWidthThresholds)
{
    // The lower bounds are exclusive: 1100 still gives 3 columns and 1101 gives 4.
    const struct {
        double width;
        int columns;
    } cases[] = {{1101, 4}, {1100, 3}, {801, 3}, {800, 2}, {561, 2}, {560, 1}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(catalogColumns(c.width), c.columns) << c.width;
    // Three columns have two gaps of 16 between them, hence the 32 taken off before dividing.
    EXPECT_DOUBLE_EQ(catalogCardWidth(1000, 3, 16), (1000 - 32) / 3.0);
}

ProjectListItem item(QString name, std::optional<QDateTime> modified = std::nullopt)
{
    ProjectListItem i;
    i.name = std::move(name);
    i.modifiedAt = modified;
    return i;
}

QStringList names(const std::vector<ProjectListItem>& items)
{
    QStringList out;
    for (const ProjectListItem& i : items)
        out << i.name;
    return out;
}

TEST(CatalogFilter, MatchesTrimmedCaseFoldedQueryOnNamesOnly)
{
    // Slug, path and workspace all contain the query but the name does not, so this entry turns up
    // if the filter ever looks beyond names.
    ProjectListItem bySlug = item(u"Shop"_qs);
    bySlug.slug = u"my-project"_qs;
    bySlug.path = u"/x/project"_qs;
    bySlug.workspaceName = u"Project team"_qs;
    const std::vector<ProjectListItem> items = {item(u"My Project"_qs), bySlug,
                                                item(u"PROJECTS old"_qs)};
    EXPECT_EQ(names(applyCatalogFilter(items, u" ProJ "_qs, CatalogSortOrder::usage)),
              (QStringList{u"My Project"_qs, u"PROJECTS old"_qs}));
    EXPECT_TRUE(applyCatalogFilter(items, u"zzz"_qs, CatalogSortOrder::usage).empty());
    // A query of spaces trims to nothing and therefore keeps all three entries.
    EXPECT_EQ(applyCatalogFilter(items, u"   "_qs, CatalogSortOrder::usage).size(), 3u);
}

TEST(CatalogFilter, SortsByDateNameOrUsage)
{
    const QDateTime early(QDate(2024, 1, 1), QTime(0, 0));
    const QDateTime late(QDate(2025, 6, 1), QTime(0, 0));
    const std::vector<ProjectListItem> items = {item(u"local"_qs), item(u"old"_qs, early),
                                                item(u"local2"_qs), item(u"new"_qs, late)};
    // Newest comes first; undated entries go last and keep their input order, so "local" stays
    // before "local2".
    EXPECT_EQ(names(applyCatalogFilter(items, {}, CatalogSortOrder::date)),
              (QStringList{u"new"_qs, u"old"_qs, u"local"_qs, u"local2"_qs}));
    EXPECT_EQ(names(applyCatalogFilter(items, {}, CatalogSortOrder::usage)), names(items));

    // "Banana" must land after "apple", which a plain code unit comparison would reverse because
    // capitals sort first.
    const std::vector<ProjectListItem> named = {item(u"Banana"_qs), item(u"арбуз"_qs),
                                                item(u"apple"_qs), item(u"app"_qs)};
    EXPECT_EQ(names(applyCatalogFilter(named, {}, CatalogSortOrder::name)),
              (QStringList{u"app"_qs, u"apple"_qs, u"Banana"_qs, u"арбуз"_qs}));
}

TEST(LocalCatalog, ListsHistoryFoldersWithTheirKinds)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* name : {"site", "plain", "broken", "none"})
        QDir(root).mkpath(QString::fromLatin1(name));
    writeTestFile(root + u"/site/project.json"_qs,
                  R"({"title":"S","entry":"quorl/main.quorl","configurations":[)"
                  R"({"name":"web","target":"web","kind":"website"}]})");
    writeTestFile(root + u"/plain/project.json"_qs,
                  R"({"title":"P","entry":"quorl/main.quorl","configurations":[]})");
    writeTestFile(root + u"/broken/project.json"_qs, "{not json");

    // Six paths give five entries: only the empty one is dropped, while a folder that was not
    // created is still listed.
    const std::vector<ProjectListItem> items =
        loadLocalCatalog({root + u"/site/"_qs, root + u"/plain"_qs, root + u"/broken"_qs,
                          root + u"/none"_qs, root + u"/missing"_qs, QString()});
    ASSERT_EQ(items.size(), 5u);
    // The name comes from the folder, not from the title "S", and the trailing slash does not make
    // it empty.
    EXPECT_EQ(items[0].name, u"site"_qs);
    EXPECT_EQ(items[0].kind, u"website"_qs);
    EXPECT_EQ(items[0].path, root + u"/site/"_qs);
    EXPECT_EQ(items[1].kind, u"app"_qs);
    // An unreadable or absent project file leaves the kind unset, unlike a readable one with no
    // configurations, which counts as "app".
    EXPECT_EQ(items[2].kind, std::nullopt);
    EXPECT_EQ(items[3].kind, std::nullopt);
    EXPECT_EQ(items[4].name, u"missing"_qs);
    for (const ProjectListItem& i : items) {
        EXPECT_EQ(i.state, ProjectListItemState::localOnly);
        EXPECT_FALSE(i.hasChanges);
        EXPECT_FALSE(i.id.has_value());
    }
}

} // namespace
} // namespace quorl
