/*
 * Moves finished frames from one writer to one reader through shared memory, with an atomic word
 * in the segment's header deciding which side owns which slot. create() makes, sizes, seals and
 * maps the segment; map() checks and maps the same memory for the other side. The three slot
 * numbers are split between m_back, m_front and the hand-over word, and publish() and takeNewest()
 * swap their own number for the one in the word. Pixels and the slot's size and sequence are
 * written before that swap, so whoever receives a slot finds it complete.
 */
#include "guest_view_plugin/shared_surface.h"

#include <QPainter>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

constexpr std::int64_t kHeaderBytes = 4096;
constexpr std::uint32_t kMagic = 0x46525351; // "QSRF"
constexpr std::uint32_t kFreshBit = 0x4;
constexpr std::uint32_t kSlotMask = 0x3;
// How many frames of damage the writer remembers; a slot older than that is copied whole.
constexpr std::size_t kDamageHistory = 6;

struct SlotHeader {
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t sequence;
};

// Both sides read the same bytes, so the layout must match between them. The six fields and
// `reserved` fill 24 + 40 = 64 bytes, which puts handOver at byte 64 and the slot entries at byte
// 128, outside the atomic's own 64-byte block.
struct SegmentHeader {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t stride;
    std::uint32_t slots;
    std::uint32_t reserved[10];
    // Bits 0-1: the slot last published (or handed back by the reader); bit 2: not yet taken.
    std::atomic<std::uint32_t> handOver;
    std::uint32_t reserved2[15];
    SlotHeader slot[kSurfaceSlots];
};
static_assert(sizeof(SegmentHeader) <= kHeaderBytes);
// An atomic that fell back on a lock could keep that lock outside the segment, where the other
// side would not see it.
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

SegmentHeader& headerOf(const SurfaceMapping& mapping)
{
    return *reinterpret_cast<SegmentHeader*>(mapping.bytes());
}

unsigned char* slotPixels(const SurfaceMapping& mapping, const SurfaceInfo& info, int slot)
{
    // The product is taken in 64 bits: in the largest class slot 2 starts 2 * 65536 * 16384 =
    // 2147483648 bytes past the header, one more than an int can hold.
    return mapping.bytes() + kHeaderBytes + std::int64_t(slot) * info.stride * info.heightPx;
}

Error surfaceError(const QString& message)
{
    return Error(QStringLiteral("surface"), message);
}

// Reads errno, so it must run straight after the failing call, before another call can overwrite
// it.
Error systemError(const char* what)
{
    return surfaceError(QString::fromLatin1(what) + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(errno)));
}

Result<std::shared_ptr<SurfaceMapping>> mapShared(int fd, std::int64_t size)
{
    // Both sides need PROT_WRITE, because the reader also stores its slot number in the header.
    void* address = ::mmap(nullptr, std::size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED)
        return tl::unexpected(systemError("mmap"));
    return std::make_shared<SurfaceMapping>(address, size);
}

} // namespace

int surfaceSizeClass(int side)
{
    const int clamped = std::clamp(side, 1, kMaxSurfaceSide);
    // Rounds up by integer division: 1 and 256 give 256, 257 gives 512. A side of zero or less
    // counts as 1, and one above the limit as the limit.
    return (clamped + kSurfaceSizeStep - 1) / kSurfaceSizeStep * kSurfaceSizeStep;
}

std::int64_t surfaceSegmentBytes(int widthPx, int heightPx, int stride)
{
    (void)widthPx;
    return kHeaderBytes + std::int64_t(kSurfaceSlots) * stride * heightPx;
}

SurfaceMapping::~SurfaceMapping()
{
    ::munmap(m_address, std::size_t(m_size));
}

// ---- Writer (guest)

