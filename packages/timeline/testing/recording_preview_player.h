#pragma once

// A stand-in for the editor's player of a scene's sound, for tests: every call is written into
// `calls` ("load PATH", "play MS", "pause", "seek MS", "scrub SPEED", "endScrub MS", "stop") and
// succeeds. Header only; it adds nothing to the timeline's library.

#include "render/scene_media_hosts.h"

#include <QStringList>

namespace quorl::timeline_testing {

class RecordingPreviewPlayer final : public QuorlPreviewAudio {
public:
    Task<Result<void>> load(QString path) override { return record(u"load "_qs + path); }
    Task<Result<void>> play(Duration at) override { return record(u"play "_qs + ms(at)); }
    Task<Result<void>> pause() override { return record(u"pause"_qs); }
    Task<Result<void>> seek(Duration at) override { return record(u"seek "_qs + ms(at)); }
    Task<Result<void>> scrub(double speed) override
    {
        return record(u"scrub "_qs + QString::number(speed));
    }
    Task<Result<void>> endScrub(Duration at) override { return record(u"endScrub "_qs + ms(at)); }
    Task<Result<void>> stop() override { return record(u"stop"_qs); }

    QStringList calls;

private:
    static QString ms(Duration d) { return QString::number(d.inMilliseconds()); }
    Task<Result<void>> record(QString call)
    {
        calls << call;
        co_return Result<void>{};
    }
};

} // namespace quorl::timeline_testing
