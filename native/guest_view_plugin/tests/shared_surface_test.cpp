/*
 * Checks the shared-memory segment that carries frames from a SurfaceWriter to a SurfaceReader.
 * The writer creates the segment, the reader maps the same memory through a duplicate descriptor,
 * and images passed to publish are compared with what takeNewest returns. The later tests hand the
 * reader descriptions, descriptors or header words that do not fit the segment and expect a
 * refusal or a clamped picture. Writer and reader run on one thread here, so the order of
 * publishing and taking is fixed.
 */
#include "guest_view_plugin/shared_surface.h"

#include <QPainter>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The reader takes ownership of the descriptor it is given, so it gets a duplicate and the writer
// keeps its own. The 3 asks for a number above the standard streams.
SurfaceReader readerFor(const SurfaceWriter& writer)
{
    auto reader =
        SurfaceReader::map(OwnedFd(::fcntl(writer.fd(), F_DUPFD_CLOEXEC, 3)), writer.info());
    EXPECT_TRUE(reader.has_value()) << (reader ? "" : reader.error().message.toStdString());
    return std::move(*reader);
}

QImage frameOf(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(SharedSurface, RoundsToSizeClassesAndIsSealedAgainstResizing)
{
    auto writer = SurfaceWriter::create(800, 600, 2.0, 7);
    ASSERT_TRUE(writer.has_value());
    // 800 x 600 becomes 1024 x 768, and at four bytes a pixel a row takes 1024 * 4 = 4096 bytes.
    EXPECT_EQ(writer->info().widthPx, 1024);
    EXPECT_EQ(writer->info().heightPx, 768);
    EXPECT_EQ(writer->info().stride, 4096);
    EXPECT_EQ(writer->info().generation, 7);
    // fits refuses sizes that are too small as well as too large: a height of 513 still belongs to
    // this surface, 512 no longer does, and a width of 1025 exceeds it.
    EXPECT_TRUE(writer->fits(1024, 513));
    EXPECT_FALSE(writer->fits(1025, 600));
    EXPECT_FALSE(writer->fits(800, 512));
    // Neither side can change the segment's size under the other's mapping.
    EXPECT_NE(::ftruncate(writer->fd(), 4096), 0);
    EXPECT_NE(::ftruncate(writer->fd(), 1 << 30), 0);
    EXPECT_NE(::fcntl(writer->fd(), F_ADD_SEALS, F_SEAL_WRITE), 0);
}

TEST(SharedSurface, HandsTheNewestFrameOverOnce)
{
    auto writer = SurfaceWriter::create(300, 200, 1.0, 1);
    ASSERT_TRUE(writer.has_value());
    SurfaceReader reader = readerFor(*writer);
    EXPECT_FALSE(reader.takeNewest().has_value());

    const QSize size(300, 200);
    writer->publish(frameOf(size, Qt::red), 1, QRegion(0, 0, 300, 200));
    // Published before the reader took the red frame, so blue replaces it and red is never seen.
    writer->publish(frameOf(size, Qt::blue), 2, QRegion(0, 0, 300, 200));
    std::optional<QImage> newest = reader.takeNewest();
    ASSERT_TRUE(newest.has_value());
    // The picture keeps its published 300 x 200, whatever size the segment was rounded to.
    EXPECT_EQ(newest->size(), size);
    EXPECT_EQ(newest->pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(reader.sequence(), 2u);
    // Taking a frame uses it up; without another publish there is nothing new.
    EXPECT_FALSE(reader.takeNewest().has_value());
}

TEST(SharedSurface, DamageOnlyCopiesStillGiveTheWholeFrameInEverySlot)
{
    auto writer = SurfaceWriter::create(256, 256, 1.0, 1);
    ASSERT_TRUE(writer.has_value());
    SurfaceReader reader = readerFor(*writer);
    QImage source = frameOf(QSize(256, 256), Qt::white);
    writer->publish(source, 1, QRegion(source.rect()));
    // Counting starts after the first publish, so that whole copy is not part of the sum.
    std::int64_t copiedPixels = 0;
    // The squares run from (32, 16) to (192, 96) and are 20 wide, so they stay inside the 256 x
    // 256 picture.
    for (std::uint64_t sequence = 2; sequence <= 12; ++sequence) {
        // Each frame changes one square; the slot it lands in missed the frames before it.
        const QRect changed(int(sequence) * 16, int(sequence) * 8, 20, 20);
        // The temporary painter ends with this statement, so the drawing is finished before
        // publish reads the image.
        QPainter(&source).fillRect(changed, QColor::fromHsv(int(sequence) * 30, 255, 255));
        writer->publish(source, sequence, QRegion(changed));
        for (const QRect& rect : writer->lastCopied())
            copiedPixels += std::int64_t(rect.width()) * rect.height();
        // The reader takes only some of the frames, as the editor does between its own.
        if (sequence % 3 == 0) {
            std::optional<QImage> shown = reader.takeNewest();
            ASSERT_TRUE(shown.has_value());
            // Comparing the whole image also covers the squares of frames the reader skipped:
            // frame 6 must contain those of 4 and 5.
            EXPECT_EQ(*shown, source) << "frame " << sequence;
        }
    }
    // Each of the other two slots is filled whole once; after that only damage is copied.
    EXPECT_LT(copiedPixels, 3 * 256 * 256);
}

TEST(SharedSurface, RefusesSegmentsThatDoNotMatchTheirDescription)
{
    auto writer = SurfaceWriter::create(256, 256, 1.0, 1);
    ASSERT_TRUE(writer.has_value());
    SurfaceInfo bigger = writer->info();
    // The segment was made for 256 rows, so mapping this height would reach past its end.
    bigger.heightPx = 4096;
    EXPECT_FALSE(SurfaceReader::map(OwnedFd(::dup(writer->fd())), bigger).has_value());
    SurfaceInfo narrowStride = writer->info();
    // A row of 256 pixels needs 1024 bytes; with 16, rows would overlap.
    narrowStride.stride = 16;
    EXPECT_FALSE(SurfaceReader::map(OwnedFd(::dup(writer->fd())), narrowStride).has_value());

    // A segment the guest could still shrink under the editor.
    OwnedFd unsealed(::memfd_create("unsealed", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    // One 4096-byte header and three slots of 1024 * 256 bytes, exactly what the description below
    // needs. The size is therefore right and only the missing seals can cause the refusal.
    ASSERT_EQ(::ftruncate(unsealed.get(), 4096 + 3 * 1024 * 256), 0);
    SurfaceInfo info{1, 256, 256, 1024, 1.0};
    auto refused = SurfaceReader::map(std::move(unsealed), info);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.contains(u"sealed"));
}

TEST(SharedSurface, AGuestScribblingOverItsHeaderSpoilsOnlyItsOwnPicture)
{
    auto writer = SurfaceWriter::create(256, 256, 1.0, 1);
    ASSERT_TRUE(writer.has_value());
    SurfaceReader reader = readerFor(*writer);
    // What a hostile guest could write: slot 3 (none), and sizes beyond the segment.
    void* header = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, writer->fd(), 0);
    ASSERT_NE(header, MAP_FAILED);
    auto* words = static_cast<std::uint32_t*>(header);
    // The low two bits give slot 3, while the slots are 0 to 2, so no frame may come out.
    words[16] = 0xFFFFFFFFu;
    EXPECT_FALSE(reader.takeNewest().has_value());
    // This names slot 1, which exists, so the reader does take it and has to cope with the sizes
    // written next.
    words[16] = 0x4 | 1;
    words[32 + 4] = 100000; // slot 1's width
    words[32 + 5] = 100000;
    std::optional<QImage> clamped = reader.takeNewest();
    ASSERT_TRUE(clamped.has_value());
    // The reader goes by the size it was mapped with, not by the 100000 found in the shared
    // header.
    EXPECT_EQ(clamped->size(), QSize(256, 256));
    ::munmap(header, 4096);
}

} // namespace
} // namespace quorl
