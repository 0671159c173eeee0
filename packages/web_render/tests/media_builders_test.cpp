/*
 * Builds images, icons and videos from markup and compares the nodes with expected dumps. The
 * fixture installs asset hooks that answer for a few made-up project files and record which paths
 * were probed and which pictures could not be shown. Most tests run a table of cases through the
 * same build and dump steps, then check what a dump alone does not prove, such as bindings,
 * ligature lists and recorded messages. The video test calls VideoTag directly, once for the tag
 * and once for the styles of its box.
 */
#include "web_render/media_builders.h"
#include "web_render/web_asset_hooks.h"

#include "builder_test_support.h"

#include <QtEndian>

namespace quorl::testing {
namespace {

// The head of a PNG file: its signature and the IHDR chunk that states its size.
QByteArray pngHead(quint32 width, quint32 height)
{
    // The lengths are passed explicitly because these bytes contain zeros, and a constructor that
    // looks for a terminator would stop at the first one.
    QByteArray head("\x89PNG\r\n\x1a\n", 8);
    head.append(QByteArray("\0\0\0\x0dIHDR", 8));
    // PNG stores its sizes with the most significant byte first, so 640 has to be laid out as 00
    // 00 02 80 on any machine.
    quint32 sides[2] = {qToBigEndian(width), qToBigEndian(height)};
    head.append(reinterpret_cast<const char*>(sides), 8);
    head.append(QByteArray("\x08\x06\0\0\0\0\0\0\0", 9));
    return head;
}

class MediaBuildersTest : public BuilderTest {
protected:
    // Calling hooks() here is fine because it only captures this, and the lists its callbacks
    // write to are declared before m_assets and so already exist.
    MediaBuildersTest()
        : m_assets(hooks())
    {}

    WebAssetHooks hooks()
    {
        WebAssetHooks hooks;
        // Three outcomes are covered: a head with a size, a file that exists but is no image, and
        // a path that is not in the project.
        hooks.readAssetHead = [](const QString& path) -> std::optional<QByteArray> {
            if (path == u"images/a.png")
                return pngHead(640, 480);
            if (path == u"images/broken.png")
                return QByteArray("not an image");
            return std::nullopt;
        };
        hooks.onMissingPicture = [this](const QString& message) { m_missing.append(message); };
        // The three texts differ in what matters for inlining: one svg has a viewBox, one has
        // none, and one file is not svg at all.
        hooks.readAssetText = [](const QString& path) -> std::optional<QString> {
            if (path == u"images/logo.svg")
                return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"12\" "
                       u"viewBox=\"0 0 24 12\"><path d=\"M0 0h24v12z\" fill=\"currentColor\"/>"
                       u"</svg>"_qs;
            if (path == u"images/plain.svg")
                return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\"><rect "
                       u"width=\"4\" height=\"4\"/></svg>"_qs;
            if (path == u"images/fake.svg")
                return u"hello"_qs;
            return std::nullopt;
        };
        hooks.onAssetProbe = [this](const QString& path) { m_probed.append(path); };
        return hooks;
    }

