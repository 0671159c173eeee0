/*
 * Turns measured frame durations into one comma-separated line of Russian text. Without frames,
 * the parts about the worst and the long ones are left out.
 */
#include "preview/frame_report.h"

#include "base/number_text.h"

#include <QStringList>

#include <algorithm>

namespace quorl {

namespace {

constexpr std::int64_t kLongFrameMs = 16;

} // namespace

QString describeFrames(const std::vector<Duration>& durations, int tickers, double seconds)
{
    const auto frames = std::int64_t(durations.size());
    QStringList parts;
    // seconds must be above zero, since the rate divides by it: 120 frames in 2 seconds make 60 a
    // second.
    parts << u"кадров "_qs + intToText(frames) + u" за "_qs + doubleToText(seconds) + u"с ("_qs +
                 formatFixed(double(frames) / seconds, 1) + u"/с)"_qs;
    if (frames > 0) {
        std::int64_t worst = 0;
        std::int64_t longer = 0;
        for (const Duration duration : durations) {
            const std::int64_t ms = duration.inMilliseconds();
            worst = std::max(worst, ms);
            // Strictly longer: a frame of exactly 16 ms is not counted.
            if (ms > kLongFrameMs)
                ++longer;
        }
        parts << u"худший "_qs + intToText(worst) + u" мс"_qs;
        parts << u"дольше "_qs + intToText(kLongFrameMs) + u" мс — "_qs + intToText(longer);
    }
    parts << u"тикеров "_qs + intToText(tickers);
    return parts.join(u", "_qs);
}

} // namespace quorl
