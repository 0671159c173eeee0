/*
 * Opens each media library at most once per process and finds functions in it by name. symbolOf,
 * isAvailable and loadError all go through opened, which fills the library's entry on first use
 * and hands back the same entry afterwards, so a failed open is remembered and not tried again. No
 * handle is ever closed, so the addresses handed out stay valid.
 */
#include "media_libraries/media_libraries.h"

#include "base/log_sink.h"

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
#include <libswscale/version_major.h>
}

#include <dlfcn.h>

#include <array>
#include <mutex>

namespace quorl::media_libraries {

namespace {

// Relies on pulseSimple being the last enumerator; one added after it would index past the array.
constexpr std::size_t kLibraryCount = std::size_t(Library::pulseSimple) + 1;

struct OpenedLibrary {
    std::once_flag once;
    void* handle = nullptr;
    QString error;
};

std::array<OpenedLibrary, kLibraryCount>& openedLibraries()
{
    static std::array<OpenedLibrary, kLibraryCount> libraries;
    return libraries;
}

OpenedLibrary& opened(Library library)
{
    OpenedLibrary& entry = openedLibraries()[std::size_t(library)];
    std::call_once(entry.once, [&] {
        // Local: the library's symbols stay out of the program's global scope, so nothing
        // else binds to them by accident; its own dependencies load with it as before.
        entry.handle = dlopen(fileNameOf(library), RTLD_NOW | RTLD_LOCAL);
        if (entry.handle)
            return;
        // dlerror clears its message once read, so it is called a single time, straight after the
        // failure.
        const char* reason = dlerror();
        entry.error = QString::fromLocal8Bit(reason ? reason : fileNameOf(library));
        logEvent(
            LogLevel::Warning, u"media",
            u"could not open %1: %2"_qs.arg(QLatin1StringView(fileNameOf(library)), entry.error));
    });
    return entry;
}

} // namespace

const char* fileNameOf(Library library)
{
    // The major versions come from the headers, since a library of another major version may lay
    // out its structs differently.
    switch (library) {
    case Library::avformat:
        return "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
    case Library::avcodec:
        return "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
    case Library::avutil:
        return "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
    case Library::swresample:
        return "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
    case Library::swscale:
        return "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
    case Library::pulse:
        return "libpulse.so.0";
    case Library::pulseSimple:
        return "libpulse-simple.so.0";
    }
    return "";
}

void* symbolOf(Library library, const char* name)
{
    OpenedLibrary& entry = opened(library);
    // A null handle equals RTLD_DEFAULT in glibc, so dlsym would search the program's global scope
    // instead of failing.
    if (!entry.handle)
        return nullptr;
    void* symbol = dlsym(entry.handle, name);
    if (!symbol) {
        logEvent(LogLevel::Warning, u"media",
                 u"%1 has no %2"_qs.arg(QLatin1StringView(fileNameOf(library)),
                                        QLatin1StringView(name)));
    }
    return symbol;
}

bool isAvailable(Library library)
{
    return opened(library).handle != nullptr;
}

QString loadError(Library library)
{
    return opened(library).error;
}

} // namespace quorl::media_libraries
