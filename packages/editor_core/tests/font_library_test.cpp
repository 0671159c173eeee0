// The font and icon libraries over the fonts this machine has installed: their catalogues, the
// facts read from font files (and the files that are no fonts), importing a font, copying fonts
// and icon sets into a kit's folder, and the glyph names of an icon set.

#include "editor_core/font_library.h"
#include "editor_core/icon_font_library.h"

#include "fs/files.h"

#include "toolkit/text/font_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quorl {
namespace {

// A file that can't be read gives an empty array, the same as an empty file. A test that goes on
// to alter the bytes should check for that first, as the one about unusable fonts does.
QByteArray bytesOf(const QString& path)
{
    const Result<QByteArray> bytes = readFileBytes(path);
    return bytes ? *bytes : QByteArray();
}

// The installed file of the toolkit's bundled fonts with that name.
QString installedFont(const QString& fileName)
{
    // The result is an empty string when the font is not installed, so a test can check the path
    // and point to the install script.
    return shippedFontFile(tk::FontRegistry::bundledFontFiles(), fileName).value_or(QString());
}

// Keeps the order of the entries, so one comparison checks both which fonts are listed and where.
QStringList slugsOf(const std::vector<AiFontEntry>& entries)
{
    QStringList slugs;
    for (const AiFontEntry& entry : entries)
        slugs << entry.slug;
    return slugs;
}

// Gives each test a temporary folder with a kit in it and a library folder that does not exist
// yet. Services are built on demand over those folders, and display registrations are recorded
// here instead of reaching the toolkit.
class FontLibraryTest : public ::testing::Test {
protected:
    FontLibraryTest()
    {
        // The kit folder must exist because vendoring refuses one that doesn't. The library folder
        // is left uncreated on purpose: tests check that a refused import does not bring it into
        // being.
        kit = QDir(root.path()).filePath(u"kit"_qs);
        QDir().mkpath(kit);
    }

    // Each call builds a new service, so two calls share only what is on disk, much like two runs
    // of the app. A test that needs one service across several steps keeps it in a variable. The
    // callback captures the fixture, so a service must not outlive the test.
    FontLibraryService library(QStringList shipped = tk::FontRegistry::bundledFontFiles())
    {
        return FontLibraryService(
            {.shippedFiles = std::move(shipped),
             .libraryFolder = libraryFolder,
             .registerForDisplay = [this](const QString& path, const QString& family) {
                 // The attempt is recorded before the result is returned, so a registration set to
                 // fail still shows up in the list.
                 registered.emplace_back(path, family);
                 return registrationWorks;
             }});
    }

    // A copy of an installed font (or any bytes) under a name of the test's choosing.
    QString fileNamed(const QString& name, const QByteArray& bytes)
    {
        // Nothing creates the picked folder beforehand; the helper counts on writeFileAtomically
        // to make missing parent folders.
        const QString path = QDir(root.path()).filePath(u"picked/"_qs + name);
        EXPECT_TRUE(writeFileAtomically(path, bytes));
        return path;
    }

