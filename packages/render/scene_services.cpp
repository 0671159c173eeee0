/*
 * Keeps each engine's table of scene services and turns a sound mix into a WAV file. The bytes are
 * built whole in memory, a 44-byte header and then the samples, before anything is written to
 * disk.
 */
#include "render/scene_services.h"

#include "render/motion/scene_walks.h"

#include "engine/engine_context.h"
#include "fs/files.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace quorl {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;

// Lowest byte first, whatever the machine's own order: 48000 (0xBB80) at width 4 becomes 80 BB 00
// 00.
void appendLittleEndian(QByteArray& bytes, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

qint16 pcm16(float sample)
{
    // Only NaN differs from itself; it becomes silence, since rounding it has no defined result.
    if (!(sample == sample))
        return 0;
    if (sample >= 1.0f)
        return 32767;
    if (sample <= -1.0f)
        return -32768;
    // Each sign has its own scale because the 16-bit range is uneven: 0.5 gives 16383.5, rounded
    // to 16384, and -0.5 gives -16384.
    const double scaled = sample >= 0 ? double(sample) * 32767.0 : double(sample) * 32768.0;
    return qint16(std::lround(scaled));
}

} // namespace

namespace {

// Every engine starts with the walks of the motion components; tests put fakes over them.
struct SceneServicesSlot {
    SceneServices services = motionSceneServices();
};

} // namespace

SceneServices& SceneServices::current()
{
    return EngineContext::require().slot<SceneServicesSlot>().services;
}

QByteArray audioMixWavBytes(const QuorlAudioMix& mix)
{
    const quint32 dataBytes = quint32(mix.samples.size() * kBytesPerSample);
    QByteArray bytes;
    bytes.reserve(int(44 + dataBytes));
    bytes.append("RIFF");
    // The RIFF size leaves out its own 8-byte start, so it is 44 - 8 plus the data: 4 samples make
    // 8 data bytes and a size of 44.
    appendLittleEndian(bytes, 36 + dataBytes, 4);
    bytes.append("WAVEfmt ");
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2); // PCM
    appendLittleEndian(bytes, kChannels, 2);
    appendLittleEndian(bytes, kSampleRate, 4);
    appendLittleEndian(bytes, kSampleRate * kChannels * kBytesPerSample, 4);
    appendLittleEndian(bytes, kChannels * kBytesPerSample, 2);
    appendLittleEndian(bytes, 8 * kBytesPerSample, 2);
    bytes.append("data");
    appendLittleEndian(bytes, dataBytes, 4);
    for (const float sample : mix.samples)
        appendLittleEndian(bytes, quint16(pcm16(sample)), 2);
    return bytes;
}

Result<void> writeAudioMixToWav(const QuorlAudioMix& mix, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(u"render.sceneAudio"_qs, u"cannot create the folder "_qs + folder);
    return writeFileAtomically(path, audioMixWavBytes(mix));
}

} // namespace quorl
