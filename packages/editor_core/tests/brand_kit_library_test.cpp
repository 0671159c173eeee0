/*
 * Exercises the brand kit library against real folders in a temporary directory, then the pure
 * functions that describe a kit. The repository tests create kits through BrandKitRepository or
 * write "brandkit.json" by hand, act by uid, and check the result on disk as well as through the
 * repository. Random draws are scripted, which makes new uids predictable. The later tests decode
 * JSON literals and compare the context lines and the studio view built from them, without
 * touching the disk.
 */
#include "editor_core/brand_kit_library.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "project/brand_kit_files.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace quorl {
namespace {

using Outcome = BrandKitRepository::Outcome;

// Each test gets a fresh instance, and with it an empty temporary folder. The library folder is
// not created here, so a test sees a missing library until it creates or writes a kit.
class BrandKitLibraryTest : public ::testing::Test {
protected:
    // The library lives one level down, so that tests can put things beside it.
    QString root() const { return base.filePath(u"kits"_qs); }
    // A path beside the library, for things the repository must not reach or must leave alone.
    QString outside(const QString& name) const { return base.filePath(name); }

    // Each call builds a new repository whose draws start over. A test that relies on successive
    // draws keeps one instance; a test that calls this repeatedly shows that the state lives on
    // disk.
    BrandKitRepository repository() const { return BrandKitRepository({root(), nextBits()}); }

    // Random draws come from `draws` first, then count up from 1.
    std::function<std::uint32_t()> nextBits() const
    {
        // The queue and the counter are held through shared pointers, so that copies of the
        // function go on with one sequence instead of each replaying it. The queue is a copy of
        // `draws` as it stands now.
        return [draws = std::make_shared<std::deque<std::uint32_t>>(draws.begin(), draws.end()),
                counter = std::make_shared<std::uint32_t>(0)] {
            // With draws = {5}, the results are 5, 1, 2 and so on.
            if (draws->empty())
                return ++*counter;
            const std::uint32_t bits = draws->front();
            draws->pop_front();
            return bits;
        };
    }

    // A failed ASSERT returns from this function only. The calling test is marked as failed but
    // runs on.
    void write(const QString& path, const QString& text)
    {
        ASSERT_TRUE(writeTextFileAtomically(path, text)) << path.toStdString();
    }
    // A kit folder written by hand: "brandkit.json" holding `json`.
    void kitFolder(const QString& folder, const QString& json)
    {
        write(folder + u"/brandkit.json"_qs, json);
    }
    // The uid and the name are pasted in unescaped, so they must hold no quote or backslash.
    void kitFolder(const QString& folder, const QString& uid, const QString& name)
    {
        kitFolder(folder, uR"({"uid": ")"_qs + uid + uR"(", "name": ")"_qs + name + u"\"}"_qs);
    }

    // Reads the kit file directly, so a check does not depend on the repository under test. A
    // failed read is recorded as a test failure and yields a default kit, which lets the caller's
    // comparisons go on without a null check.
    BrandKit storedKit(const QString& folder)
    {
        Result<BrandKit> kit = readBrandKitFile(folder);
        EXPECT_TRUE(kit) << (kit ? std::string() : kit.error().message.toStdString());
        return kit ? *kit : BrandKit{};
    }

    // Must be declared before `base`, which takes its path from it. The folder is deleted along
    // with the fixture.
    QTemporaryDir temporary;
    QDir base{temporary.path()};
    // Set this before calling repository(); a repository that already exists does not see later
    // changes.
    std::vector<std::uint32_t> draws;
};

// The outcome of a change; a failure fails the test with its message.
std::optional<Outcome> outcomeOf(const Result<Outcome>& result)
{
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The empty optional returned on failure equals no Outcome, so the caller's comparison fails
    // too.
    EXPECT_TRUE(result) << (result ? std::string() : result.error().message.toStdString());
    return result ? std::optional<Outcome>(*result) : std::nullopt;
}

// The file's text, or a marker that no text would equal when it cannot be read.
QString fileText(const QString& path)
{
    const Result<QString> text = readTextFile(path);
    return text ? *text : u"<unreadable>"_qs;
}

