#pragma once

// The guest's frames in shared memory: one memfd segment per size class (sides rounded up to
// 256 pixels), sealed so that its size never changes, holding a header and three slots of
// ARGB32-premultiplied pixels. Triple buffering: the guest draws into its own slot and publishes
// it with one atomic exchange of the header's hand-over word; the editor takes the newest slot
// with one exchange of its own. Neither side ever waits for the other.
//
// The editor trusts nothing the guest writes: slot numbers and sizes read from the segment are
// clamped to the segment it mapped and checked the size of, and it copies a slot out before
// showing it, so a guest scribbling over its own segment spoils only its own picture. The seals
// keep the guest from truncating the segment under the editor's mapping (which would raise
// SIGBUS in the editor).
//
// SurfaceWriter (guest) and SurfaceReader (editor) are each used by one thread at a time.

#include "ipc/owned_fd.h"

#include "base/result.h"

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorl {

// What "__surface" says of a segment.
struct SurfaceInfo {
    std::int64_t generation = 0;
    // The size class: the largest frame the segment holds.
    int widthPx = 0;
    int heightPx = 0;
    int stride = 0;
    double dpr = 1.0;
};

inline constexpr int kSurfaceSizeStep = 256;
inline constexpr int kSurfaceSlots = 3;
// The largest side a segment may have.
inline constexpr int kMaxSurfaceSide = 16384;

// The size class of a frame's side.
[[nodiscard]] int surfaceSizeClass(int side);
// The bytes of a segment of that class.
[[nodiscard]] std::int64_t surfaceSegmentBytes(int widthPx, int heightPx, int stride);

// A mapped segment; unmapped when destroyed.
class SurfaceMapping {
public:
    SurfaceMapping(void* address, std::int64_t size)
        : m_address(address)
        , m_size(size)
    {}
    ~SurfaceMapping();
    SurfaceMapping(const SurfaceMapping&) = delete;
    SurfaceMapping& operator=(const SurfaceMapping&) = delete;

    [[nodiscard]] unsigned char* bytes() const { return static_cast<unsigned char*>(m_address); }
    [[nodiscard]] std::int64_t size() const { return m_size; }

private:
    void* m_address;
    std::int64_t m_size;
};

class SurfaceWriter {
public:
    // A new sealed segment big enough for frames of `widthPx` x `heightPx`.
    [[nodiscard]] static Result<SurfaceWriter> create(int widthPx, int heightPx, double dpr,
                                                      std::int64_t generation);

    [[nodiscard]] const SurfaceInfo& info() const { return m_info; }
    [[nodiscard]] int fd() const { return m_fd.get(); }
    // Whether a frame of this size fits this segment's class.
    [[nodiscard]] bool fits(int widthPx, int heightPx) const;

    // Copies what of `frame` its slot lacks (`damage` of this frame and the damage of the frames
    // the slot missed) and publishes the slot. `frame` must fit.
    void publish(const QImage& frame, std::uint64_t sequence, const QRegion& damage);

    // A view of the frame published last (valid while this writer lives and publishes nothing
    // else); null before the first.
    [[nodiscard]] QImage lastPublished() const;

    // The device pixels the last publish copied.
    [[nodiscard]] const QRegion& lastCopied() const { return m_lastCopied; }

private:
    SurfaceWriter() = default;

    SurfaceInfo m_info;
    OwnedFd m_fd;
    std::shared_ptr<SurfaceMapping> m_mapping;
    int m_back = 0;
    int m_lastPublished = -1;
    // For each slot the sequence of the frame it holds, 0 for none.
    std::uint64_t m_slotSequence[kSurfaceSlots] = {};
    QSize m_slotSize[kSurfaceSlots];
    // The damage of the recent frames, newest last.
    std::vector<std::pair<std::uint64_t, QRegion>> m_history;
    QRegion m_lastCopied;
};

class SurfaceReader {
public:
    // Maps the segment `fd` that "__surface" described; fails when the description does not fit
    // the segment, the segment is not sealed against shrinking and growing, or it cannot be
    // mapped.
    [[nodiscard]] static Result<SurfaceReader> map(OwnedFd fd, const SurfaceInfo& info);

    [[nodiscard]] const SurfaceInfo& info() const { return m_info; }

    // A copy of the newest frame if the guest published one since the last call.
    [[nodiscard]] std::optional<QImage> takeNewest();
    // The sequence of the frame takeNewest() last answered.
    [[nodiscard]] std::uint64_t sequence() const { return m_sequence; }

private:
    SurfaceReader() = default;

    SurfaceInfo m_info;
    std::shared_ptr<SurfaceMapping> m_mapping;
    int m_front = 2;
    std::uint64_t m_sequence = 0;
};

} // namespace quorl
