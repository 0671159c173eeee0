// The project font registrar: the font manifest read through a data loader, each family
// registered once per process under the name the manifest gives it.

#include "data_test_support.h"
#include "element_test_support.h"

#include "render/components/font_registrar.h"
#include "render/components/icon_font_registry.h"

#include "toolkit/widgets/icon.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>

namespace quorl::testing {
namespace {

// The file's own family, DejaVu Sans Mono, differs from the name used in the manifest, which makes
// the renaming visible. Where the file is not installed the test is skipped.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// A project's files as texts and bytes, and a loader that serves texts only.
class FontProjectFiles final : public QuorlDataLoaderInterface, public QuorlBytesLoaderInterface {
public:
    // The path is taken by value, so the coroutine keeps its own copy for as long as it runs. An
    // unknown path gives an empty optional, the same answer as for an absent file.
    Task<std::optional<QString>> loadString(QString path) override
    {
        if (!texts.contains(path))
            co_return std::nullopt;
        co_return std::optional<QString>(texts.value(path));
    }
    Task<std::optional<QByteArray>> loadBytes(QString path) override
    {
        // Noted before the lookup, so attempts to read a file that does not exist are recorded
        // too.
        byteReads << path;
        if (!bytes.contains(path))
            co_return std::nullopt;
        co_return std::optional<QByteArray>(bytes.value(path));
    }
    QHash<QString, QString> texts;
    QHash<QString, QByteArray> bytes;
    QStringList byteReads;
};

class FontRegistrarTest : public RenderTest {
protected:
    // Runs the registration to its end on the test's clock and returns the families that this run
    // added.
    QStringList registerFrom(std::shared_ptr<QuorlDataLoaderInterface> loader)
    {
        return runToEnd(tester.clock(), QuorlFontRegistrar::registerFromLoader(std::move(loader)));
    }
};

TEST_F(FontRegistrarTest, RegistersTheManifestsFontsUnderTheirManifestNamesOnce)
{
    QFile font(QString::fromLatin1(kFontFile));
    if (!font.open(QIODevice::ReadOnly))
        GTEST_SKIP() << kFontFile << " is not installed";
    auto files = std::make_shared<FontProjectFiles>();
    // One entry is good and the others fail in different ways: a file that does not exist, bytes
    // that are no font, a path that is a number and an empty name.
    files->texts.insert(u"data/fonts/fonts.json"_qs,
                        uR"({"Brand Mono": "/fonts/brand.ttf", "Missing": "fonts/none.ttf",
                             "Broken": "fonts/broken.ttf", "Number": 5, "": "fonts/brand.ttf"})"_qs);
    files->bytes.insert(u"fonts/brand.ttf"_qs, font.readAll());
    files->bytes.insert(u"fonts/broken.ttf"_qs, QByteArray("not a font"));

    // One failing entry does not stop the others. The result holds manifest names, not the
    // families stored in the files.
    EXPECT_EQ(registerFrom(files), QStringList{u"Brand Mono"_qs});
    // The registration outlives this test, so another test in the same process needs other names
    // to see a first registration.
    EXPECT_TRUE(QuorlFontRegistrar::loadedFamilies().contains(u"Brand Mono"_qs));
    // Text that asks for the manifest's name is set in the file's own family.
    EXPECT_EQ(QFontInfo(QFont(u"Brand Mono"_qs)).family(), u"DejaVu Sans Mono"_qs);
    // The leading slash of "/fonts/brand.ttf" is dropped before the read. The reads keep the order
    // of the manifest, and the entries with a number or an empty name cause none.
    EXPECT_EQ(files->byteReads,
              (QStringList{u"fonts/brand.ttf"_qs, u"fonts/none.ttf"_qs, u"fonts/broken.ttf"_qs}));

