#pragma once

// FFmpeg's and the Pulse client's libraries, opened when a program first calls into them rather
// than when it starts. Together they bring 81 shared libraries (codecs, network and hardware
// layers) that the loader would map and relocate at every start of every command, about 25 ms,
// though most commands play and decode nothing.
//
// The programs do not link these libraries: entry_points.cpp defines each FFmpeg and Pulse
// function the program calls, with the signature of the library's own header, and forwards to
// the library's definition, which it looks up on the first call. When a library cannot be
// opened, its functions answer as they do for a failure (an FFmpeg error code, a null pointer,
// no effect), and the reason is logged once.
//
// Safe to call from any thread.

#include <QString>

namespace quorl::media_libraries {

enum class Library { avformat, avcodec, avutil, swresample, swscale, pulse, pulseSimple };

// The file name the library is opened by: the soname of the version the program was built with.
[[nodiscard]] const char* fileNameOf(Library library);

// The address of the library's function (opening the library on the first call); null when the
// library or the function is missing.
[[nodiscard]] void* symbolOf(Library library, const char* name);

// Whether the library opens (opening it on the first call), and why not when it does not.
[[nodiscard]] bool isAvailable(Library library);
[[nodiscard]] QString loadError(Library library);

} // namespace quorl::media_libraries