    // Must stay above libraryFolder, whose initializer calls root.path(): members are initialized
    // in the order they are declared.
    QTemporaryDir root;
    QString libraryFolder = QDir(root.path()).filePath(u"home/.quorl/fonts"_qs);
    QString kit;
    std::vector<std::pair<QString, QString>> registered;
    // What the registration callback returns; set it to false to play a toolkit that rejects the
    // font.
    bool registrationWorks = true;
};

TEST_F(FontLibraryTest, TheCatalogueListsTheShippedFontsInTheLibrarysOrder)
{
    const std::vector<AiFontEntry> entries = library().catalog();
    ASSERT_EQ(slugsOf(entries), (QStringList{u"inter"_qs, u"dejavu-sans"_qs, u"dejavu-serif"_qs,
                                             u"dejavu-sans-mono"_qs}))
        << "DejaVu Serif is found beside the bundled DejaVu files";
    const AiFontEntry& inter = entries[0];
    EXPECT_EQ(inter.family, u"Inter");
    EXPECT_EQ(inter.sub, u"sans-serif");
    EXPECT_TRUE(inter.subsets.contains(u"latin"_qs) && inter.subsets.contains(u"cyrillic"_qs))
        << inter.subsets.join(u',').toStdString();
    EXPECT_FALSE(inter.variable);
    // The two flags are independent: cached says the font's file is present, local says the user
    // imported it. A shipped font is therefore cached but not local.
    EXPECT_TRUE(inter.cached);
    EXPECT_FALSE(inter.local);
    EXPECT_EQ(entries[2].sub, u"serif");
    EXPECT_EQ(entries[3].family, u"DejaVu Sans Mono");
    EXPECT_EQ(entries[3].sub, u"monospace");

    // A shipped font whose file is not installed is not offered.
    const QString onlySans =
        fileNamed(u"DejaVuSans.ttf"_qs, bytesOf(installedFont(u"DejaVuSans.ttf"_qs)));
    // The copy stands alone in the picked folder. With the installed path instead, DejaVu Serif
    // could be found beside it and the list would have a second slug.
    EXPECT_EQ(slugsOf(library({onlySans}).catalog()), QStringList{u"dejavu-sans"_qs});
    EXPECT_TRUE(library({}).catalog().empty());
}

// Reads each font's bytes directly, with no service or catalogue involved, so the family, subsets
// and category can only come from the file itself.
TEST_F(FontLibraryTest, FactsAreReadFromTheFontsOwnTables)
{
    struct Case {
        const char* file;
        QString family;
        QStringList subsets;
        // Filled in here only for the monospaced font. Inter's is empty although the catalogue
        // shows it as sans-serif, so that label does not come from this field.
        QString category;
    };
    const Case cases[] = {
        {"Inter-Regular.otf", u"Inter"_qs, {u"latin"_qs, u"cyrillic"_qs, u"greek"_qs}, {}},
        {"DejaVuSans.ttf", u"DejaVu Sans"_qs, {u"latin"_qs, u"cyrillic"_qs, u"greek"_qs}, {}},
        {"DejaVuSansMono.ttf",
         u"DejaVu Sans Mono"_qs,
         {u"latin"_qs, u"cyrillic"_qs, u"greek"_qs},
         u"monospace"_qs},
        // Icon fonts map no letters.
        {"MaterialIcons-Regular.ttf", u"Material Icons"_qs, {}, {}},
        {"lucide.ttf", u"lucide"_qs, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = installedFont(QString::fromLatin1(c.file));
        // Stops at the first font that is not installed, as reading an empty path would fail with
        // a less helpful message.
        ASSERT_FALSE(path.isEmpty()) << "run scripts/install-deps.sh";
        const Result<FontFileFacts> facts = readFontFileFacts(bytesOf(path));
        ASSERT_TRUE(facts) << facts.error().message.toStdString();
        EXPECT_EQ(facts->family, c.family);
        EXPECT_EQ(facts->subsets, c.subsets);
        EXPECT_EQ(facts->category, c.category);
        EXPECT_FALSE(facts->variable);
    }
}

// Each case breaks the bytes at a different depth, from no data at all to a single wrong byte
// inside one table, and all must end in the same error kind.
TEST_F(FontLibraryTest, BytesThatAreNoUsableFontAreRefused)
{
    const QByteArray inter = bytesOf(installedFont(u"Inter-Regular.otf"_qs));
    ASSERT_FALSE(inter.isEmpty());
    QByteArray collection = inter;
    // The first four bytes of a font file name its format, and "ttcf" marks a collection of
    // several fonts. The rest of the file stays intact, so the refusal rests on this tag alone.
    collection.replace(0, 4, "ttcf");
    QByteArray badMagic = inter;
    // The head table's magic number lies 12 bytes into it; spoil the whole table's start.
    const qsizetype head = inter.indexOf("head");
    // The table directory comes before the tables, so the first "head" found is taken as its
    // directory entry. Position 0 would be the file's format tag and -1 means not found; both
    // would spoil the arithmetic below.
    ASSERT_GT(head, 0);
    // A directory entry is a 4-byte tag, a 4-byte checksum, a 4-byte offset and a 4-byte length,
    // so the offset starts 8 bytes after the tag. It is big-endian: bytes 00 01 2C 40 give
    // 0x00012C40, which is 76864. The uchar casts keep bytes above 127 from turning negative
    // before the shift.
    const quint32 headOffset = quint32(uchar(inter[head + 8])) << 24 |
                               quint32(uchar(inter[head + 9])) << 16 |
                               quint32(uchar(inter[head + 10])) << 8 | uchar(inter[head + 11]);
    // Clearing one byte is enough, because the magic number 0x5F0F3CF5 has no zero byte, so the
    // value is sure to change.
    badMagic[qsizetype(headOffset) + 12] = 0;
    // In the cut case, 400 bytes hold the 12-byte header and up to 24 directory entries of 16
    // bytes. The directory can still be read, but offsets in it point past the end of the data.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("family: Inter\nweight: 400\n")},
        {"cut after the table directory", inter.left(400)},
        {"a collection", collection},
        {"a damaged head table", badMagic},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const Result<FontFileFacts> facts = readFontFileFacts(bytes);
        ASSERT_FALSE(facts);
        EXPECT_EQ(facts.error().kind, u"font_library.not_font");
    }
}

// Follows one imported font through its life: copied into the library, given a slug, read back by
// another service, and finally missing from disk.
TEST_F(FontLibraryTest, AnImportedFontIsKeptInTheLibraryAndListedAfterTheShippedOnes)
{
    const QByteArray mono = bytesOf(installedFont(u"DejaVuSansMono.ttf"_qs));
    const QString picked = fileNamed(u"Brand Type Mono.TTF"_qs, mono);
    FontLibraryService fonts = library();
    const Result<AiFontEntry> entry = fonts.importFont(picked);
    ASSERT_TRUE(entry) << entry.error().message.toStdString();
    // The slug comes from the picked file's name, lower-cased and with hyphens for spaces, while
    // family, category and subsets come from the font's tables. "Brand Type Mono.TTF" thus becomes
    // brand-type-mono with the family DejaVu Sans Mono.
    EXPECT_EQ(*entry, (AiFontEntry{.slug = u"brand-type-mono"_qs,
                                   .family = u"DejaVu Sans Mono"_qs,
                                   .sub = u"monospace"_qs,
                                   .subsets = {u"latin"_qs, u"cyrillic"_qs, u"greek"_qs},
                                   .variable = false,
                                   .cached = true,
                                   .local = true}))
        << "the family is the font's own, the one it draws under";
    const QString copy = QDir(libraryFolder).filePath(u"brand-type-mono.ttf"_qs);
    EXPECT_EQ(bytesOf(copy), mono);
    // The stored file is named after the slug with a lower-case extension, so its path does not
    // depend on how the picked file was spelled.
    EXPECT_EQ(fonts.fileOf(u"brand-type-mono"_qs), copy);

    // The same name again, and a name a shipped font has, get slugs of their own.
    const Result<AiFontEntry> again = fonts.importFont(picked);
    const Result<AiFontEntry> inter = fonts.importFont(
        fileNamed(u"Inter.otf"_qs, bytesOf(installedFont(u"Inter-Regular.otf"_qs))));
    ASSERT_TRUE(again && inter);
    // A taken slug gets a number, starting at 2. The second import meets the first one's slug, and
    // Inter.otf meets that of the shipped font.
    EXPECT_EQ(again->slug, u"brand-type-mono-2");
    EXPECT_EQ(inter->slug, u"inter-2");

    // Another service over the same folder (the next start of the app) reads the index.
    const std::vector<AiFontEntry> listed = library().catalog();
    // Skips the four shipped fonts, leaving the imported ones in the order they were imported.
    EXPECT_EQ(slugsOf(listed).mid(4),
              (QStringList{u"brand-type-mono"_qs, u"brand-type-mono-2"_qs, u"inter-2"_qs}));
    EXPECT_EQ(listed.back().family, u"Inter");

    // A copy removed behind the library's back: still listed, no longer present.
    ASSERT_TRUE(QFile::remove(copy));
    // Presence is looked up on disk and not stored in the index, so the entry survives the loss of
    // its file with cached turned off.
    EXPECT_FALSE(library().entry(u"brand-type-mono"_qs)->cached);
    const Result<KitLibraryFile> vendored = library().vendorInto(kit, u"brand-type-mono"_qs);
    ASSERT_FALSE(vendored);
    // Vendoring needs the bytes themselves, so a listed font without its file fails with a kind of
    // its own, apart from the one for an unknown slug.
    EXPECT_EQ(vendored.error().kind, u"font_library.missing_file");
}

TEST_F(FontLibraryTest, AFileThatIsNoFontIsNotImported)
{
    FontLibraryService fonts = library();
    // The name ends in .ttf, so the refusal must come from the contents.
    const Result<AiFontEntry> text = fonts.importFont(fileNamed(u"notes.ttf"_qs, "not a font"));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind, u"font_library.not_font");
    EXPECT_EQ(text.error().message, u"The file is not a TrueType or OpenType font: notes.ttf");
    EXPECT_EQ(fonts.catalog().size(), 4u);
    EXPECT_FALSE(QFileInfo::exists(libraryFolder)) << "nothing was written";