    // Registered families are not read again.
    files->byteReads.clear();
    EXPECT_EQ(registerFrom(files), QStringList());
    // The two that failed were not registered, so each run tries them again.
    EXPECT_EQ(files->byteReads, (QStringList{u"fonts/none.ttf"_qs, u"fonts/broken.ttf"_qs}));
}

TEST_F(FontRegistrarTest, ManifestsAndLoadersThatCannotServeRegisterNothing)
{
    // An empty `manifest` means the project has no manifest file at all.
    struct Case {
        const char* name;
        std::optional<QString> manifest;
    };
    // The long text is one value of exactly the permitted length. The 13 characters of JSON around
    // it push the whole manifest over the limit, although its shape is right.
    const Case cases[] = {
        {"no manifest", std::nullopt},
        {"not JSON", u"{\"Other\": "_qs},
        {"a list", u"[\"fonts/a.ttf\"]"_qs},
        {"too long",
         u"{\"Other\": \"%1\"}"_qs.arg(QString(QuorlFontRegistrar::kMaxManifestChars, u'a'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto files = std::make_shared<FontProjectFiles>();
        if (c.manifest)
            files->texts.insert(u"data/fonts/fonts.json"_qs, *c.manifest);
        // These bytes are no font, so an empty result alone would prove little. That no bytes are
        // read shows the manifest was turned down first.
        files->bytes.insert(u"fonts/a.ttf"_qs, QByteArray("x"));
        EXPECT_EQ(registerFrom(files), QStringList());
        EXPECT_TRUE(files->byteReads.isEmpty());
    }

    // A loader of texts only cannot give the font files.
    auto textsOnly = std::make_shared<InMemoryProjectFiles>();
    textsOnly->files.insert(u"data/fonts/fonts.json"_qs, uR"({"Other": "fonts/a.ttf"})"_qs);
    EXPECT_EQ(registerFrom(textsOnly), QStringList());
    // Not even the manifest is asked for: whether the loader can give bytes is settled before the
    // first read.
    EXPECT_TRUE(textsOnly->reads.isEmpty());
}

// ---- Icon fonts

constexpr const char* kIconFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Based on the element fixture because the icon sets are also checked through icons shown from a
// document.
class IconFontRegistrarTest : public ElementsTest {
protected:
    // Returns the slugs that this run added or replaced, not the family names.
    QStringList registerIconsFrom(std::shared_ptr<QuorlDataLoaderInterface> loader)
    {
        return runToEnd(tester.clock(),
                        QuorlIconFontRegistrar::registerFromLoader(std::move(loader)));
    }
};

TEST_F(IconFontRegistrarTest, RegistersTheProjectsIconSetsUnderTheirSlugs)
{
    QFile font(QString::fromLatin1(kIconFontFile));
    if (!font.open(QIODevice::ReadOnly))
        GTEST_SKIP() << kIconFontFile << " is not installed";
    const QByteArray bytes = font.readAll();
    auto files = std::make_shared<FontProjectFiles>();
    // "brand" and "plain" use the same file and differ in "styled", which may be left out. The
    // other five must be skipped: an absent file, bytes that are no font, and three entries of the
    // wrong shape.
    files->texts.insert(u"data/icons/icons.json"_qs, uR"({
        "brand": {"path": "/icons/brand.ttf", "family": "Brand Icons", "styled": true},
        "plain": {"path": "icons/brand.ttf", "family": "Plain Icons"},
        "missing": {"path": "icons/none.ttf", "family": "None"},
        "broken": {"path": "icons/broken.ttf", "family": "Broken"},
        "wrong": {"path": 5, "family": "Wrong"},
        "flag": {"path": "icons/brand.ttf", "styled": "yes"},
        "list": ["icons/brand.ttf"]})"_qs);
    files->bytes.insert(u"icons/brand.ttf"_qs, bytes);
    files->bytes.insert(u"icons/broken.ttf"_qs, QByteArray("not a font"));

    EXPECT_EQ(registerIconsFrom(files), QStringList({u"brand"_qs, u"plain"_qs}));
    const IconFontRegistry& icons = IconFontRegistry::instance();
    // The file's own family draws: the toolkit does not follow Qt's substitutions.
    EXPECT_EQ(icons.specFor(u"brand"_qs),
              (IconFontSpec{
                  .family = u"Material Icons"_qs, .styled = true, .defaultStyle = u"baseline"_qs}));
    // Qt does resolve the manifest's name to the family in the file, so ordinary text can use it,
    // even though the spec holds the file's own name.
    EXPECT_EQ(QFontInfo(QFont(u"Brand Icons"_qs)).family(), u"Material Icons"_qs);
    EXPECT_EQ(icons.specFor(u"plain"_qs)->styled, false);
    for (const char16_t* skipped : {u"missing", u"broken", u"wrong", u"flag", u"list"})
        EXPECT_FALSE(icons.specFor(QString::fromUtf16(skipped)))
            << QString::fromUtf16(skipped).toStdString();

    // The same icon name is drawn from both sets, so a difference in the glyph can only come from
    // the set's spec.
    show(u"Row\n"
         "  Icon 'home' font:'brand' size:32\n"
         "  Icon 'home' font:'plain' size:32"_qs);
    const auto shown = viewsOf<tk::Icon>();
    ASSERT_EQ(shown.size(), 2u);
    // In a styled set the default style is appended to the name: "home" and "baseline" give
    // "home_baseline". The plain set passes "home" through.
    EXPECT_EQ(shown[0]->props().icon->glyph, u"home_baseline"_qs) << "a styled set";
    EXPECT_EQ(shown[0]->props().icon->fontFamily, u"Material Icons"_qs);
    EXPECT_EQ(shown[1]->props().icon->glyph, u"home"_qs);

    // Once per slug and file: the same manifest again changes nothing; another file for a slug
    // replaces its spec.
    EXPECT_EQ(registerIconsFrom(files), QStringList());
    files->texts.insert(u"data/icons/icons.json"_qs,
                        uR"({"brand": {"path": "icons/other.ttf", "family": "Other Icons"}})"_qs);
    // The new path holds the same bytes as the old one, so it is the changed path that makes the
    // slug register again.
    files->bytes.insert(u"icons/other.ttf"_qs, bytes);
    EXPECT_EQ(registerIconsFrom(files), QStringList{u"brand"_qs});
    // The new entry leaves "styled" out. The old true is gone, so the spec was replaced as a whole
    // and not merged.
    EXPECT_FALSE(icons.specFor(u"brand"_qs)->styled);
}

TEST_F(IconFontRegistrarTest, ManifestsOfWrongShapeAndTextOnlyLoadersRegisterNothing)
{
    // A list, a text cut off in the middle and a valid JSON text: the outermost value has to be an
    // object.
    for (const QString& manifest : {u"[1, 2]"_qs, u"{\"brand\": "_qs, u"\"text\""_qs}) {
        auto files = std::make_shared<FontProjectFiles>();
        files->texts.insert(u"data/icons/icons.json"_qs, manifest);
        EXPECT_EQ(registerIconsFrom(files), QStringList());
        EXPECT_TRUE(files->byteReads.isEmpty());
    }
    auto textsOnly = std::make_shared<InMemoryProjectFiles>();
    textsOnly->files.insert(u"data/icons/icons.json"_qs,
                            uR"({"brand": {"path": "icons/brand.ttf"}})"_qs);
    EXPECT_EQ(registerIconsFrom(textsOnly), QStringList());
    // As with the text fonts, a loader without bytes is refused before the manifest is read.
    EXPECT_TRUE(textsOnly->reads.isEmpty());
}

} // namespace
} // namespace quorl::testing