// Keeps the order of the entries, so comparing the result also checks how the list is sorted.
QStringList uidsOf(const std::vector<BrandKitRepository::Entry>& kits)
{
    QStringList uids;
    for (const BrandKitRepository::Entry& kit : kits)
        uids << kit.uid;
    return uids;
}

// ---- Creating and listing

TEST_F(BrandKitLibraryTest, CreateMakesTheRootAndAKitFolderNamedByItsUid)
{
    // 0x2a has two hex digits, so the expected uid shows the padding to eight.
    draws = {0x2au};
    const Result<QString> uid = repository().create(u"Acme"_qs);
    ASSERT_TRUE(uid) << uid.error().message.toStdString();
    EXPECT_EQ(*uid, u"bk_0000002a"_qs);

    const QString folder = QDir(root()).filePath(*uid);
    const BrandKit kit = storedKit(folder);
    EXPECT_EQ(kit.uid, *uid);
    EXPECT_EQ(kit.name, u"Acme"_qs);
    EXPECT_FALSE(kit.colors.empty());
    // A new kit folder also holds a project manifest, whose entry is the kit file. The result and
    // the optional inside it are both checked before the manifest is used.
    const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(folder);
    ASSERT_TRUE(manifest && *manifest);
    EXPECT_EQ((*manifest)->entry, u"brandkit.json"_qs);

    // This is a different repository instance from the one that created the kit, so the kit must
    // be found on disk.
    const Result<std::vector<BrandKitRepository::Entry>> kits = repository().list();
    ASSERT_TRUE(kits);
    ASSERT_EQ(kits->size(), 1u);
    EXPECT_EQ(kits->front().folder, folder);
    EXPECT_EQ(repository().folderOf(*uid), folder);
}

TEST_F(BrandKitLibraryTest, NewUidsAreEightLowerCaseHexDigits)
{
    // The largest value, zero and a mix of letters and digits cover width, leading zeros and
    // letter case.
    draws = {0xFFFFFFFFu, 0u, 0xABCDEF01u};
    // One instance serves the whole loop; a new one each time would begin at 0xFFFFFFFF again.
    const BrandKitRepository kits = repository();
    for (const char16_t* expected : {u"bk_ffffffff", u"bk_00000000", u"bk_abcdef01"}) {
        const Result<QString> uid = kits.create(u"Kit"_qs);
        ASSERT_TRUE(uid);
        EXPECT_EQ(*uid, QString::fromUtf16(expected));
        // \A and \z tie the pattern to the whole string. Unlike $, \z does not accept a trailing
        // line break.
        EXPECT_TRUE(QRegularExpression(u"\\Abk_[0-9a-f]{8}\\z"_qs).match(*uid).hasMatch());
    }
}

TEST_F(BrandKitLibraryTest, ATakenUidIsDrawnAgain)
{
    // One uid is taken by a folder that holds no kit, one by a kit stored under another folder.
    ASSERT_TRUE(QDir().mkpath(QDir(root()).filePath(u"bk_00000001"_qs)));
    // The folder name differs from the uid, so looking for a folder called "bk_00000002" would not
    // reveal the clash.
    kitFolder(QDir(root()).filePath(u"imported"_qs), u"bk_00000002"_qs, u"Imported"_qs);
    // Draw 1 meets the empty folder, draw 2 the uid inside "imported", and draw 3 is free.
    draws = {1u, 2u, 3u};
    const Result<QString> uid = repository().create(u"Fresh"_qs);
    ASSERT_TRUE(uid);
    EXPECT_EQ(*uid, u"bk_00000003"_qs);
    // The rejected draw must not have put a kit into the folder it met.
    EXPECT_FALSE(QFileInfo::exists(QDir(root()).filePath(u"bk_00000001/brandkit.json"_qs)));
    EXPECT_EQ(storedKit(QDir(root()).filePath(u"imported"_qs)).name, u"Imported"_qs);
}

