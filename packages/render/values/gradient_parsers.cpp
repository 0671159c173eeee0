/*
 * Builds gradients, colour filters and rectangles from parameter objects. parseGradient picks a
 * kind and fills it through small helpers for colours, stops, tile mode and transform, so the
 * kinds share their defaults. Number lists are strict: an entry that is no number becomes an error
 * that travels from parseDoubleList through parseGradient or parseColorFilter to the caller, while
 * other bad input is replaced by a default. The elliptical stretch is stored as an object at parse
 * time and computed later, once the box and the text direction are known.
 */
#include "render/values/gradient_parsers.h"

#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/object_reads.h"

#include "base/value_text.h"

#include "toolkit/painting/color_filter.h"
#include "toolkit/painting/paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace quorl {

using namespace QuorlValueParser;
using namespace objectReads;

namespace {

// The red of the toolkit's standard palette.
constexpr tk::Color kStandardRed(0xFFF44336u);
// Finite on purpose of arithmetic: the fallback rectangle keeps a finite size and centre, whereas
// adding the edges -infinity and +infinity would give NaN.
constexpr double kLargest = 1000000000.0;

// Empty means that the key is absent. A value that is there but cannot be read as an alignment
// gives the centre, so an unknown name under `begin` yields the centre and not the left-hand
// default.
std::optional<tk::AlignmentGeometry> alignmentUnder(const QuorlParams& object, const QString& key)
{
    if (const auto value = object.get<Value>(Value(key)))
        return parseAlignmentGeometry(*value);
    return std::nullopt;
}

// Takes a Value as its key so that it serves both the named `center` and the positional points of
// parseRect.
tk::Offset offset(const QuorlParams& object, const Value& key)
{
    if (const auto value = object.get<Value>(key))
        return parseOffset(*value);
    return tk::Offset::zero();
}

std::vector<tk::Color> colorsOf(const QuorlParams& object)
{
    // The default pair stands in when there is no nested list; a list that is there but empty
    // gives no colours at all.
    if (const QuorlParamsRef colors = nested(object, u"colors"_qs))
        return parseColorsList(*colors);
    return {tk::Color(0xFFFFFFFFu), tk::Color(0xFF000000u)};
}

Result<std::vector<double>> stopsOf(const QuorlParams& object)
{
    if (const QuorlParamsRef stops = nested(object, u"stops"_qs))
        return parseDoubleList(*stops);
    // Missing stops are a success with an empty list; a failure can come just from a list that was
    // written.
    return std::vector<double>{};
}

tk::TileMode tileModeOf(const QuorlParams& object)
{
    if (const auto text = object.get<QString>(Value(u"tileMode"_qs)))
        return parseTileMode(*text);
    return tk::TileMode::clamp;
}

std::shared_ptr<const tk::GradientTransform> transformOf(const QuorlParams& object)
{
    if (const QuorlParamsRef transform = nested(object, u"transform"_qs))
        return parseGradientTransform(*transform);
    // Null means no transform, which parseGradient stores as it is.
    return nullptr;
}

std::shared_ptr<const tk::GradientTransform> ellipseTransform(tk::AlignmentGeometry center,
                                                              std::optional<double> radiusX,
                                                              std::optional<double> radiusY,
                                                              double radius)
{
    // Null tells parseGradient that no ellipse was asked for, so it may read `transform` instead.
    if (!radiusX && !radiusY)
        return nullptr;
    // An axis that is not given keeps the plain radius: radiusX: 0.8 with radius 0.5 gives
    // half-axes of 0.8 times the width and 0.5 times the height.
    return std::make_shared<QuorlEllipseGradientTransform>(
        radiusX.value_or(radius), radiusY.value_or(radius), radius, center);
}

} // namespace

// ---- Elliptical stretch

