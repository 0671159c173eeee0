// Bytes from a guest's bridge: cut into frames in reads of varying size, each frame decoded as a
// method call, as the editor does with what a guest sends.

#include "guest_view_plugin/bridge_frames.h"

#include "engine_host/standard_method_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the size of the reads.
    const std::int64_t readSize = 1 + data[0];
    std::size_t at = 1;
    quorl::BridgeFrameReader reader;
    while (at < size) {
        const std::int64_t count =
            std::min<std::int64_t>({reader.wanted(), readSize, std::int64_t(size - at)});
        std::memcpy(reader.writePointer(), data + at, std::size_t(count));
        at += std::size_t(count);
        auto advanced = reader.advance(count);
        if (!advanced)
            break;
        if (*advanced)
            (void)quorl::decodeMethodCall(**advanced);
    }
    return 0;
}
