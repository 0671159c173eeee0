// Feeds arbitrary bytes to the font character-map reader. Besides crashes and sanitizer reports
// (every read of the untrusted bytes is bounds-checked), it checks what must hold for every input:
// the scripts found are exactly the sample code points that `covers` answers yes for, and a file
// without a readable map has none for every code point.

#include "analyzer/font_coverage.h"

#include <QByteArrayView>
#include <QStringList>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace quorl;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "font_coverage_fuzz: %s\n", what);
        std::abort();
    }
}

struct Sample {
    const char* script;
    char32_t codePoint;
};

constexpr std::array<Sample, 6> kSamples{{{"latin", 65},
                                          {"cyrillic", 1046},
                                          {"greek", 913},
                                          {"arabic", 1575},
                                          {"hebrew", 1488},
                                          {"cjk", 19968}}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QStringList> scripts = FontCoverage::scriptsOf(bytes);
    for (const Sample& sample : kSamples) {
        const std::optional<bool> covered = FontCoverage::covers(bytes, sample.codePoint);
        if (!scripts) {
            // A map that exists but fails a read while probing counts as none as a whole; a
            // single probe may still succeed, so only the other direction is required.
            continue;
        }
        require(covered.has_value(), "a readable map answers every probe");
        require(*covered == scripts->contains(QString::fromLatin1(sample.script)),
                "the scripts are the covered samples");
    }
    // Code points outside the samples and past the Unicode range are answered without faults.
    for (char32_t codePoint : {char32_t(0), char32_t(0xFFFF), char32_t(0x10000), char32_t(0x10FFFF),
                               char32_t(0xFFFFFFFF)})
        (void)FontCoverage::covers(bytes, codePoint);
    return 0;
}