std::optional<tk::Matrix4>
QuorlEllipseGradientTransform::transform(const tk::Rect& bounds, tk::TextDirection direction) const
{
    const double width = bounds.width();
    const double height = bounds.height();
    // The radius of the unstretched circle in pixels, taken as a fraction of the shorter side of
    // the box.
    const double pixels = std::min(width, height) * m_radius;
    // This value divides both scale factors below. The negated comparison also catches NaN, and
    // the second test catches an infinite box.
    if (!(pixels > 0) || !std::isfinite(pixels))
        return std::nullopt;
    const tk::Alignment alignment = m_center.resolve(direction);
    // Maps an alignment from the range -1 to 1 onto the box: with left 10, width 200 and x 0, the
    // centre lies at 10 + 0.5 * 200 = 110.
    const double cx = bounds.left + (alignment.x + 1) / 2 * width;
    const double cy = bounds.top + (alignment.y + 1) / 2 * height;
    // The three steps apply to a point in reverse: move the centre to the origin, scale, move it
    // back. Scaling without the two moves would also shift the centre of the gradient.
    tk::Matrix4 matrix = tk::Matrix4::translation(cx, cy);
    // Each factor turns the pixel radius into the wanted half-axis. In a 200 by 100 box with all
    // radii 0.5 the circle has 50 pixels; the factors are 0.5 * 200 / 50 = 2 and 0.5 * 100 / 50 =
    // 1, which gives half-axes of 100 and 50.
    matrix.multiply(
        tk::Matrix4::diagonal3(m_radiusX * width / pixels, m_radiusY * height / pixels));
    matrix.translate(-cx, -cy);
    return matrix;
}

bool QuorlEllipseGradientTransform::equals(const tk::GradientTransform& other) const
{
    // The pointer cast yields null for another kind of transform, which then compares unequal.
    const auto* ellipse = dynamic_cast<const QuorlEllipseGradientTransform*>(&other);
    return ellipse && ellipse->m_radiusX == m_radiusX && ellipse->m_radiusY == m_radiusY &&
           ellipse->m_radius == m_radius && ellipse->m_center == m_center;
}

std::size_t QuorlEllipseGradientTransform::hash() const
{
    std::size_t h = 0;
    // Covers the fields that equals() compares, with the centre by its coordinates. Keep the two
    // in step: a field hashed here but not compared there would let equal transforms have
    // different hashes. The factor 31 makes the order of the fields count.
    for (double field : {m_radiusX, m_radiusY, m_radius, m_center.x, m_center.start, m_center.y})
        h = h * 31 + std::hash<double>()(field);
    return h;
}

// ---- Gradients

Result<tk::Gradient> QuorlValueParser::parseGradient(const QuorlParams& object)
{
    const QString kind = tagOf(object);
    if (kind == u"radial") {
        tk::RadialGradient gradient;
        gradient.center = alignmentUnder(object, u"center"_qs).value_or(tk::Alignment::center());
        gradient.radius = number(object, Value(u"radius"_qs), 0.5);
        gradient.colors = colorsOf(object);
        Result<std::vector<double>> stops = stopsOf(object);
        // Bad stops end the parse; no gradient with part of its stops is returned.
        if (!stops)
            return tl::unexpected(stops.error());
        gradient.stops = std::move(*stops);
        gradient.tileMode = tileModeOf(object);
        // Left optional, so that a gradient without a focal point differs from one whose focal
        // point is the centre.
        gradient.focal = alignmentUnder(object, u"focal"_qs);
        gradient.focalRadius = number(object, Value(u"focalRadius"_qs), 0.0);
        // Needs the centre and radius set above. An ellipse takes precedence: when radiusX or
        // radiusY is given, `transform` is not read, so a rotation written beside them has no
        // effect.
        gradient.transform =
            ellipseTransform(gradient.center, object.get<double>(Value(u"radiusX"_qs)),
                             object.get<double>(Value(u"radiusY"_qs)), gradient.radius);
        if (!gradient.transform)
            gradient.transform = transformOf(object);
        return gradient;
    }
    if (kind == u"sweep") {
        tk::SweepGradient gradient;
        gradient.center = alignmentUnder(object, u"center"_qs).value_or(tk::Alignment::center());
        gradient.startAngle = number(object, Value(u"startAngle"_qs), 0.0);
        // The default is a full turn, about 6.283 radians.
        gradient.endAngle = number(object, Value(u"endAngle"_qs), 2 * std::numbers::pi);
        gradient.colors = colorsOf(object);
        Result<std::vector<double>> stops = stopsOf(object);
        if (!stops)
            return tl::unexpected(stops.error());
        gradient.stops = std::move(*stops);
        gradient.tileMode = tileModeOf(object);
        gradient.transform = transformOf(object);
        return gradient;
    }
    tk::LinearGradient gradient;
    // Set before the kind is checked, because an unknown kind returns on the next step with these
    // colours. No other key is read then, so bad `stops` cannot make it fail. For "linear" the
    // colours are replaced below.
    gradient.colors = {tk::Color(0xFFFFFFFFu), tk::Color(0xFF000000u)};
    if (kind != u"linear")
        return gradient;
    gradient.begin = alignmentUnder(object, u"begin"_qs).value_or(tk::Alignment::centerLeft());
    gradient.end = alignmentUnder(object, u"end"_qs).value_or(tk::Alignment::centerRight());
    gradient.colors = colorsOf(object);
    Result<std::vector<double>> stops = stopsOf(object);
    if (!stops)
        return tl::unexpected(stops.error());
    gradient.stops = std::move(*stops);
    gradient.tileMode = tileModeOf(object);
    gradient.transform = transformOf(object);
    return gradient;
}