    const Result<AiFontEntry> missing =
        fonts.importFont(QDir(root.path()).filePath(u"gone.ttf"_qs));
    ASSERT_FALSE(missing);
    // A file that can't be read keeps the file layer's error kind and is not reported as a bad
    // font.
    EXPECT_EQ(missing.error().kind, u"fs.read");

    // A picked file comes as bytes; past the budget it is refused before it is read as a font.
    const QByteArray huge(int(FontLibraryService::kMaxImportBytes + 1), '\0');
    // One byte over the limit is the smallest size refused. The zeros are no font either, so the
    // kind too_large tells which check came first.
    const Result<AiFontEntry> large = fonts.importFontBytes(huge, u"Huge.ttf"_qs);
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error().kind, u"font_library.too_large");
    EXPECT_FALSE(QFileInfo::exists(libraryFolder)) << "nothing was written";
}

TEST_F(FontLibraryTest, ADamagedIndexKeepsItsSoundRows)
{
    // The contents are no font, yet the row is listed below: the catalogue takes the facts from
    // the index and does not parse the file again.
    ASSERT_TRUE(writeFileAtomically(QDir(libraryFolder).filePath(u"ok.ttf"_qs), "x"));
    ASSERT_TRUE(writeFileAtomically(QDir(libraryFolder).filePath(u"index.json"_qs),
                                    R"({"fonts": [
            {"slug": "ok", "family": "Ok Sans", "file": "ok.ttf", "subsets": ["latin"]},
            {"slug": "ok", "family": "Twice", "file": "ok.ttf"},
            {"slug": "escape", "family": "Out", "file": "../../secret.ttf"},
            {"slug": "inter", "family": "Not Inter", "file": "ok.ttf"},
            {"family": "No Slug", "file": "ok.ttf"},
            "text"
        ]})"));
    // Of the six rows only the first survives. The others repeat its slug, point outside the
    // library folder, use a shipped font's slug, have no slug, or are not an object. Each is
    // dropped alone, without losing its neighbours.
    const std::vector<AiFontEntry> entries = library().catalog();
    ASSERT_EQ(slugsOf(entries).mid(4), QStringList{u"ok"_qs});
    EXPECT_EQ(entries.back().family, u"Ok Sans");
    EXPECT_EQ(entries[0].family, u"Inter") << "an imported row never replaces a shipped font";

    ASSERT_TRUE(writeFileAtomically(QDir(libraryFolder).filePath(u"index.json"_qs), "{"));
    // An index that is not valid JSON counts as empty, so the shipped fonts are still offered.
    EXPECT_EQ(library().catalog().size(), 4u);
}

