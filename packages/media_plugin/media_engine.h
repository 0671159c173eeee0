#pragma once

// The media engine's registry and the player back-end contract. Media plug-ins register with the
// engine's MediaEngineManager at start-up; MediaEngine::initialize readies them in registration
// order and drops those that fail. A player back-end plays one medium at a time and publishes
// its state, position and what it knows of the medium as broadcast streams.
//
// One manager per engine (an engine-context slot); engine thread only.

#include "async/stream.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

enum class MediaSourceType { network, stream, file };

struct MediaSource {
    QString uri;
    MediaSourceType type = MediaSourceType::network;

    [[nodiscard]] static MediaSource network(QString uri);
    [[nodiscard]] static MediaSource stream(QString uri);
    [[nodiscard]] static MediaSource file(QString uri);
    // "MediaSource(type: network, uri: ...)".
    [[nodiscard]] QString toString() const;
    friend bool operator==(const MediaSource&, const MediaSource&) = default;
};

// In the order the plug-in reports them by index.
enum class PlayerState { idle, loading, buffering, playing, paused, ended, error };

struct MediaInfo {
    std::optional<Duration> duration;
    std::optional<int> width;
    std::optional<int> height;
    friend bool operator==(const MediaInfo&, const MediaInfo&) = default;
};

class MediaEnginePlugin {
public:
    virtual ~MediaEnginePlugin();
    // Readies the plug-in; a failure drops it from the registry.
    [[nodiscard]] virtual Task<Result<void>> initialize();
};

class PlayerBackend : public MediaEnginePlugin {
public:
    [[nodiscard]] virtual Task<Result<void>> open(MediaSource source) = 0;
    [[nodiscard]] virtual Task<Result<void>> play() = 0;
    [[nodiscard]] virtual Task<Result<void>> pause() = 0;
    [[nodiscard]] virtual Task<Result<void>> stop() = 0;
    [[nodiscard]] virtual Task<Result<void>> seek(Duration position) = 0;
    // 0 silent, 1 full.
    [[nodiscard]] virtual Task<Result<void>> setVolume(double volume) = 0;

    [[nodiscard]] virtual Stream<PlayerState> stateStream() const = 0;
    [[nodiscard]] virtual Stream<Duration> positionStream() const = 0;
    [[nodiscard]] virtual Stream<MediaInfo> mediaInfoStream() const = 0;
    // The external texture of the video; only back-ends that show video have one.
    [[nodiscard]] virtual std::optional<Stream<std::optional<std::int64_t>>>
    textureIdStream() const
    {
        return std::nullopt;
    }
};

class MediaEngineRegistry {
public:
    void add(std::shared_ptr<MediaEnginePlugin> plugin);
    void remove(const std::shared_ptr<MediaEnginePlugin>& plugin);
    // A copy, in registration order.
    [[nodiscard]] std::vector<std::shared_ptr<MediaEnginePlugin>> getAll() const;
    // The first registered plug-in of kind T, or none.
    template <class T> [[nodiscard]] std::shared_ptr<T> getFirst() const
    {
        for (const auto& plugin : m_plugins)
            if (auto typed = std::dynamic_pointer_cast<T>(plugin))
                return typed;
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<MediaEnginePlugin>> m_plugins;
};

class MediaEngineManager {
public:
    [[nodiscard]] MediaEngineRegistry& registry() { return m_registry; }

private:
    MediaEngineRegistry m_registry;
};

namespace MediaEngine {
// The current engine's manager.
[[nodiscard]] MediaEngineManager& manager();
// Awaits every registered plug-in's initialize in order; a failing one is removed.
[[nodiscard]] Task<> initialize();
} // namespace MediaEngine

} // namespace quorl
