#pragma once

// "quorl_sprite_slice": cuts a generated sprite sheet into frames along the transparent gaps
// between the figures and writes <sheet>.strip.png (the frames in a row of equal cells on one
// foot line) and <sheet>.strip.json beside it, answering with the *Sprite line to use and the
// warnings. The slicing itself is a SpriteSheetSlicer the media tools provide; while none is
// given the tool answers that slicing is not available in this build yet. Paths resolve inside
// the project; sheets above the pixel budget are refused before decoding.
//
// Engine thread.

#include "base/result.h"
#include "base/value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

struct SpriteFrame {
    // [left, top, right, bottom] on the sheet.
    int left = 0, top = 0, right = 0, bottom = 0;
    // The foot line the frame stands on.
    int baseline = 0;
};

struct SpriteSlice {
    std::vector<SpriteFrame> frames;
    int cellWidth = 0;
    int cellHeight = 0;
    // The whole pixel-art scale; below 2 when none was found.
    int scale = 1;
    QStringList warnings;
    QByteArray stripPng;

    // {"source"?, "cell": {"w", "h"}, "frames": [{"box", "baseline"}], "scale", "warnings"}
    [[nodiscard]] Value toJson(const std::optional<QString>& source) const;
    [[nodiscard]] QString markupFor(const QString& src) const;
};

// The sheet's bytes and the expected frame count in; a slice, or an error whose message the
// agent reads after "quorl_sprite_slice: ".
using SpriteSheetSlicer =
    std::function<Result<SpriteSlice>(const QByteArray& sheet, std::optional<int> expect)>;

class SpriteSliceTool {
public:
    SpriteSliceTool(QString root, SpriteSheetSlicer slicer)
        : m_root(std::move(root))
        , m_slicer(std::move(slicer))
    {}
    // Write failures of the strip files are thrown as ToolError.
    [[nodiscard]] Value call(const Value& args) const;

private:
    QString m_root;
    SpriteSheetSlicer m_slicer;
};

} // namespace quorl