    QStringList m_probed;
    QStringList m_missing;
    // Declared last so that it is destroyed first: the hooks are gone before the lists their
    // callbacks append to.
    WebAssetHooksScope m_assets;
};

// One row of a table test: the name appears only in failure messages, and the markup and expected
// dump are converted from UTF-16 literals.
struct MediaCase {
    const char* name;
    const char16_t* markup;
    const char16_t* dump;
};

TEST_F(MediaBuildersTest, ImageSizesFitsAndBackgrounds)
{
    // The attributes hold the picture's own size while CSS holds the requested one: 640 by 480 at
    // width 120px with automatic height shows 90px tall. An unprobed picture takes its attributes
    // from the markup, cut to whole numbers, so 120.7 gives 120. Sizes of -5 and 1e12 are dropped.
    // Repeating turns the img into a div with a background. An inlined svg is stretched to 100%
    // only if it has a viewBox, since without one its content would not scale.
    const MediaCase cases[] = {
        {"probedProjectImage", u"Image 'images/a.png' width:120",
         u"img [src=/images/a.png; loading=lazy; decoding=async; width=640; height=480] "
         u"{width: 120px; height: auto}\n"},
        {"networkImageNotProbed", u"Image src:'https://example.com/p.png' width:120.7 height:80",
         u"img [src=https://example.com/p.png; loading=lazy; decoding=async; width=120; "
         u"height=80] {width: 120.7px; height: 80px}\n"},
        {"unreadableHead", u"Image 'images/broken.png' height:50",
         u"img [src=/images/broken.png; loading=lazy; decoding=async; height=50] {height: 50px}\n"},
        // A picture with nothing to show keeps its space and is no image without a source.
        {"missingSource", u"Image width:10",
         u"span [role=img] {width: 10px; display: inline-block}\n"},
        {"refusedSource", u"Image 'javascript:alert(1)' width:10",
         u"span [role=img] {width: 10px; display: inline-block}\n"},
        {"negativeAndHugeSizes", u"Image 'https://example.com/p.png' width:-5 height:1e12",
         u"img [src=https://example.com/p.png; loading=lazy; decoding=async]\n"},
        {"fitHeight", u"Image 'https://example.com/p.png' fit:fitHeight",
         u"img [src=https://example.com/p.png; loading=lazy; decoding=async] {object-fit: "
         u"cover}\n"},
        {"scaleDown",
         u"Image 'https://example.com/p.png' fit:scaleDown alignment:topRight "
         u"opacity:0.5 semanticLabel:'A cat'",
         u"img [src=https://example.com/p.png; loading=lazy; decoding=async; alt=A cat] "
         u"{object-fit: scale-down; object-position: right top; opacity: 0.5}\n"},
        {"repeatX", u"Image 'https://example.com/p.png' repeat:repeatX fit:cover",
         u"div [role=img] {background-image: url(\"https://example.com/p.png\"); "
         u"background-repeat: repeat-x; background-position: left top}\n"},
        {"noRepeatStaysImage", u"Image 'https://example.com/p.png' repeat:noRepeat",
         u"img [src=https://example.com/p.png; loading=lazy; decoding=async]\n"},
        {"currentColorSvg", u"Image 'images/logo.svg' currentColor:'#ff0000' semanticLabel:''",
         u"span [role=img; aria-label=] {color: #ff0000; display: block} html=\"<svg "
         u"width=\"100%\" height=\"100%\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 "
         u"12\"><path d=\"M0 0h24v12z\" fill=\"currentColor\"/></svg>\"\n"},
        {"currentColorWithoutViewBox", u"Image 'images/plain.svg' currentColor:'#00ff00'",
         u"span [role=img] {color: #00ff00; display: block} html=\"<svg "
         u"xmlns=\"http://www.w3.org/2000/svg\" width=\"24\"><rect width=\"4\" "
         u"height=\"4\"/></svg>\"\n"},
        {"currentColorOnMissingSvg",
         u"Image 'images/fake.svg' currentColor:'#00ff00' width:4 height:4 semanticLabel:Logo",
         u"span [role=img; aria-label=Logo] {width: 4px; height: 4px; display: inline-block}\n"},
    };
    for (const MediaCase& testCase : cases)
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup))),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;
    EXPECT_TRUE(m_probed.contains(u"images/a.png"_qs));
    // The author hears of each picture that shows nothing, and why.
    EXPECT_EQ(m_missing,
              (QStringList{u"`Image` has no source; it shows nothing on the web"_qs,
                           u"`Image`: the source «javascript:alert(1)» cannot be used on the web; "
                           u"it shows nothing"_qs,
                           u"`Image`: «images/fake.svg» is not in the project; it shows nothing on "
                           u"the web"_qs}));
}

TEST_F(MediaBuildersTest, BoundImageSourceIsNormalisedInTheBrowser)
{
    // The source comes from a variable, so the leading slash must be added in two places: to the
    // value printed now and, through the wrapper, to values set later in the browser.
    WebNode* node = build(u"@p:'images/a.png'\nImage $p width:10 height:10"_qs);
    ASSERT_EQ(node->bindings.size(), 1u);
    EXPECT_EQ(node->bindings[0].target, BindTarget::attribute);
    EXPECT_EQ(node->bindings[0].name, u"src"_qs);
    EXPECT_TRUE(node->bindings[0].valueWrapper->contains(u"'/' + _s"_qs));
    EXPECT_EQ(node->attributes.value(u"src"), u"/images/a.png"_qs);
    // A literal source can't change, so it leaves no binding.
    EXPECT_TRUE(build(u"Image 'images/a.png'"_qs)->bindings.empty());
}

