/*
 * Checks two helpers of the page's screencast: the wrapping of raw RGBA pixels into a BMP image,
 * read back field by field at fixed offsets, and the scrollbar style for phones and desktops.
 */
#include "web_preview/web_page_screencast.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(BmpFromRgba, WritesAVersionFourHeaderWithRowsTopDown)
{
    const QByteArray rgba("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    const QByteArray bmp = bmpFromRgba(rgba, 2, 1);
    // 14 bytes of file header and 108 of version 4 header make 122; two pixels of 4 bytes add 8.
    ASSERT_EQ(bmp.size(), 122 + 8);
    const auto u32 = [&bmp](int at) {
        return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bmp.constData()) + at);
    };
    const auto u16 = [&bmp](int at) {
        return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(bmp.constData()) + at);
    };
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(u32(2), 130u);
    EXPECT_EQ(u32(10), 122u);
    EXPECT_EQ(u32(14), 108u);
    EXPECT_EQ(u32(18), 2u);
    EXPECT_EQ(qint32(u32(22)), -1) << "a negative height: the first row is the top one";
    EXPECT_EQ(u16(26), 1u);
    EXPECT_EQ(u16(28), 32u);
    EXPECT_EQ(u32(30), 3u) << "bit fields";
    EXPECT_EQ(u32(34), 8u);
    // The red mask covers the lowest byte and the alpha mask the highest, which is RGBA order in
    // little-endian memory, so the pixels go in unchanged.
    EXPECT_EQ(u32(54), 0x000000FFu);
    EXPECT_EQ(u32(66), 0xFF000000u);
    EXPECT_EQ(bmp.mid(70, 4), QByteArray("BGRs"));
    EXPECT_EQ(bmp.mid(122), rgba);
}

TEST(ScrollbarStyle, IsNarrowForAPhoneAndPaddedForADesktop)
{
    EXPECT_TRUE(scrollbarStyle(true).startsWith(u"::-webkit-scrollbar{width:12px;height:12px;"));
    EXPECT_FALSE(scrollbarStyle(true).contains(u"border:3px"));
    // The transparent border takes 3px on each side, so 22px leaves 16px of visible thumb.
    EXPECT_TRUE(scrollbarStyle(false).startsWith(u"::-webkit-scrollbar{width:22px;height:22px;"));
    EXPECT_EQ(scrollbarStyle(false).count(u"border:3px solid transparent;background-clip:padding-box;"), 2);
}

} // namespace
} // namespace quorl
