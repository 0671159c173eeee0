// The design system's token writes: the layer keeps its other keys and their order, the file is
// two-space JSON with a final line break, a new one starts with the mode's brightness, and
// nothing is written outside the project or over a layer that is not a JSON object.

#include "workspace_test_support.h"

#include "workspace/theme_token_editor.h"

#include "base/value.h"

#include <QFile>

namespace quorl::workspace_test {
namespace {

// Each case compares the whole file text, so a changed key order, indent or final line break fails
// as surely as a wrong value.
TEST(ThemeTokenEditorTest, WritesKeepTheLayersOtherKeysAndOrder)
{
    struct Case {
        const char* name;
        QString before; // empty: no file
        QString path;
        // No value means the path is to be removed.
        std::optional<Value> value;
        // Whether the file was changed. A call that finds nothing to do still succeeds and returns
        // false.
        bool written;
        QString after; // empty: no file
    };
    // Has no final line break, unlike what the editor writes. A case that expects this exact text
    // back therefore shows that the file was not rewritten, even with equal content.
    const QString layer =
        u"{\n  \"brightness\": \"light\",\n  \"colors\": {\n    \"primary\": "
        u"\"#FF0000\",\n    \"surface\": \"#FFFFFF\"\n  },\n  \"radius\": 4\n}"_qs;
    // The number goes in as 12.0 and must come out as 12. Removing "surface" leaves "colors" with
    // its other key, and removing something absent must neither touch an existing file nor create
    // a missing one.
    const Case cases[] = {
        {"a colour replaces its value in place", layer, u"colors.primary"_qs, Value(u"#00FF00"_qs),
         true,
         u"{\n  \"brightness\": \"light\",\n  \"colors\": {\n    \"primary\": \"#00FF00\",\n    "
         u"\"surface\": \"#FFFFFF\"\n  },\n  \"radius\": 4\n}\n"_qs},
        {"a number is stored as a number, a new key at the end", layer, u"spacing.md"_qs,
         Value(12.0), true,
         u"{\n  \"brightness\": \"light\",\n  \"colors\": {\n    \"primary\": \"#FF0000\",\n    "
         u"\"surface\": \"#FFFFFF\"\n  },\n  \"radius\": 4,\n  \"spacing\": {\n    \"md\": 12\n  "
         u"}\n}\n"_qs},
        {"a text", layer, u"fontFamily"_qs, Value(u"Inter"_qs), true,
         u"{\n  \"brightness\": \"light\",\n  \"colors\": {\n    \"primary\": \"#FF0000\",\n    "
         u"\"surface\": \"#FFFFFF\"\n  },\n  \"radius\": 4,\n  \"fontFamily\": \"Inter\"\n}\n"_qs},
        {"unset removes the path", layer, u"colors.surface"_qs, std::nullopt, true,
         u"{\n  \"brightness\": \"light\",\n  \"colors\": {\n    \"primary\": \"#FF0000\"\n  "
         u"},\n  \"radius\": 4\n}\n"_qs},
        {"unset of an absent path writes nothing", layer, u"colors.missing"_qs, std::nullopt, false,
         layer},
        {"unset without a file writes nothing", QString(), u"colors.primary"_qs, std::nullopt,
         false, QString()},
        {"a new file begins with brightness", QString(), u"colors.brand"_qs, Value(u"#112233"_qs),
         true,
         u"{\n  \"brightness\": \"dark\",\n  \"colors\": {\n    \"brand\": \"#112233\"\n  "
         u"}\n}\n"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFolder project;
        if (!c.before.isEmpty())
            project.write(u"data/theme/dark.json"_qs, c.before);
        // The mode is "dark" throughout while the existing layer says "light". The brightness
        // already in a file must survive, so the mode shows only in the case that creates the
        // file.
        const Result<bool> written = writeThemeTokenNow(project.root(), u"data/theme/dark.json"_qs,
                                                        u"dark"_qs, c.path, c.value);
        // Stops here on an error, since the result is dereferenced next.
        ASSERT_TRUE(written) << written.error().message.toStdString();
        EXPECT_EQ(*written, c.written);
        EXPECT_EQ(project.exists(u"data/theme/dark.json"_qs), !c.after.isEmpty());
        // Reading a missing file gives empty text, so this also holds for the case that expects no
        // file.
        EXPECT_EQ(project.read(u"data/theme/dark.json"_qs), c.after);
    }
}

// Each refusal is checked by its exact message, which tells a path that leaves the project from a
// file whose content is not a JSON object. After the loop the files are read back to show that a
// refused write changed nothing.
TEST(ThemeTokenEditorTest, RefusesLayersOutsideTheProjectAndLayersThatAreNoObject)
{
    ProjectFolder project;
    ProjectFolder elsewhere;
    elsewhere.write(u"victim.json"_qs, u"{}"_qs);
    // A write through this link would land in the other folder, although the link itself lies in
    // the project.
    ASSERT_TRUE(QFile::link(elsewhere.path(u"victim.json"_qs), project.path(u"linked.json"_qs)));
    project.write(u"list.json"_qs, u"[1]"_qs);
    project.write(u"broken.json"_qs, u"{\"colors\":"_qs);

    struct Case {
        QString layer;
        QString message;
    };
    // The first three lead outside: by "..", by an absolute path and by a link. The last two are
    // inside but hold an array and cut-off JSON. Each message ends with the layer's path as it was
    // passed in, not the resolved one.
    const Case cases[] = {
        {u"../outside.json"_qs, u"Файл темы вне проекта: ../outside.json"_qs},
        {elsewhere.path(u"victim.json"_qs),
         u"Файл темы вне проекта: "_qs + elsewhere.path(u"victim.json"_qs)},
        {u"linked.json"_qs, u"Файл темы вне проекта: linked.json"_qs},
        {u"list.json"_qs, u"Не JSON-объект: list.json"_qs},
        {u"broken.json"_qs, u"Не JSON-объект: broken.json"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer.toStdString());
        const Result<bool> written = writeThemeTokenNow(project.root(), c.layer, u"light"_qs,
                                                        u"colors.primary"_qs, Value(u"#000000"_qs));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message, c.message);
    }
    // Two of the cases aim at this file, one directly and one through the link.
    EXPECT_EQ(elsewhere.read(u"victim.json"_qs), u"{}"_qs);
    EXPECT_EQ(project.read(u"list.json"_qs), u"[1]"_qs) << "left as it was";
    // A broken layer may be an edit in progress, so it must not be replaced by a fresh object.
    EXPECT_EQ(project.read(u"broken.json"_qs), u"{\"colors\":"_qs);
}

// Writes go to the last layer because that is the project's own; the first of two belongs to the
// brand kit. A mode without layers gets data/theme/ followed by its name, here dark.json.
TEST(ThemeTokenEditorTest, TheLayerFileOfAModeIsItsLastLayerElseTheDefault)
{
    const QuorlThemeLayers layers{{u"light"_qs, {u"kit.json"_qs, u"themes/own.json"_qs}}};
    EXPECT_EQ(themeLayerFileFor(layers, u"light"_qs), u"themes/own.json"_qs);
    EXPECT_EQ(themeLayerFileFor(layers, u"dark"_qs), u"data/theme/dark.json"_qs);
}

} // namespace
} // namespace quorl::workspace_test