TEST_F(FontLibraryTest, VendoringCopiesTheFontIntoTheKitAndRegistersItForDisplay)
{
    const Result<KitLibraryFile> inter = library().vendorInto(kit, u"inter"_qs);
    ASSERT_TRUE(inter) << inter.error().message.toStdString();
    // The path is relative to the kit folder, so it can be joined to the kit wherever that lies.
    EXPECT_EQ(*inter,
              (KitLibraryFile{.family = u"Inter"_qs, .relPath = u"fonts/Inter-Regular.otf"_qs}));
    const QString installed = installedFont(u"Inter-Regular.otf"_qs);
    EXPECT_EQ(bytesOf(QDir(kit).filePath(inter->relPath)), bytesOf(installed));
    ASSERT_EQ(registered.size(), 1u);
    // The installed file is what gets registered for display, not the new copy in the kit.
    EXPECT_EQ(registered[0], std::pair(installed, u"Inter"_qs));

    // A registration that fails does not undo the copy.
    registrationWorks = false;
    // Display registration is a side effect: its failure is not reported and the copied font
    // remains.
    EXPECT_TRUE(library().vendorInto(kit, u"dejavu-serif"_qs));
    EXPECT_TRUE(QFileInfo::exists(QDir(kit).filePath(u"fonts/DejaVuSerif.ttf"_qs)));

    struct Failure {
        const char* name;
        QString kitFolder;
        QString slug;
        QString kind;
    };
    // Both are refused with their own kind. A missing kit folder is an error and is not created on
    // the way.
    const Failure failures[] = {
        {"unknown slug", kit, u"comic-sans"_qs, u"font_library.unknown"_qs},
        {"no kit folder", QDir(root.path()).filePath(u"no-kit"_qs), u"inter"_qs,
         u"font_library.no_kit"_qs},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        const Result<KitLibraryFile> result = library().vendorInto(f.kitFolder, f.slug);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, f.kind);
    }
}