TEST_F(MediaBuildersTest, IconsAndTheirLigatures)
{
    // Names are turned into snake case, and a Material name without a style suffix gets _baseline.
    // starRounded already ends in a style and stays star_rounded, while the ios ending does not
    // count as one. Cupertino names get no suffix. A label adds the image role and the accessible
    // name.
    const MediaCase cases[] = {
        {"styledDefault", u"Icon favoriteBorder",
         u"span [class=quorl-icon quorl-icon-material; data-icon=favorite_border_baseline] "
         u"{font-size: 24px; width: 24px; height: 24px} text=\"favorite_border_baseline\"\n"},
        {"alreadyStyled", u"Icon 'starRounded' size:18 color:'#ffa000' label:Star",
         u"span [class=quorl-icon quorl-icon-material; data-icon=star_rounded; role=img; "
         u"aria-label=Star] "
         u"{font-size: 18px; width: 18px; height: 18px; color: #ffa000} text=\"star_rounded\"\n"},
        {"iosIsNoStyle", u"Icon icon:arrow_back_ios",
         u"span [class=quorl-icon quorl-icon-material; data-icon=arrow_back_ios_baseline] "
         u"{font-size: 24px; width: 24px; height: 24px} text=\"arrow_back_ios_baseline\"\n"},
        {"cupertino", u"Icon heartFill font:cupertino",
         u"span [class=quorl-icon quorl-icon-cupertino; data-icon=heart_fill] {font-size: 24px; "
         u"width: 24px; height: 24px} text=\"heart_fill\"\n"},
    };
    for (const MediaCase& testCase : cases)
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup))),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;

    // Either branch may be shown later, so both ligatures are listed, each with its style suffix.
    WebNode* conditional = build(u"@on:true\nIcon {on ? 'starRounded' : 'star'}"_qs);
    EXPECT_EQ(conditional->iconLigatures, QStringList({u"star_baseline"_qs, u"star_rounded"_qs}));
    EXPECT_EQ(conditional->bindings.size(), 2u);
    WebNode* ifNull = build(u"@name:null\nIcon {name ?? 'home'}"_qs);
    EXPECT_EQ(ifNull->iconLigatures, QStringList({u"home_baseline"_qs}));
    // A name put together at run time cannot be listed. The result is an empty list, which differs
    // from the fixed icon below, where there is no list at all.
    WebNode* computed = build(u"@name:'home'\nIcon {name + 'x'}"_qs);
    EXPECT_EQ(computed->iconLigatures, QStringList());
    EXPECT_FALSE(build(u"Icon home"_qs)->iconLigatures.has_value());
}

TEST_F(MediaBuildersTest, VideoTagAndBox)
{
    // Fit and width are read from the surface child. fitWidth becomes cover, and the width goes to
    // the surrounding box while the video itself fills that box.
    parse(u"Video\n  #surface fit:fitWidth width:320"_qs);
    EXPECT_EQ(dumpWebTree(*VideoTag::build(m_nodes, *top(0))),
              u"video [playsinline=; preload=metadata] {width: 100%; height: 100%; display: "
              u"block; background: #000; object-fit: cover}\n"_qs);
    EXPECT_EQ(VideoTag::boxStyles(*top(0)).value(u"width"), u"320px"_qs);
    // With a width given, the box gets no default ratio.
    EXPECT_FALSE(VideoTag::boxStyles(*top(0)).contains(u"aspect-ratio"));
    parse(u"Video poster:'images/a.png'"_qs);
    WebNode* video = VideoTag::build(m_nodes, *top(0));
    EXPECT_EQ(video->styles.value(u"object-fit"), u"contain"_qs);
    EXPECT_EQ(video->attributes.value(u"poster"), u"/images/a.png"_qs);
    // Without any size the box falls back to 16 / 9, printed as 1.7777777777777777.
    EXPECT_EQ(VideoTag::boxStyles(*top(0)).value(u"aspect-ratio"), u"1.7777777777777777"_qs);
}

} // namespace
} // namespace quorl::testing
