// pixelmatch against the npm package it follows, on pictures with edges, anti-aliasing and
// transparency, at several thresholds: the same count and the same output buffer. The package is
// pinned at 7.2.0, the last release that measures in YIQ; it is told to blend over white.

#include "mcp_test_support.h"
#include "mcp_tools/pixel_diff.h"
#include "mcp_tools/tool_args.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Gives the picture as raw bytes in R, G, B, A order, the form both implementations take. At four
// bytes a pixel the rows need no padding, so a 64 by 48 picture is exactly 12288 bytes. The
// QByteArray copies them, because the converted image dies with this function.
QByteArray rgba(const QImage& image)
{
    const QImage converted = image.convertToFormat(QImage::Format_RGBA8888);
    return QByteArray(reinterpret_cast<const char*>(converted.constBits()),
                      converted.sizeInBytes());
}

// Each step of shift moves the ellipse right by half a pixel, so an odd shift changes how its edge
// is smoothed, and moves the rectangle down by a whole pixel. The alpha applies to the ground
// alone; the shapes keep their own.
QImage drawn(int shift, int alpha)
{
    QImage image(64, 48, QImage::Format_RGBA8888);
    image.fill(QColor(250, 250, 250, alpha));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 90, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(8 + shift * 0.5, 6, 30, 30));
    painter.setBrush(QColor(200, 40, 40, 160));
    painter.drawRect(QRectF(40, 10 + shift, 14, 20));
    return image;
}

TEST(PixelmatchNpm, CountsAndOutputBuffersMatchTheNpmPackage)
{
    // Checked first so that a missing package fails with a hint instead of as an unreadable reply
    // from node.
    ASSERT_TRUE(QFile::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/pixelmatch")))
        << "pixelmatch is not installed in " MCPCHECK_DIR " (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const struct {
        const char* name;
        QImage a, b;
        double threshold;
    } cases[] = {
        {"moved shapes", drawn(0, 255), drawn(3, 255), 0.1},
        {"the same picture", drawn(1, 255), drawn(1, 255), 0.1},
        {"translucent ground", drawn(0, 120), drawn(2, 255), 0.05},
        {"both translucent", drawn(0, 90), drawn(1, 170), 0.1},
        {"strict threshold", drawn(0, 255), drawn(1, 255), 0},
        {"loose threshold", drawn(0, 255), drawn(4, 200), 0.6},
    };
    // The cases must reach both marks, or agreement on grey alone would pass.
    bool sawChanged = false, sawAntialiased = false;
    // The two files are written anew for each case, since opening them with WriteOnly cuts off
    // what the case before left.
    for (const auto& c : cases) {
        const QByteArray a = rgba(c.a), b = rgba(c.b);
        QFile fa(dir.filePath(u"a.rgba"_qs)), fb(dir.filePath(u"b.rgba"_qs));
        ASSERT_TRUE(fa.open(QIODevice::WriteOnly) && fb.open(QIODevice::WriteOnly));
        fa.write(a);
        fb.write(b);
        // Closing flushes the buffered bytes, so node finds the files whole when it starts.
        fa.close();
        fb.close();
        QProcess node;
        // The script's variable is added to the system environment, so node keeps the other
        // settings it would normally inherit.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QUORL_MCPCHECK_DIR"_qs, QStringLiteral(MCPCHECK_DIR));
        node.setProcessEnvironment(environment);
        node.start(QStringLiteral(NODE_PROGRAM),
                   {QStringLiteral(PIXELMATCH_SCRIPT), fa.fileName(), fb.fileName(),
                    QString::number(c.a.width()), QString::number(c.a.height()),
                    QString::number(c.threshold)});
        ASSERT_TRUE(node.waitForFinished(60000)) << c.name;
        const QByteArray printed = node.readAllStandardOutput();
        const Value npm = testing::json(printed.trimmed().constData());
        // A script that failed prints no JSON map, and its error output then explains why.
        ASSERT_TRUE(npm.isMap()) << c.name << printed.constData()
                                 << node.readAllStandardError().constData();

        const Result<PixelDiff> ours = pixelmatch(a, b, c.a.width(), c.a.height(), c.threshold);
        ASSERT_TRUE(ours.has_value()) << c.name;
        EXPECT_EQ(Value(std::int64_t(ours->changed)), tool_args::field(npm, u"count")) << c.name;
        // The first pixel that differs, rather than two whole buffers.
        const QByteArray theirs =
            QByteArray::fromHex(tool_args::fieldText(npm, u"output").toLatin1());
        // This must stop the case when sizes differ, because the loop below indexes both buffers
        // by one range.
        ASSERT_EQ(theirs.size(), ours->output.size()) << c.name;
        sawChanged = sawChanged || theirs.contains(QByteArray::fromHex("ff3131ff"));
        sawAntialiased = sawAntialiased || theirs.contains(QByteArray::fromHex("ffff00ff"));
        qsizetype first = -1;
        for (qsizetype i = 0; i < theirs.size() && first < 0; ++i) {
            // Four bytes make a pixel, so a difference at byte 4098 is reported as pixel 1024.
            // Setting first also ends the loop.
            if (theirs[i] != ours->output[i])
                first = i / 4;
        }
        // The bytes of both pixels are read for the message only when the check fails, so first is
        // then a real index.
        EXPECT_EQ(first, -1) << c.name << ": pixel " << first << " is "
                             << ours->output.mid(first * 4, 4).toHex().constData() << ", npm "
                             << theirs.mid(first * 4, 4).toHex().constData();
    }
    EXPECT_TRUE(sawChanged);
    EXPECT_TRUE(sawAntialiased);
}

} // namespace
} // namespace quorl
