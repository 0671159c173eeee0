// The picture tools as an agent meets them: the official MCP SDK client against "quorl mcp serve"
// on a project with an icon font, a staged attachment and a changed copy of it.

#include "mcp_sdk_calls.h"
#include "mcp_serve_project.h"

#include "base/value_map.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace quorl {
namespace {

// Encodes in memory, because put takes bytes. The buffer writes straight into the array, so the
// array is complete when it is returned.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Adds the icon font and two pictures to the served project: a plain white attachment and a copy
// that differs in one known square, so the comparison's figures can be worked out by hand.
class McpPictureToolsTest : public testing::McpServeProjectTest {
protected:
    void SetUp() override
    {
        // The font comes from the system's icon font package. Without it this ASSERT fails, and
        // gtest then skips the test body.
        QFile font(QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        ASSERT_TRUE(font.open(QIODevice::ReadOnly));
        put(u"data/icons/MaterialIcons.ttf"_qs, font.readAll());
        put(u"data/icons/icons.json"_qs,
            R"({"material": {"path": "data/icons/MaterialIcons.ttf", "family": "Material Icons", "styled": true}})");
        put(u"quorl/main.quorl"_qs, "Text 'Hello'\n");
        QImage picture(64, 32, QImage::Format_RGBA8888);
        picture.fill(Qt::white);
        // The white picture is saved before the loop paints on it. The space and the capital
        // extension are deliberate input: the asset tool has to land it as Team-Photo.png.
        put(u".quorl/attachments/Team Photo.PNG"_qs, png(picture));
        // Paints an 8 by 8 black square in the top right corner: x 56 to 63, y 0 to 7, which is 64
        // pixels.
        for (int y = 0; y < 8; ++y)
            for (int x = 56; x < 64; ++x)
                picture.setPixelColor(x, y, Qt::black);
        put(u"shots/changed.png"_qs, png(picture));
    }
};

// Takes the list and its length for granted, so call it only after both have been asserted.
QString textOf(const Value& served, std::size_t i)
{
    return served.toList()->at(i).toMap()->value(Value(u"text"_qs)).toString();
}

TEST_F(McpPictureToolsTest, TheSdkClientLandsAPictureAndComparesItWithAChangedCopy)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")));
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess server;
    ASSERT_TRUE(testing::startMcpServe(server, environment(), root));
    const Value served = testing::callMcpThroughSdk(environment(), root, R"([
        ["quorl_icons", {"query": "arrow_back", "limit": 3}],
        ["quorl_add_asset", {"source": ".quorl/attachments/Team Photo.PNG"}],
        ["quorl_assets", {}],
        ["quorl_image_compare", {"a": "data/images/Team-Photo.png", "b": "shots/changed.png"}]
    ])");
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    // The client has finished by now, so the server is stopped before any answer is judged; a
    // failed ASSERT further down then leaves no process behind.
    ASSERT_TRUE(server.waitForFinished(15'000));
    ASSERT_TRUE(served.isList());
    ASSERT_EQ(served.toList()->size(), 4U);

    EXPECT_TRUE(textOf(served, 0).startsWith(u"## Icons — search `arrow_back` ("_qs))
        << textOf(served, 0).toStdString();
    EXPECT_TRUE(textOf(served, 0).contains(u"\n- `arrow_back`"_qs));
    EXPECT_TRUE(textOf(served, 1).startsWith(
        u"## `data/images/Team-Photo.png`\n- type: `image/png`\n- size: 64×32\n"_qs))
        << textOf(served, 1).toStdString();
    EXPECT_TRUE(QFileInfo(root + u"/data/images/Team-Photo.png").isFile());
    EXPECT_TRUE(textOf(served, 2).contains(u"| `data/images/Team-Photo.png` | png | 64×32 |"_qs))
        << textOf(served, 2).toStdString();
    // The figures follow from the painted square: 64 of 64 × 32 = 2048 pixels is 3.125%, shown as
    // 3.1. The box's far edges are exclusive, so it ends at 64 and 8; as fractions, 56/64 is 0.875
    // and 8/32 is 0.25. White to black differs by 255, and 255 × 64 / 2048 gives about 8.0.
    EXPECT_EQ(
        textOf(served, 3),
        u"3.1% of pixels changed (64 of 2048).\nChange box, px: [56, 0, 64, 8]\nChange box, "
        u"fractions: [0.875, 0.0, 1.0, 0.25]\nMean colour difference: 8.0 of 255.\n\nDiff "
        u"picture: `.quorl/compare/Team-Photo__changed.png` (red — changed, grey — same)."_qs);
    const QImage diff(root + u"/.quorl/compare/Team-Photo__changed.png");
    ASSERT_FALSE(diff.isNull()); // a PNG
    // The point (60, 4) lies inside the painted square, so it must carry the red of a changed
    // pixel.
    EXPECT_EQ(diff.pixelColor(60, 4), QColor(255, 49, 49));
}

} // namespace
} // namespace quorl