std::shared_ptr<const tk::GradientRotation>
QuorlValueParser::parseGradientTransform(const QuorlParams& object)
{
    // The result is not null even without a number; it is then a rotation by 0.
    return std::make_shared<tk::GradientRotation>(number(object, Value(1), 0.0));
}

tk::TileMode QuorlValueParser::parseTileMode(QStringView text)
{
    if (text == u"repeated")
        return tk::TileMode::repeated;
    if (text == u"mirror")
        return tk::TileMode::mirror;
    if (text == u"decal")
        return tk::TileMode::decal;
    return tk::TileMode::clamp;
}

// ---- Lists

Result<std::vector<double>> QuorlValueParser::parseDoubleList(const QuorlParams& object)
{
    std::vector<double> numbers;
    const std::size_t count = object.positionalCount();
    numbers.reserve(count);
    // A list has no tag, so its first element is positional 0, unlike the tagged objects whose
    // data starts at 1.
    for (std::size_t index = 0; index < count; ++index) {
        // As written: a quoted number or an expression is not a number here.
        const Value raw = object.rawValue(Value(std::int64_t(index)));
        // The first bad entry rejects the whole list, and the message counts from 0: in 0, 0.5,
        // "1" the quoted entry is named as position 2.
        if (!raw.isNumber())
            return tl::unexpected(
                Error(u"TypeError"_qs, u"A number list holds %1 at position %2, not a number"_qs
                                           .arg(valueToText(raw))
                                           .arg(index)));
        numbers.push_back(raw.toNumber());
    }
    return numbers;
}

std::vector<tk::Color> QuorlValueParser::parseColorsList(const QuorlParams& object)
{
    std::vector<tk::Color> colors;
    const std::size_t count = object.positionalCount();
    colors.reserve(count);
    // An unreadable colour keeps its place as transparent. Dropping it would shift the later
    // colours against their stops: with stops 0, 0.5, 1 the third colour would move to 0.5.
    for (std::size_t index = 0; index < count; ++index)
        colors.push_back(
            object.getColor(Value(std::int64_t(index))).value_or(tk::Color::transparent()));
    return colors;
}

// ---- Colour filters