Result<SurfaceWriter> SurfaceWriter::create(int widthPx, int heightPx, double dpr,
                                            std::int64_t generation)
{
    SurfaceWriter writer;
    writer.m_info = {generation, surfaceSizeClass(widthPx), surfaceSizeClass(heightPx), 0, dpr};
    writer.m_info.stride = writer.m_info.widthPx * 4;
    const std::int64_t size =
        surfaceSegmentBytes(writer.m_info.widthPx, writer.m_info.heightPx, writer.m_info.stride);
    writer.m_fd = OwnedFd(::memfd_create("quorl-preview-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!writer.m_fd.isOpen())
        return tl::unexpected(systemError("memfd_create"));
    // The size has to be set before the seals go on, since F_SEAL_GROW would make this call fail.
    // The new bytes read as zero, so the slot entries start out empty.
    if (::ftruncate(writer.m_fd.get(), size) != 0)
        return tl::unexpected(systemError("ftruncate"));
    // F_SEAL_SEAL fixes the set of seals from here on. Writing stays possible, which the shared
    // mapping needs.
    if (::fcntl(writer.m_fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return tl::unexpected(systemError("F_ADD_SEALS"));
    Result<std::shared_ptr<SurfaceMapping>> mapping = mapShared(writer.m_fd.get(), size);
    if (!mapping)
        return tl::unexpected(mapping.error());
    writer.m_mapping = std::move(*mapping);
    SegmentHeader& header = headerOf(*writer.m_mapping);
    header.magic = kMagic;
    header.version = 1;
    header.width = std::uint32_t(writer.m_info.widthPx);
    header.height = std::uint32_t(writer.m_info.heightPx);
    header.stride = std::uint32_t(writer.m_info.stride);
    header.slots = kSurfaceSlots;
    // Slot 1 waits in the word without the fresh bit, the writer starts with slot 0 and the reader
    // with m_front = 2, so no two holders share a slot. Swapping valid numbers keeps it that way.
    header.handOver.store(1, std::memory_order_release);
    writer.m_back = 0;
    return writer;
}

bool SurfaceWriter::fits(int widthPx, int heightPx) const
{
    // Compares classes for equality, so a frame of a smaller class does not fit either: 200 x 200
    // is refused by a 512 x 512 segment although there is room.
    return surfaceSizeClass(widthPx) == m_info.widthPx &&
           surfaceSizeClass(heightPx) == m_info.heightPx;
}

void SurfaceWriter::publish(const QImage& frame, std::uint64_t sequence, const QRegion& damage)
{
    const QSize size = frame.size();
    const QRect full(QPoint(0, 0), size);
    // What the slot lacks: everything when it holds a frame of another size or one older than
    // the remembered damage, else the damage of every frame after the one it holds.
    QRegion copy = damage.intersected(full);
    const std::uint64_t held = m_slotSequence[m_back];
    // The history must reach back to the frame after the held one. With held = 3, entries 4 to 9
    // are enough to bring the slot up to frame 10, while entries 5 to 10 have lost frame 4 and
    // force a full copy for frame 11.
    const bool knownHistory = held != 0 && m_slotSize[m_back] == size && !m_history.empty() &&
                              m_history.front().first <= held + 1;
    if (!knownHistory) {
        copy = full;
    } else {
        for (const auto& [frameSequence, frameDamage] : m_history)
            if (frameSequence > held)
                copy += frameDamage;
        copy &= full;
    }
    // This frame's damage is already part of `copy`; it is remembered for the other slots, which
    // will lack it when their turn comes.
    m_history.emplace_back(sequence, damage.intersected(full));
    if (m_history.size() > kDamageHistory)
        m_history.erase(m_history.begin());

    QImage target(slotPixels(*m_mapping, m_info, m_back), size.width(), size.height(),
                  m_info.stride, QImage::Format_ARGB32_Premultiplied);
    const QImage source = frame.format() == QImage::Format_ARGB32_Premultiplied
                              ? frame
                              : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // QRect's bottom() is the last row inside the rectangle, hence the <=. A 20 x 2 rectangle at
    // (10, 5) copies 80 bytes from byte 40 of rows 5 and 6.
    for (const QRect& rect : copy) {
        const int bytes = rect.width() * 4;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::memcpy(target.scanLine(y) + rect.left() * 4,
                        source.constScanLine(y) + rect.left() * 4, std::size_t(bytes));
    }
    m_lastCopied = copy;
    m_slotSequence[m_back] = sequence;
    m_slotSize[m_back] = size;

    m_lastPublished = m_back;
    SegmentHeader& header = headerOf(*m_mapping);
    // Must come before the exchange, whose release ordering makes the pixels and this entry
    // visible to a reader that acquires the slot.
    header.slot[m_back] = {std::uint32_t(size.width()), std::uint32_t(size.height()), sequence};
    // The fresh bit is still set in `previous` when the reader never took that frame; the slot is
    // then reused and the frame dropped. With no reads, slots 0 and 1 alternate. Once the reader
    // has taken 0 it leaves 2 behind, and the next publish gets 2.
    const std::uint32_t previous =
        header.handOver.exchange(std::uint32_t(m_back) | kFreshBit, std::memory_order_acq_rel);
    // The editor hands back a slot it is done with; a value that names no slot (it cannot come
    // from the editor) restarts at slot 0.
    const int handedBack = int(previous & kSlotMask);
    m_back = handedBack < kSurfaceSlots ? handedBack : 0;
}

QImage SurfaceWriter::lastPublished() const
{
    if (m_lastPublished < 0)
        return QImage();
    const QSize size = m_slotSize[m_lastPublished];
    return QImage(slotPixels(*m_mapping, m_info, m_lastPublished), size.width(), size.height(),
                  m_info.stride, QImage::Format_ARGB32_Premultiplied);
}

// ---- Reader (editor)

Result<SurfaceReader> SurfaceReader::map(OwnedFd fd, const SurfaceInfo& info)
{
    if (info.widthPx < 1 || info.heightPx < 1 || info.widthPx > kMaxSurfaceSide ||
        info.heightPx > kMaxSurfaceSide || info.stride < info.widthPx * 4 || info.stride % 4 != 0)
        return tl::unexpected(surfaceError(QStringLiteral("the surface's size is out of range")));
    // Checked before the size, which is worth comparing once it can no longer change. A descriptor
    // without support for seals gives -1.
    const int seals = ::fcntl(fd.get(), F_GET_SEALS);
    if (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_GROW)) != (F_SEAL_SHRINK | F_SEAL_GROW))
        return tl::unexpected(
            surfaceError(QStringLiteral("the surface is not sealed against resizing")));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return tl::unexpected(systemError("fstat"));
    const std::int64_t size = surfaceSegmentBytes(info.widthPx, info.heightPx, info.stride);
    if (std::int64_t(status.st_size) < size)
        return tl::unexpected(surfaceError(QStringLiteral("the surface is smaller than it says")));
    Result<std::shared_ptr<SurfaceMapping>> mapping = mapShared(fd.get(), size);
    if (!mapping)
        return tl::unexpected(mapping.error());
    SurfaceReader reader;
    reader.m_info = info;
    // The mapping stays valid without the descriptor, so the reader does not keep `fd`.
    reader.m_mapping = std::move(*mapping);
    return reader;
}

std::optional<QImage> SurfaceReader::takeNewest()
{
    SegmentHeader& header = headerOf(*m_mapping);
    // Exchanging with nothing new would trade the reader's slot for an older one, so a load looks
    // first. If the writer publishes again in between, the exchange simply takes the newer frame.
    if (!(header.handOver.load(std::memory_order_acquire) & kFreshBit))
        return std::nullopt;
    const std::uint32_t taken =
        header.handOver.exchange(std::uint32_t(m_front), std::memory_order_acq_rel);
    const int slot = int(taken & kSlotMask);
    if (slot >= kSurfaceSlots)
        return std::nullopt;
    m_front = slot;
    // Copied once, so the values clamped below are the values used, even if the entry in shared
    // memory changes meanwhile.
    const SlotHeader described = header.slot[slot];
    const int width = int(std::min<std::uint32_t>(described.width, std::uint32_t(m_info.widthPx)));
    const int height =
        int(std::min<std::uint32_t>(described.height, std::uint32_t(m_info.heightPx)));
    if (width < 1 || height < 1)
        return std::nullopt;
    m_sequence = described.sequence;
    // The deep copy is needed because this slot goes back to the writer at the next take and is
    // then drawn over.
    QImage image = QImage(slotPixels(*m_mapping, m_info, slot), width, height, m_info.stride,
                          QImage::Format_ARGB32_Premultiplied)
                       .copy();
    image.setDevicePixelRatio(m_info.dpr > 0 ? m_info.dpr : 1.0);
    return image;
}

} // namespace quorl
