/*
 * Turns the units and view box of motion components into pixels of their boxes, and reads the
 * number and point lists their parameters hold. A subtree's declaration becomes a spec, or nothing
 * when neither parameter is usable, and the space of a component is then combined from its own
 * parameters first and the spec second. The conversions either pass a value through (pixels) or
 * scale it by box over view size, so both view sides are forced above zero before a space is
 * handed out. The frame fit at the end uses no space at all.
 */
#include "render/motion/coord_space.h"

#include "render/builder_kinds.h"

#include <algorithm>

namespace quorl {

std::vector<double> motion::numListOfParam(const Value& value)
{
    std::vector<double> numbers;
    if (!value.isList())
        return numbers;
    for (const Value& item : *value.toList())
        if (item.isNumber())
            numbers.push_back(item.toNumber());
    return numbers;
}

std::vector<tk::Offset> motion::pointListOfParam(const Value& value)
{
    std::vector<tk::Offset> points;
    if (!value.isList() || value.toList()->empty())
        return points;
    const ValueList& items = *value.toList();
    // The first item chooses the form for the whole list. Among pairs, a malformed item is skipped
    // as a unit, so the points after it keep their own coordinates.
    if (items.front().isList()) {
        for (const Value& item : items) {
            if (!item.isList() || item.toList()->size() < 2)
                continue;
            const Value& x = (*item.toList())[0];
            const Value& y = (*item.toList())[1];
            if (x.isNumber() && y.isNumber())
                points.push_back({x.toNumber(), y.toNumber()});
        }
        return points;
    }
    // Items that are not numbers are gone before the pairing, so [1, null, 2, 3] gives the point
    // (1, 2) and the 3 is left over.
    const std::vector<double> numbers = numListOfParam(value);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        points.push_back({numbers[i], numbers[i + 1]});
    return points;
}

std::optional<QuorlSpaceSpec> QuorlSpaceSpec::of(const QuorlParams& params)
{
    const std::optional<QString> units = params.get<QString>(Value(u"units"_qs));
    const std::vector<tk::Offset> points = motion::pointListOfParam(params.get<Value>(Value(u"viewBox"_qs)).value_or(Value()));
    // No spec is not the same as a default spec: any spec marks the spaces built from it as
    // declared, which changes cornerRadius().
    if (!units && points.empty())
        return std::nullopt;
    QuorlSpaceSpec spec{.pixels = units == u"px"_qs};
    // A view box [1920, 1080] reads as one point, x being the width and y the height; further
    // points are ignored.
    if (!points.empty()) {
        spec.viewWidth = points.front().dx > 0 ? points.front().dx : 1;
        spec.viewHeight = points.front().dy > 0 ? points.front().dy : 1;
    }
    return spec;
}

QuorlCoordSpace QuorlCoordSpace::of(const QuorlParams& params, tk::Offset origin, tk::Size box,
                                    const std::optional<QuorlSpaceSpec>& spec)
{
    QuorlCoordSpace space{.origin = origin, .box = box};
    if (const std::optional<QString> units = params.get<QString>(Value(u"units"_qs)))
        space.pixels = *units == u"px";
    else
        space.pixels = spec && spec->pixels;
    const std::vector<tk::Offset> own =
        motion::pointListOfParam(params.get<Value>(Value(u"viewBox"_qs)).value_or(Value()));
    if (!own.empty()) {
        space.viewWidth = own.front().dx;
        space.viewHeight = own.front().dy;
    } else if (spec) {
        space.viewWidth = spec->viewWidth;
        space.viewHeight = spec->viewHeight;
    }
    // The negated test also catches NaN, which a plain "<= 0" would let through to the divisions
    // in w() and h().
    if (!(space.viewWidth > 0))
        space.viewWidth = 1;
    if (!(space.viewHeight > 0))
        space.viewHeight = 1;
    space.declared = !own.empty() || spec.has_value();
    return space;
}

tk::Offset QuorlCoordSpace::point(double x, double y) const
{
    return {origin.dx + w(x), origin.dy + h(y)};
}

double QuorlCoordSpace::w(double x) const
{
    return pixels ? x : x / viewWidth * box.width;
}

double QuorlCoordSpace::h(double y) const
{
    return pixels ? y : y / viewHeight * box.height;
}

double QuorlCoordSpace::radius(double r) const
{
    // The smaller scale applies to both axes, so circles stay round: in an undeclared 960 x 540
    // box a radius of 0.5 is 270 pixels.
    return pixels ? r : r * std::min(box.width / viewWidth, box.height / viewHeight);
}

double QuorlCoordSpace::cornerRadius(double r) const
{
    // Without a declaration a corner radius is already in pixels, although points and other radii
    // are then fractions of the box.
    return !declared || pixels ? r : radius(r);
}


std::optional<tk::Size> quorlFrameWithin(const Value& value, tk::Size available)
{
    if (!value.isList() || value.toList()->size() < 2)
        return std::nullopt;
    const auto side = [](const Value& entry) {
        if (entry.isNull())
            return 0.0;
        if (!entry.isNumber())
            throw QuorlBuildFailure(u"a frame \"size\" holds numbers: [width, height]"_qs);
        return entry.toNumber();
    };
    const double w = side((*value.toList())[0]);
    const double h = side((*value.toList())[1]);
    if (!(w > 0) || !(h > 0) || !(available.width > 0) || !(available.height > 0))
        return std::nullopt;
    // For example [16, 9] inside 400 x 400: the scales are 25 and about 44.4, the smaller wins,
    // and the frame is 400 x 225.
    const double scale = std::min(available.width / w, available.height / h);
    return tk::Size{w * scale, h * scale};
}

} // namespace quorl
