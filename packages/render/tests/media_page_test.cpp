// A page of paint effects, a card with a banner, raster, SVG, project and network pictures,
// styled icons and Markdown loaded from the project, rendered the way "quorl render" renders it
// and compared with its reviewed image.

#include "element_test_support.h"

#include "render/builders/markdown/markdown_builder.h"
#include "render/components/project_folder_loader.h"
#include "render/document_render.h"
#include "render/host_hooks.h"
#include "render/project_image_provider.h"

#include "fs/files.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/testing/golden/image_golden.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace quorl::testing {
namespace media_page_test {

// Answers every address with a sky-coloured gradient, remembering what was asked.
class SkyNetwork final : public tk::ImageHttpClient {
public:
    // Filled by get() in call order, so the page test can check both which address was asked for
    // and that it was asked for once.
    QStringList asked;
    quorl::Task<quorl::Result<QByteArray>> get(QString url, tk::HttpHeaders) override
    {
        asked << url;
        QImage image(60, 40, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, 40);
        gradient.setColorAt(0, QColor(0x42, 0xA5, 0xF5));
        gradient.setColorAt(1, QColor(0xE3, 0xF2, 0xFD));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        // The picture is encoded in memory, so the caller receives a complete PNG and has to
        // decode it as it would a downloaded one.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return bytes;
    }
};

class MediaPageTest : public ElementsTest {};

TEST_F(MediaPageTest, MediaPageRendersToItsGoldenImage)
{
    const QString project = QStringLiteral(RENDER_TEST_DATA "/media_page");
    // The hooks are reached through a static accessor and not passed to the renderer, so they have
    // to be set before the page is rendered.
    QuorlRegister::hooks().dataLoader = std::make_shared<QuorlProjectFolderLoader>(project);
    QStringList missing;
    QuorlRegister::hooks().onAssetMissing = [&](const QString& path) { missing << path; };
    QuorlProjectImageProvider::install();
    QuorlMarkdownBuilder::clearMemo();
    auto network = std::make_shared<SkyNetwork>();
    // Takes the services in use, swaps the HTTP client and puts the set back, so the other
    // services stay as they were.
    tk::ImageServices services = tk::ImageCache::current().services();
    services.http = network;
    tk::ImageCache::current().setServices(services);

    Result<QString> source = readTextFile(project + u"/page.quorl"_qs);
    ASSERT_TRUE(source.has_value());
    parse(*source);
    // The painted page can only match its reviewed image with the pictures in place, hence the
    // wait of up to ten seconds for them.
    Result<QByteArray> png = renderQuorlDocumentToPng(
        root, {.size = {390, 520}, .imageWait = Duration::fromMilliseconds(10'000)});
    ASSERT_TRUE(png.has_value()) << png.error().message.toStdString();
    const tk::GoldenResult result =
        tk::matchesGolden(QImage::fromData(*png, "PNG"),
                          QStringLiteral(RENDER_TEST_DATA "/elements"), u"media_page"_qs);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
    EXPECT_TRUE(reports.empty());
    // Comparing the whole list also shows that the project's own pictures do not reach the network
    // and that the sky is not fetched twice.
    EXPECT_EQ(network->asked, QStringList{u"https://pictures.test/sky.png"_qs});
    EXPECT_EQ(missing, QStringList{u"img/missing.png"_qs});
    // One picture is missing on purpose, so issues that name it are accepted and any other issue
    // fails the test.
    for (const tk::Issue& issue : tester.takeIssues())
        EXPECT_TRUE(issue.message.contains(u"img/missing.png"_qs)) << issue.message.toStdString();
}

} // namespace media_page_test
} // namespace quorl::testing