TEST_F(BrandKitLibraryTest, ListsLoadableKitsByFolderNameInCodeUnitOrder)
{
    // The kits are written out of order, so the expected order cannot come from creation. "b" and
    // "B" are separate folders only on a case-sensitive file system.
    const QDir kits(root());
    kitFolder(kits.filePath(u"b"_qs), u"uid_b"_qs, u"b"_qs);
    kitFolder(kits.filePath(u"a"_qs), u"uid_a"_qs, u"a"_qs);
    kitFolder(kits.filePath(u"B"_qs), u"uid_B"_qs, u"B"_qs);
    kitFolder(kits.filePath(u"_x"_qs), u"uid__x"_qs, u"_x"_qs);
    // Cut-off JSON, a kit without a uid, an empty folder and a loose file are each skipped; none
    // of them makes the listing fail.
    kitFolder(kits.filePath(u"broken"_qs), u"{\"uid\": "_qs);
    kitFolder(kits.filePath(u"no_uid"_qs), u"{\"name\": \"x\"}"_qs);
    ASSERT_TRUE(QDir().mkpath(kits.filePath(u"empty"_qs)));
    write(kits.filePath(u"loose.json"_qs), u"{\"uid\": \"loose\"}"_qs);
    // A link is not a kit folder, even to a kit.
    kitFolder(outside(u"elsewhere"_qs), u"uid_link"_qs, u"linked"_qs);
    ASSERT_TRUE(QFile::link(outside(u"elsewhere"_qs), kits.filePath(u"linked"_qs)));

    const Result<std::vector<BrandKitRepository::Entry>> listed = repository().list();
    ASSERT_TRUE(listed);
    // "B" (0x42) < "_" (0x5F) < "a" (0x61) < "b": neither case-blind nor by locale.
    EXPECT_EQ(uidsOf(*listed), (QStringList{u"uid_B"_qs, u"uid__x"_qs, u"uid_a"_qs, u"uid_b"_qs}));
    EXPECT_EQ(listed->front().folder, kits.filePath(u"B"_qs));
    EXPECT_EQ(listed->front().kit.name, u"B"_qs);
    // Looking up by uid follows the same rule as listing: the linked kit cannot be viewed either.
    EXPECT_FALSE(repository().view(u"uid_link"_qs));
}

TEST_F(BrandKitLibraryTest, AMissingLibraryIsEmptyAndKnowsNoKit)
{
    // A root that does not exist is a success with no entries, not an error.
    const Result<std::vector<BrandKitRepository::Entry>> listed = repository().list();
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
    EXPECT_FALSE(repository().view(u"bk_00000001"_qs));
    EXPECT_FALSE(repository().folderOf(u"bk_00000001"_qs));
    // An unknown uid is an ordinary outcome and not a failed Result, so outcomeOf can unwrap it.
    EXPECT_EQ(outcomeOf(repository().remove(u"bk_00000001"_qs)), Outcome::notFound);
    // None of the calls above may create the library folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(root()));
}

TEST_F(BrandKitLibraryTest, ARootThatIsAFileFailsToList)
{
    // A file stands where the library folder belongs. Unlike a missing root, this is reported as
    // an error, and no kit can be created there.
    write(root(), u"not a folder"_qs);
    const Result<std::vector<BrandKitRepository::Entry>> listed = repository().list();
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().kind, u"fs.read"_qs);
    EXPECT_FALSE(repository().create(u"Kit"_qs));
}

// ---- Saving

