#pragma once

// The tool that lets an agent hear a span ("quorl_listen"): the scene's own mix or one project
// file, answered with a loudness report — where the sound is audible, its silences of 0.3 s or
// more, clipping (for the mix by its peak before the limiter), the overall level and a text
// envelope of about 60 steps.
//
// Free functions; the tool calls its handler on the calling engine's thread.

#include "mcp_tools/tool_set.h"

#include <optional>
#include <vector>

namespace quorl {

// What the preview hands back to listen to: interleaved samples (full scale ±1), where they
// start in the scene or file, the mix's peak before its limiter and a note.
struct ListenAudio {
    std::vector<float> samples;
    int sampleRate = 0;
    int channels = 0;
    double from = 0;
    std::optional<double> peak;
    std::optional<QString> note;
};

// The loudness report of `sound`, Markdown.
[[nodiscard]] QString listenReport(const ListenAudio& sound);

// The handler gets {"from", "to" (null when open), "path" (null for the scene mix)} and answers
// {"samples": float32 bytes, "sampleRate", "channels", "start", "peak", "note"}, a map with
// "error", or nothing.
[[nodiscard]] Task<Value> callListenTool(ToolArgsHandler handler, Value args);

} // namespace quorl
