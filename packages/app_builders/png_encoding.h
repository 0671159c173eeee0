#pragma once

// PNG encoding of pictures that leave at once (screenshots to the editor, frames of a range
// export): rows unfiltered and deflated at the fastest level, in bands on several threads that
// join into one stream. Screens are mostly flat colour, which that compresses well; the adaptive
// row filters of a general encoder cost several times as much for little gain here.
//
// Any thread.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace quorl {

enum class PngChannels { rgba, rgb };

// The image as an 8-bit RGBA PNG (straight alpha), or as an RGB one for a picture known to be
// opaque (a quarter less to deflate; alpha is dropped); none for a null image.
[[nodiscard]] std::optional<QByteArray> encodeFastPng(const QImage& image,
                                                      PngChannels channels = PngChannels::rgba);

} // namespace quorl