BrandKitSaveRequest fullRequest(const QString& uid)
{
    // Fills the request with plain values and with ones that saving tidies: padded and blank font
    // families, a repeated style name, a generated component and a shadow without a colour. It
    // builds the same request for the same uid, so tests call it again for their expected values.
    BrandKitSaveRequest request;
    request.uid = uid;
    request.name = u"Renamed"_qs;
    request.colors = {{u"primary"_qs, u"#FF112233"_qs, std::nullopt, u"brand"_qs},
                      {u"accent"_qs, std::nullopt, u"#FF445566"_qs, QString()}};
    request.fontFamily = u"  Inter  "_qs;
    request.fontFamilyMono = u"   "_qs;
    request.fontAssets = {{u"Inter"_qs, u"fonts/Inter.ttf"_qs}};
    // "h1" appears twice with different fields, which shows whether the later entry replaces the
    // earlier one or is merged into it.
    request.textStyles = {
        {u"h1"_qs, 48, 700, 56.0, -0.5, u" Playfair "_qs, u"#FF000000"_qs},
        {u"body"_qs, 16, 400, std::nullopt, std::nullopt, u"  "_qs, std::nullopt},
        {u"h1"_qs, 40.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    // The flag marks a component generated from a text style, which is not stored. "Card" is
    // authored and has to survive with its source.
    request.components = {
        {u"Text.h1"_qs, QString(), true},
        {u"Card"_qs, u"@Card\n  Container"_qs, false},
    };
    // A spacing value is either a number or a map of numbers per size class; "section" covers the
    // map.
    auto perClass = std::make_shared<ValueMap>();
    perClass->insert(u"expanded"_qs, 24);
    perClass->insert(u"compact"_qs, 12);
    request.spacing = {{u"sm"_qs, 8}, {u"section"_qs, Value(perClass)}};
    request.radii = {{u"card"_qs, 12.5}};
    request.shadows = {{u"soft"_qs, {8, u"#33000000"_qs, 0, 0, 2}},
                       {u"colourless"_qs, {1, QString(), 0, 0, 0}}};
    request.breakpoints = {{u"compact"_qs, 600}, {u"medium"_qs, 840}, {u"expanded"_qs, 1200}};
    request.responsive = {{u"compact"_qs, 0.875}, {u"medium"_qs, 1}, {u"expanded"_qs, 1}};
    request.logos = {{u"Mark"_qs, u"logos/mark.svg"_qs, u"#FFFFFFFF"_qs}};
    request.voice = BrandKitVoiceSpec{
        {u"salesy"_qs}, {u"cheap"_qs}, {u"clear"_qs}, {u"calm"_qs, u"exact"_qs}, u"Friendly"_qs};
    request.icons = {{u"Material Symbols"_qs, u"icons/ms.ttf"_qs, u"material-symbols"_qs, true}};
    return request;
}

TEST_F(BrandKitLibraryTest, ASavedKitReadsBackAsItWasSent)
{
    const BrandKitRepository kits = repository();
    const Result<QString> uid = kits.create(u"Acme"_qs);
    ASSERT_TRUE(uid);
    // Stop here if saving fails, since the comparisons below would then describe the freshly
    // created kit.
    ASSERT_EQ(outcomeOf(kits.save(fullRequest(*uid))), Outcome::done);

    const std::optional<BrandKitView> view = kits.view(*uid);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->name, u"Renamed"_qs);
    EXPECT_EQ(view->colors, fullRequest(*uid).colors);
    EXPECT_EQ(view->fontFamily, u"Inter"_qs);
    // Three blanks trim to nothing, and the field reads back as absent rather than as an empty
    // string.
    EXPECT_EQ(view->fontFamilyMono, std::nullopt);
    EXPECT_EQ(view->fontAssets, fullRequest(*uid).fontAssets);
    // A later "h1" replaces the first where it stood; blank families are dropped, others trimmed.
    const std::vector<BrandKitTextStyleSpec> styles = {
        {u"h1"_qs, 40.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {u"body"_qs, 16, 400, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    // The second "h1" has only a size, so the 700 weight and 56.0 line value of the first must be
    // gone: entries are replaced whole, not merged.
    EXPECT_EQ(view->textStyles, styles);
    // The text-style macros come from the styles again; only the authored component was stored.
    const std::vector<BrandKitComponentSpec> components = {
        {u"Text.h1"_qs, QString(), true},
        {u"Text.body"_qs, QString(), true},
        {u"Card"_qs, u"@Card\n  Container"_qs, false},
    };
    // "Text.body" was not in the request. It appears because a "body" style exists, and the
    // generated entries stand before the authored one.
    EXPECT_EQ(view->components, components);
    // The size is asserted before indexing, and the map before its pointer is followed, so a wrong
    // result ends the test instead of crashing it.
    ASSERT_EQ(view->spacing.size(), 2u);
    EXPECT_EQ(view->spacing[0], (std::pair<QString, Value>{u"sm"_qs, 8}));
    ASSERT_TRUE(view->spacing[1].second.isMap());
    EXPECT_EQ(view->spacing[1].second.toMap()->value(u"compact"_qs), Value(12));
    EXPECT_EQ(view->radii, (std::vector<std::pair<QString, Value>>{{u"card"_qs, 12.5}}));
    const std::vector<std::pair<QString, BrandKitShadowSpec>> shadows = {
        {u"soft"_qs, {8, u"#33000000"_qs, 0, 0, 2}}};
    // Only "soft" comes back; the shadow with the empty colour was dropped.
    EXPECT_EQ(view->shadows, shadows);
    EXPECT_EQ(view->breakpoints, fullRequest(*uid).breakpoints);
    EXPECT_EQ(view->responsive, fullRequest(*uid).responsive);
    EXPECT_EQ(view->logos, fullRequest(*uid).logos);
    EXPECT_EQ(view->voice, *fullRequest(*uid).voice);
    EXPECT_EQ(view->iconSets, fullRequest(*uid).icons);

    // Whole numbers stay integers in the file.
    const QString text = fileText(brandKitFilePath(*kits.folderOf(*uid)));
    // The comma matters: "600.0" would contain "600" but not "600,".
    EXPECT_TRUE(text.contains(u"\"compact\": 600,"_qs)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"600.0"_qs)) << text.toStdString();
}

TEST_F(BrandKitLibraryTest, SavingKeepsTheUidTheSchemaAndTheTypographyScale)
{
    // The folder is not named after the uid, so saving has to find the kit by the uid in its file
    // and write back to the same place.
    const QString folder = QDir(root()).filePath(u"hand_made"_qs);
    kitFolder(folder, uR"({"schemaVersion": 3, "uid": "bk_hand", "name": "Old",
        "typography": {"fontFamily": "Old Sans", "scale": {"base": 16, "ratio": 1.25},
                       "styles": {"old": {"fontSize": 10}}},
        "voice": {"tone": "Stern"}})"_qs);
    // Apart from the uid and the name, the request stays at its defaults. What the file holds
    // beyond that is either kept or cleared, and the checks below fix which.
    BrandKitSaveRequest request;
    request.uid = u"bk_hand"_qs;
    request.name = u"New"_qs;
    ASSERT_EQ(outcomeOf(repository().save(request)), Outcome::done);

    const BrandKit kit = storedKit(folder);
    EXPECT_EQ(kit.uid, u"bk_hand"_qs);
    EXPECT_EQ(kit.schemaVersion, 3);
    EXPECT_EQ(kit.name, u"New"_qs);
    ASSERT_TRUE(kit.typography);
    // The scale survives although the request does not set it, so the stored typography is updated
    // and not rebuilt from nothing.
    EXPECT_EQ(kit.typography->scale.value(u"base"_qs), Value(16));
    EXPECT_EQ(kit.typography->scale.value(u"ratio"_qs), Value(1.25));
    // The font family and the styles follow the request instead: left out there, "Old Sans" and
    // "old" are removed.
    EXPECT_FALSE(kit.typography->fontFamily);
    EXPECT_TRUE(kit.typography->styles.empty());
    // Without a voice in the request the stored one stays.
    ASSERT_TRUE(kit.voice);
    EXPECT_EQ(kit.voice->tone, u"Stern"_qs);
}

TEST_F(BrandKitLibraryTest, SavingAnUnknownKitChangesNothing)
{
    const BrandKitRepository kits = repository();
    const Result<QString> uid = kits.create(u"Acme"_qs);
    ASSERT_TRUE(uid);
    const QString file = brandKitFilePath(*kits.folderOf(*uid));
    // The library holds a real kit, so a save that fell back to some other kit would show up as a
    // changed file.
    const QString before = fileText(file);

    EXPECT_EQ(outcomeOf(kits.save(fullRequest(u"bk_99999999"_qs))), Outcome::notFound);
    EXPECT_EQ(fileText(file), before);
}

TEST_F(BrandKitLibraryTest, AFailedWriteReachesTheCallerAndLeavesTheFile)
{
    const BrandKitRepository kits = repository();
    const Result<QString> uid = kits.create(u"Acme"_qs);
    ASSERT_TRUE(uid);
    const QString file = brandKitFilePath(*kits.folderOf(*uid));
    const QString before = fileText(file);

    // JSON has no NaN: the kit cannot be written.
    BrandKitSaveRequest request = fullRequest(*uid);
    request.textStyles = {{u"h1"_qs, std::nan(""), std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt}};
    // outcomeOf is not used here, because it would turn the expected error into a test failure.
    const Result<Outcome> saved = kits.save(request);
    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().message.isEmpty());
    // The old text must still be there in full, so the failure may not leave a truncated or
    // half-written file.
    EXPECT_EQ(fileText(file), before);
}

// ---- Removing

TEST_F(BrandKitLibraryTest, RemoveDeletesTheKitFolderButNotWhatLinksInsidePointAt)
{
    const BrandKitRepository kits = repository();
    const Result<QString> doomed = kits.create(u"Doomed"_qs);
    const Result<QString> kept = kits.create(u"Kept"_qs);
    ASSERT_TRUE(doomed && kept);
    // Taken before the removal, since folderOf can no longer answer for this uid afterwards.
    const QString folder = *kits.folderOf(*doomed);
    write(outside(u"shared/keep.txt"_qs), u"mine"_qs);
    // The link inside the kit leads to a folder outside the library. A recursive delete that
    // followed it would take "keep.txt" along.
    ASSERT_TRUE(QFile::link(outside(u"shared"_qs), folder + u"/shared"_qs));

    EXPECT_EQ(outcomeOf(kits.remove(*doomed)), Outcome::done);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(fileText(outside(u"shared/keep.txt"_qs)), u"mine"_qs);
    // The neighbouring kit is untouched, and the removed one is gone from the listing.
    EXPECT_EQ(uidsOf(*kits.list()), QStringList{*kept});
    // Removing twice is harmless: the second call finds nothing and says so.
    EXPECT_EQ(outcomeOf(kits.remove(*doomed)), Outcome::notFound);
}

TEST_F(BrandKitLibraryTest, UidsThatAreNoPlainNameReachNoFolder)
{
    // Kits beside the library, and one inside whose file stores a path as its uid.
    kitFolder(outside(u"x"_qs), u"../x"_qs, u"Beside"_qs);
    // These files really store the uids asked for below, and "../x" and "a/b" also lead to real
    // folders when joined to the root. The uids must therefore be refused for their form, not for
    // want of a match.
    kitFolder(QDir(root()).filePath(u"a"_qs), u"a/b"_qs, u"Pathlike"_qs);
    kitFolder(QDir(root()).filePath(u"a/b"_qs), u"a/b"_qs, u"Nested"_qs);
    const BrandKitRepository kits = repository();
    // Covers relative and absolute paths, the dot names, an empty uid, both kinds of slash and a
    // trailing slash.
    for (const QString& uid : {u"../x"_qs, u"a/b"_qs, u".."_qs, u"."_qs, QString(), u"/"_qs,
                               outside(u"x"_qs), u"a\\b"_qs, u"a/"_qs}) {
        // Adds the uid to a failure message, as the checks are the same in each round.
        SCOPED_TRACE(uid.toStdString());
        EXPECT_EQ(outcomeOf(kits.remove(uid)), Outcome::notFound);
        BrandKitSaveRequest request;
        request.uid = uid;
        EXPECT_EQ(outcomeOf(kits.save(request)), Outcome::notFound);
        EXPECT_FALSE(kits.view(uid));
        EXPECT_FALSE(kits.folderOf(uid));
    }
    // The refusals above could hide damage, so the three kits are read from disk again.
    EXPECT_EQ(storedKit(outside(u"x"_qs)).name, u"Beside"_qs);
    EXPECT_EQ(storedKit(QDir(root()).filePath(u"a"_qs)).name, u"Pathlike"_qs);
    EXPECT_EQ(storedKit(QDir(root()).filePath(u"a/b"_qs)).name, u"Nested"_qs);
}

// ---- Usage

TEST_F(BrandKitLibraryTest, UsageNamesTheProjectsWhoseManifestRefersToTheKit)
{
    // Writes the manifest of a project folder placed beside the library.
    const auto project = [this](const QString& name, const QString& manifest) {
        write(outside(name) + u"/project.json"_qs, manifest);
    };
    project(u"shop"_qs, uR"({"brandKit": {"uid": "bk_1"}})"_qs);
    project(u"blog"_qs, uR"({"brandKit": {"uid": "bk_1", "revision": 3}})"_qs);
    project(u"other"_qs, uR"({"brandKit": {"uid": "bk_2"}})"_qs);
    project(u"plain"_qs, u"{}"_qs);
    project(u"broken"_qs, uR"({"brandKit": )"_qs);
    ASSERT_TRUE(QDir().mkpath(outside(u"bare"_qs)));
    // The answer follows the order of these paths. "blog" is given with trailing slashes and must
    // still be named by its last part; the broken manifest, the bare folder and the missing one
    // are passed over.
    const QStringList paths = {outside(u"shop"_qs),   outside(u"blog"_qs) + u"//"_qs,
                               outside(u"other"_qs),  outside(u"plain"_qs),
                               outside(u"broken"_qs), outside(u"bare"_qs),
                               outside(u"missing"_qs)};
    EXPECT_EQ(repository().usage(u"bk_1"_qs, paths), (QStringList{u"shop"_qs, u"blog"_qs}));
    // A kit that no project refers to gives an empty list, even with unreadable projects among the
    // paths.
    EXPECT_TRUE(repository().usage(u"bk_3"_qs, paths).isEmpty());
}

// ---- Context lines

Value snapshotOf(const QString& json)
{
    // Bad JSON in a test literal fails the test here and goes on with a default Value.
    Result<Value> value = decodeJson(json);
    EXPECT_TRUE(value);
    return value ? *value : Value();
}

TEST(BrandKitContextLinesTest, DescribesTheKitLineByLine)
{
    // "accent" has an empty dark colour and "body" an empty font family, to show how partly filled
    // entries are worded.
    const WorkspaceContext context = brandKitContextLines(snapshotOf(uR"({
        "uid": "bk_1", "name": "Acme",
        "colors": [{"token": "primary", "light": "#FF0000", "dark": "#880000"},
                   {"token": "accent", "light": "#00FF00", "dark": ""}],
        "fontFamily": "Inter",
        "textStyles": [{"name": "h1", "fontFamily": "Playfair", "size": "48", "weight": "700"},
                       {"name": "body", "fontFamily": "", "size": "16", "weight": "400"}]})"_qs));
    EXPECT_EQ(context.kind, u"brandkit"_qs);
    EXPECT_EQ(context.title, u"Brand Kit: Acme"_qs);
    // Colours show their light value only. A style reads name, family, size/weight; without a
    // family the gap closes, as in "body 16/400".
    EXPECT_EQ(context.lines, (QStringList{
                                 u"Colors (2): primary #FF0000, accent #00FF00"_qs,
                                 u"Default font: Inter"_qs,
                                 u"Text styles (2): h1 Playfair 48/700, body 16/400"_qs,
                             }));
}

TEST(BrandKitContextLinesTest, LeavesOutWhatIsEmptyAndNamesAnUnnamedKitUntitled)
{
    // A part without content gets no line at all. An empty weight does keep its slash, hence
    // "caption 12/", and a snapshot that is not a map is treated like an empty one.
    const struct {
        const char* name;
        QString snapshot;
        QString title;
        QStringList lines;
    } cases[] = {
        {"nothing", u"{}"_qs, u"Brand Kit: Untitled"_qs, {}},
        {"empty parts",
         uR"({"name": "", "colors": [], "fontFamily": "", "textStyles": []})"_qs,
         u"Brand Kit: Untitled"_qs,
         {}},
        {"only a font",
         uR"({"name": "Kit", "fontFamily": "Inter"})"_qs,
         u"Brand Kit: Kit"_qs,
         {u"Default font: Inter"_qs}},
        {"only styles",
         uR"({"textStyles": [{"name": "caption", "size": "12", "weight": ""}]})"_qs,
         u"Brand Kit: Untitled"_qs,
         {u"Text styles (1): caption 12/"_qs}},
        {"not a map", u"[1, 2]"_qs, u"Brand Kit: Untitled"_qs, {}},
    };
    for (const auto& testCase : cases) {
        // Names the failing row, since the rows share the same checks.
        SCOPED_TRACE(testCase.name);
        const WorkspaceContext context = brandKitContextLines(snapshotOf(testCase.snapshot));
        EXPECT_EQ(context.kind, u"brandkit"_qs);
        EXPECT_EQ(context.title, testCase.title);
        EXPECT_EQ(context.lines, testCase.lines);
    }
}

// ---- The studio's view of a kit

BrandKit kitOf(const QString& json)
{
    // Anything but a JSON map fails the test and is replaced by an empty map, so that no missing
    // map pointer is followed.
    Result<Value> value = decodeJson(json);
    EXPECT_TRUE(value && value->isMap());
    Result<BrandKit> kit =
        BrandKit::fromJson(value && value->isMap() ? *value->toMap() : ValueMap());
    EXPECT_TRUE(kit);
    return kit ? *kit : BrandKit{};
}

TEST(BrandKitViewTest, GeneratedTextComponentsComeFirstUnderTheMacroFilesNames)
{
    // "Body Large" and "Body-Large" both reduce to "BodyLarge"; the first in the file gets the
    // name.
    const BrandKit kit = kitOf(uR"({"uid": "bk_1",
        "typography": {"styles": {"Body Large": {"fontSize": 18}, "!!!": {"fontSize": 9},
                                  "Body-Large": {"fontSize": 20}, "h1": {"fontSize": 40}}},
        "components": [{"name": "Card", "source": "@Card\n  Container"}]})"_qs);
    const BrandKitView view = brandKitViewOf(kit, u"bk_1"_qs);
    // "!!!" leaves no identifier and "Body-Large" one already taken: neither gets a macro.
    const std::vector<BrandKitComponentSpec> components = {
        {u"Text.BodyLarge"_qs, QString(), true},
        {u"Text.h1"_qs, QString(), true},
        {u"Card"_qs, u"@Card\n  Container"_qs, false},
    };
    EXPECT_EQ(view.components, components);
    // The styles themselves are all there, in the kit's order.
    ASSERT_EQ(view.textStyles.size(), 4u);
    // Index 2 is the third style as written, so styles without a macro still keep their place.
    EXPECT_EQ(view.textStyles[2].name, u"Body-Large"_qs);
    EXPECT_EQ(view.textStyles[2].size, 20);
}