// The kit's fonts folder is a symbolic link to a directory elsewhere, so a path that looks right
// would write outside the kit. The copy must fail with fs.outside and leave the link's target
// empty.
TEST_F(FontLibraryTest, AVendoredFontStaysInsideTheKitFolder)
{
    QTemporaryDir outside;
    const QString otherKit = QDir(root.path()).filePath(u"linked-kit"_qs);
    QDir().mkpath(otherKit);
    ASSERT_TRUE(QFile::link(outside.path(), QDir(otherKit).filePath(u"fonts"_qs)));
    const Result<KitLibraryFile> result = library().vendorInto(otherKit, u"inter"_qs);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, u"fs.outside");
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

// Unlike vendoring, a preview is nothing but the registration, so a failed one makes the whole
// call fail.
TEST_F(FontLibraryTest, PreviewsNeedAKnownFontAndARegistrationThatWorks)
{
    EXPECT_TRUE(library().ensurePreview(u"dejavu-sans"_qs, u"Preview Sans"_qs));
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].second, u"Preview Sans") << "under the family the caller asked for";
    EXPECT_FALSE(library().ensurePreview(u"unknown"_qs, u"X"_qs));
    registrationWorks = false;
    EXPECT_FALSE(library().ensurePreview(u"dejavu-sans"_qs, u"Preview Sans"_qs));
    // With no callback set there is nothing to register with, and the call answers false instead
    // of invoking an empty function.
    const FontLibraryService unregistered({.shippedFiles = tk::FontRegistry::bundledFontFiles(),
                                           .libraryFolder = libraryFolder,
                                           .registerForDisplay = {}});
    EXPECT_FALSE(unregistered.ensurePreview(u"dejavu-sans"_qs, u"Preview Sans"_qs));
}

// Adds the two hooks that icon sets need, one registering the icon font and one reading its glyph
// names, both answered from the fields below. It shares the folders and the registration list of
// the base fixture, but its display registration always succeeds whatever registrationWorks says.
class IconFontLibraryTest : public FontLibraryTest {
protected:
    IconFontLibraryService icons()
    {
        return IconFontLibraryService(
            {.shippedFiles = tk::FontRegistry::bundledFontFiles(),
             .registerForDisplay =
                 [this](const QString& path, const QString& family) {
                     registered.emplace_back(path, family);
                     return true;
                 },
             .registerIconFont =
                 [this](const QString& name, const QString& family, bool styled) {
                     // Joins the three arguments into one line so that a test can compare a whole
                     // registration at once.
                     iconFonts << name + u'|' + family + u'|' + (styled ? u"styled" : u"plain");
                 },
             .readGlyphNames =
                 [this](QByteArrayView bytes) {
                     // A view does not own its bytes, so they are copied here to be compared after
                     // the call has returned.
                     readBytes = bytes.toByteArray();
                     return glyphNames;
                 }});
    }