Result<std::optional<tk::ColorFilter>> QuorlValueParser::parseColorFilter(const QuorlParams& object)
{
    const QString kind = tagOf(object);
    if (kind == u"matrix") {
        std::vector<double> values;
        // Without a nested matrix the list stays empty and takes the same path as one of the wrong
        // length: no filter, and a report.
        if (const QuorlParamsRef matrix = nested(object, u"matrix"_qs)) {
            Result<std::vector<double>> numbers = parseDoubleList(*matrix);
            // An entry that is no number is an error, while a wrong count further down is a
            // success holding an empty optional. Callers have to test both layers.
            if (!numbers)
                return tl::unexpected(numbers.error());
            values = std::move(*numbers);
        }
        // Anything but 4 rows of 5 finite numbers cannot be applied: no filter, and the page's
        // author is told why.
        QStringList problems;
        std::optional<tk::ColorFilter> filter = tk::ColorFilter::matrix(values, &problems);
        if (!filter) {
            ValueList written;
            for (double value : values)
                written.push_back(Value(value));
            object.reportCoercion(Value(u"matrix"_qs), Value::list(std::move(written)),
                                  u"a colour matrix of 20 finite numbers"_qs);
        }
        return filter;
    }
    if (kind == u"linearToSrgbGamma")
        return tk::ColorFilter::linearToSrgbGamma();
    if (kind == u"srgbToLinearGamma")
        return tk::ColorFilter::srgbToLinearGamma();
    if (kind == u"saturation")
        return tk::ColorFilter::saturation(number(object, Value(1), 0.0));
    if (kind == u"mode") {
        // Both defaults equal those of the last line, so a bare "mode" gives the same filter as an
        // unknown kind.
        const tk::Color color = object.getColor(Value(u"color"_qs)).value_or(kStandardRed);
        const auto blendMode = object.get<QString>(Value(u"blendMode"_qs));
        return tk::ColorFilter::mode(color,
                                     blendMode ? parseBlendMode(*blendMode) : tk::BlendMode::src);
    }
    return tk::ColorFilter::mode(kStandardRed, tk::BlendMode::src);
}

// ---- Rectangles

tk::Rect QuorlValueParser::parseRect(const QuorlParams& object)
{
    const QString kind = tagOf(object);
    // Coordinates that are missing count 0.
    const auto at = [&](int index) { return number(object, Value(index), 0.0); };
    if (kind == u"fromLTRB")
        return tk::Rect::fromLTRB(at(1), at(2), at(3), at(4));
    // The last two numbers are a size and not edges: 10 20 30 40 reaches to right 40 and bottom
    // 60.
    if (kind == u"fromLTWH")
        return tk::Rect::fromLTWH(at(1), at(2), at(3), at(4));
    // Gives the square around the circle: centre (50, 40) and radius 10 make 40, 30, 60, 50.
    if (kind == u"fromCircle") {
        const tk::Offset center = offset(object, Value(u"center"_qs));
        const double radius = number(object, Value(u"radius"_qs), 0.0);
        return tk::Rect::fromLTRB(center.dx - radius, center.dy - radius, center.dx + radius,
                                  center.dy + radius);
    }
    if (kind == u"fromCenter") {
        const tk::Offset center = offset(object, Value(u"center"_qs));
        // Halved so that the box extends equally to both sides: centre (50, 50), width 20 and
        // height 10 give 40, 45, 60, 55.
        const double halfWidth = number(object, Value(u"width"_qs), 0.0) / 2;
        const double halfHeight = number(object, Value(u"height"_qs), 0.0) / 2;
        return tk::Rect::fromLTRB(center.dx - halfWidth, center.dy - halfHeight,
                                  center.dx + halfWidth, center.dy + halfHeight);
    }
    if (kind == u"fromPoints") {
        const tk::Offset a = offset(object, Value(1));
        const tk::Offset b = offset(object, Value(2));
        // The points may be any two opposite corners, so the edges are sorted: (30, 5) and (10,
        // 25) give 10, 5, 30, 25.
        return tk::Rect::fromLTRB(std::min(a.dx, b.dx), std::min(a.dy, b.dy), std::max(a.dx, b.dx),
                                  std::max(a.dy, b.dy));
    }
    if (kind == u"zero")
        return tk::Rect::fromLTRB(0, 0, 0, 0);
    return tk::Rect::fromLTRB(-kLargest, -kLargest, kLargest, kLargest);
}

} // namespace quorl
