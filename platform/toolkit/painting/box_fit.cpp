/*
 * Works out which part of a picture or child to show and how large to show it, by comparing the
 * aspect ratios (width over height) of input and output. The result holds sizes without positions,
 * so placing them is left to the caller.
 */
#include "toolkit/painting/box_fit.h"

#include <algorithm>

namespace tk {

FittedSizes applyBoxFit(BoxFit fit, Size input, Size output)
{
    // Returning two empty sizes here also keeps zero extents out of the divisions below.
    if (input.isEmpty() || output.isEmpty())
        return {{}, {}};
    Size source;
    Size destination;
    switch (fit) {
    case BoxFit::fill:
        source = input;
        destination = output;
        break;
    case BoxFit::contain:
        source = input;
        // The tighter axis decides the scale: 200x100 into 100x100 gives a destination of 100x50.
        destination = output.aspectRatio() > input.aspectRatio()
                          ? Size{source.width * output.height / source.height, output.height}
                          : Size{output.width, source.height * output.width / source.width};
        break;
    case BoxFit::cover:
        // Crops the source to the output's proportions: for 200x100 into 100x100, the source is
        // 100x100 and fills the output.
        if (output.aspectRatio() > input.aspectRatio())
            source = {input.width, input.width * output.height / output.width};
        else
            source = {input.height * output.width / output.height, input.height};
        destination = output;
        break;
    case BoxFit::fitWidth:
        // A relatively wider output crops the source's height; otherwise the whole source is shown
        // and may leave height unused.
        if (output.aspectRatio() > input.aspectRatio()) {
            source = {input.width, input.width * output.height / output.width};
            destination = output;
        } else {
            source = input;
            destination = {output.width, source.height * output.width / source.width};
        }
        break;
    case BoxFit::fitHeight:
        // The mirror of fitWidth: here the relatively narrower output crops, taking from the
        // source's width.
        if (output.aspectRatio() > input.aspectRatio()) {
            source = input;
            destination = {source.width * output.height / source.height, output.height};
        } else {
            source = {input.height * output.width / output.height, input.height};
            destination = output;
        }
        break;
    case BoxFit::none:
        // Nothing is scaled, so both sizes match: 300x50 in 100x100 shows 100x50.
        source = {std::min(input.width, output.width), std::min(input.height, output.height)};
        destination = source;
        break;
    case BoxFit::scaleDown: {
        source = input;
        destination = input;
        const double aspect = input.aspectRatio();
        // The width test below works on this result: 400x200 into 100x100 becomes 200x100, then
        // 100x50. The second step only shrinks, so the height still fits. A smaller input keeps
        // its size.
        if (destination.height > output.height)
            destination = {output.height * aspect, output.height};
        if (destination.width > output.width)
            destination = {output.width, output.width / aspect};
        break;
    }
    }
    return {source, destination};
}

} // namespace tk