TEST(BrandKitViewTest, FallsBackToTheUidAndTheOlderToneLines)
{
    // The kit has no name, and its voice has keywords but no tone. Only the missing tone is filled
    // in, from the "voiceTone" lines joined with a line break; the keywords still come from
    // "voice".
    const BrandKit kit = kitOf(uR"({"uid": "bk_1", "voiceTone": ["Warm", "Direct"],
        "voice": {"keywords": ["calm"]}})"_qs);
    const BrandKitView view = brandKitViewOf(kit, u"bk_1"_qs);
    EXPECT_EQ(view.name, u"bk_1"_qs);
    EXPECT_EQ(view.voice.tone, u"Warm\nDirect"_qs);
    EXPECT_EQ(view.voice.keywords, QStringList{u"calm"_qs});
    EXPECT_FALSE(view.fontFamily);
    EXPECT_TRUE(view.fontAssets.empty());

    // With both spellings present, the tone inside "voice" wins and "Old" is ignored.
    const BrandKit toned = kitOf(uR"({"uid": "bk_2", "name": "Toned", "voiceTone": ["Old"],
        "voice": {"tone": "New"}})"_qs);
    EXPECT_EQ(brandKitViewOf(toned, u"bk_2"_qs).voice.tone, u"New"_qs);
    EXPECT_EQ(brandKitViewOf(toned, u"bk_2"_qs).name, u"Toned"_qs);
}

} // namespace
} // namespace quorl