    QStringList iconFonts;
    QByteArray readBytes;
    // What the fake reader hands out, in this order and with repeats, so tests can see what the
    // service does to the list.
    QStringList glyphNames;
};

TEST_F(IconFontLibraryTest, TheCatalogueListsTheShippedIconFonts)
{
    const std::vector<AiIconFontEntry> entries = icons().catalog();
    // Lucide ships too, for the studio's own icons, but names none of its glyphs.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (AiIconFontEntry{.slug = u"material-icons"_qs,
                                           .family = u"Material Icons"_qs,
                                           .styled = false,
                                           .cached = true,
                                           .local = false}));
    // Looking up a slug follows the catalogue, so lucide is not found even though its file is
    // among the bundled ones.
    EXPECT_FALSE(icons().entry(u"lucide"_qs));
}

TEST_F(IconFontLibraryTest, GlyphNamesOfTheMaterialIconsFontComeSortedWithItRegistered)
{
    // The reader is the icon font package's in the app; here it answers in the font's order.
    for (int i = 20; i > 0; --i)
        glyphNames << u"icon_"_qs + QString::number(i).rightJustified(2, u'0');
    // Added out of order and with home twice, to show both sorting and the removal of repeats. The
    // icon names are padded to two digits because the sort is by text: unpadded, icon_10 would
    // come before icon_2.
    glyphNames << u"home"_qs << u"arrow_back"_qs << u"home"_qs;
    const std::optional<QStringList> names =
        icons().glyphNames(u"material-icons"_qs, u"Kit Icons"_qs);
    ASSERT_TRUE(names);
    const QString file = installedFont(u"MaterialIcons-Regular.ttf"_qs);
    EXPECT_EQ(readBytes, bytesOf(file)) << "the names are read from the set's own font";
    // The reader gave 20 numbered names and three others, 23 in all; dropping the second home
    // leaves 22.
    EXPECT_EQ(names->size(), 22);
    EXPECT_EQ(names->mid(0, 3), (QStringList{u"arrow_back"_qs, u"home"_qs, u"icon_01"_qs}));
    EXPECT_EQ(names->last(), u"icon_20");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0], std::pair(file, u"Kit Icons"_qs));
    // The set is registered under "catalog:" and its slug, with the family the caller asked for
    // and not the font's own name.
    EXPECT_EQ(iconFonts, QStringList{u"catalog:material-icons|Kit Icons|plain"_qs});

    const std::optional<QStringList> preview =
        icons().previewNames(u"material-icons"_qs, u"Kit Icons"_qs);
    ASSERT_TRUE(preview);
    // A preview is the start of the same sorted list, so the names shown first do not change when
    // the full list is loaded.
    EXPECT_EQ(*preview, names->mid(0, IconFontLibraryService::kPreviewNameCount));

    EXPECT_FALSE(icons().glyphNames(u"feather"_qs, u"X"_qs)) << "not in the library";
    // The reader now returns nothing. The service then answers nullopt and not an empty list, the
    // same as for an unknown set.
    glyphNames.clear();
    EXPECT_FALSE(icons().glyphNames(u"material-icons"_qs, u"X"_qs)) << "a font that names no glyph";
}

// Works as for text fonts, with the same error kind for an unknown slug, but the copy goes to the
// kit's icons folder instead of fonts.
TEST_F(IconFontLibraryTest, VendoringCopiesTheIconFontIntoTheKitsIconsFolder)
{
    const Result<KitLibraryFile> material = icons().vendorInto(kit, u"material-icons"_qs);
    ASSERT_TRUE(material) << material.error().message.toStdString();
    EXPECT_EQ(*material, (KitLibraryFile{.family = u"Material Icons"_qs,
                                         .relPath = u"icons/MaterialIcons-Regular.ttf"_qs}));
    EXPECT_EQ(bytesOf(QDir(kit).filePath(material->relPath)),
              bytesOf(installedFont(u"MaterialIcons-Regular.ttf"_qs)));
    const Result<KitLibraryFile> unknown = icons().vendorInto(kit, u"feather"_qs);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind, u"font_library.unknown");
}

} // namespace
} // namespace quorl
