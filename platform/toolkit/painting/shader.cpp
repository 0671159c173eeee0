/*
 * Builds linear, radial and sweep gradients out of arguments that may be malformed, and computes
 * their colours. Each factory replaces non-finite geometry, then hands colours and stops to
 * setColorsAndStops, which leaves at least one colour, one stop per colour, and stops that never
 * decrease within 0..1; colorAt and describe index both vectors relying on that. Construction
 * always yields a shader, and some of the repairs are reported as text in an optional list.
 * colorAt does not look at the tile mode, so a position that should obey it has to go through
 * tiled first.
 */
#include "toolkit/painting/shader.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/foundation/safe_clamp.h"

#include <cmath>

namespace tk {

namespace {

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

Offset finiteOr(Offset o, Offset fallback)
{
    return o.isFinite() ? o : fallback;
}

void note(QStringList* problems, const QString& problem)
{
    // A null list drops the message; otherwise it is appended, so one list can gather the problems
    // of several shaders.
    if (problems)
        problems->append(problem);
}

QString pointText(Offset o)
{
    return dumpNumber(o.dx) + u',' + dumpNumber(o.dy);
}

} // namespace

void Shader::setColorsAndStops(std::vector<Color> colors, std::vector<double> stops,
                               QStringList* problems)
{
    if (colors.empty()) {
        note(problems, QStringLiteral("a gradient without colours paints nothing"));
        // One colour has to exist because the getters take front(). Stops passed along with no
        // colours are then measured against this single one, so two stops bring a second message.
        colors.push_back(Color::transparent());
    }
    const std::size_t n = colors.size();
    // Empty stops are an ordinary request for even spacing and are not reported; only a wrong
    // count is.
    if (!stops.empty() && stops.size() != n) {
        note(problems, QStringLiteral("a gradient has %1 stops for %2 colours; the stops are "
                                      "spread evenly instead")
                           .arg(stops.size())
                           .arg(n));
        stops.clear();
    }
    if (stops.empty()) {
        stops.resize(n);
        // Three colours get 0, 0.5 and 1. A lone colour gets 0, which avoids dividing zero by
        // zero.
        for (std::size_t i = 0; i < n; ++i)
            stops[i] = n > 1 ? double(i) / double(n - 1) : 0.0;
    }
    // Stops must not go back: each is at least the one before (NaN counts as the one before).
    bool repaired = false;
    double previous = 0;
    for (double& stop : stops) {
        // The stops 0.7, NaN, 0.4, 1.2 become 0.7, 0.7, 0.7, 1. NaN compares unequal to
        // everything, so replacing it counts as a repair too.
        const double fixed = safeClamp(std::isnan(stop) ? previous : stop, previous, 1.0);
        repaired |= fixed != stop;
        stop = fixed;
        previous = stop;
    }
    if (repaired)
        note(problems, QStringLiteral("gradient stops out of order or outside 0..1 were moved"));
    m_colors = std::move(colors);
    m_stops = std::move(stops);
}

Shader Shader::linear(Offset from, Offset to, std::vector<Color> colors, std::vector<double> stops,
                      TileMode tileMode, std::optional<Matrix4> transform, QStringList* problems)
{
    Shader s;
    s.m_kind = ShaderKind::linearGradient;
    if (!from.isFinite() || !to.isFinite())
        note(problems, QStringLiteral("a linear gradient's end points are not finite"));
    // Each end is replaced on its own: a bad start leaves a good end where it was.
    s.m_from = finiteOr(from, Offset{});
    s.m_to = finiteOr(to, Offset{});
    s.m_tileMode = tileMode;
    if (transform && !transform->isFinite()) {
        note(problems, QStringLiteral("a gradient transform is not finite; it is ignored"));
        transform.reset();
    }
    s.m_transform = transform;
    s.setColorsAndStops(std::move(colors), std::move(stops), problems);
    return s;
}

Shader Shader::radial(Offset center, double radius, std::vector<Color> colors,
                      std::vector<double> stops, TileMode tileMode, std::optional<Offset> focal,
                      double focalRadius, std::optional<Matrix4> transform, QStringList* problems)
{
    Shader s;
    s.m_kind = ShaderKind::radialGradient;
    // The negated comparison also catches NaN. A radius of exactly zero passes without a message.
    if (!center.isFinite() || !(radius >= 0) || !std::isfinite(radius))
        note(problems, QStringLiteral("a radial gradient's centre or radius is not usable"));
    s.m_center = finiteOr(center, Offset{});
    s.m_radius = std::isfinite(radius) && radius > 0 ? radius : 0;
    // The fallback is the centre as already repaired, so m_center must be set before this. Without
    // a focal point the member stays unset.
    if (focal)
        s.m_focal = finiteOr(*focal, s.m_center);
    s.m_focalRadius = std::isfinite(focalRadius) && focalRadius > 0 ? focalRadius : 0;
    s.m_tileMode = tileMode;
    if (transform && !transform->isFinite()) {
        note(problems, QStringLiteral("a gradient transform is not finite; it is ignored"));
        transform.reset();
    }
    s.m_transform = transform;
    s.setColorsAndStops(std::move(colors), std::move(stops), problems);
    return s;
}

Shader Shader::sweep(Offset center, double startAngle, double endAngle, std::vector<Color> colors,
                     std::vector<double> stops, TileMode tileMode, std::optional<Matrix4> transform,
                     QStringList* problems)
{
    Shader s;
    s.m_kind = ShaderKind::sweepGradient;
    s.m_center = finiteOr(center, Offset{});
    s.m_startAngle = finiteOr(startAngle, 0.0);
    s.m_endAngle = finiteOr(endAngle, 2 * std::numbers::pi);
    // Both angles are finite by now. A start of 7 with a NaN end is reported here, since the end
    // has become 2π, about 6.28. The angles themselves are kept.
    if (!(s.m_endAngle > s.m_startAngle)) {
        note(problems, QStringLiteral("a sweep gradient's end angle is not after its start angle"));
    }
    s.m_tileMode = tileMode;
    if (transform && !transform->isFinite()) {
        note(problems, QStringLiteral("a gradient transform is not finite; it is ignored"));
        transform.reset();
    }
    s.m_transform = transform;
    s.setColorsAndStops(std::move(colors), std::move(stops), problems);
    return s;
}

// The colour if the gradient is the same everywhere, otherwise nothing. Two equal reds give red
// under clamp but nothing under decal.
std::optional<Color> Shader::solidColor() const
{
    for (const Color& c : m_colors) {
        if (c != m_colors.front())
            return std::nullopt;
    }
    // Decal shows nothing beyond the gradient's extent, so it is not a flat colour everywhere.
    if (m_tileMode == TileMode::decal && m_colors.size() > 1)
        return std::nullopt;
    return m_colors.front();
}

// Checking the listed colours is enough, because blending two opaque colours keeps alpha at 1.
// Decal rules it out even for a single colour, unlike in solidColor.
bool Shader::isOpaque() const
{
    if (m_tileMode == TileMode::decal)
        return false;
    for (const Color& c : m_colors) {
        if (!c.isOpaque())
            return false;
    }
    return true;
}

std::optional<double> Shader::tiled(double t) const
{
    if (std::isnan(t))
        return std::nullopt;
    switch (m_tileMode) {
    case TileMode::clamp:
        return safeClamp(t, 0.0, 1.0);
    case TileMode::repeated:
        // floor rounds down for negatives as well, so -0.25 becomes 0.75; exactly 1 wraps to 0.
        return t - std::floor(t);
    case TileMode::mirror: {
        // Folds t into a period of 2 whose second half runs backwards: 1.5 gives 0.5, and -0.25
        // gives 1.75, then 0.25.
        const double period = t - 2 * std::floor(t / 2);
        return period <= 1 ? period : 2 - period;
    }
    case TileMode::decal:
        if (t < 0 || t > 1)
            return std::nullopt;
        return t;
    }
    return std::nullopt;
}

Color Shader::colorAt(double t) const
{
    const std::size_t n = m_colors.size();
    if (n == 1 || t <= m_stops.front())
        return m_colors.front();
    if (t >= m_stops.back())
        return m_colors.back();
    std::size_t i = 1;
    // Stops at the first stop not below t. With stops 0, 0.5, 0.5, 1 the equal pair makes a hard
    // edge: 0.5 itself takes the second colour, anything just above it blends from the third.
    while (i < n - 1 && m_stops[i] < t)
        ++i;
    const double span = m_stops[i] - m_stops[i - 1];
    const double f = span > 0 ? (t - m_stops[i - 1]) / span : 1.0;
    const Color a = m_colors[i - 1];
    const Color b = m_colors[i];
    // Premultiplied interpolation, as the rasteriser's gradients use, so a fade to transparent
    // does not darken.
    const double aa = a.alpha() / 255.0;
    const double ba = b.alpha() / 255.0;
    const double alpha = aa + (ba - aa) * f;
    auto channel = [&](int ca, int cb) {
        const double premul = ca * aa + (cb * ba - ca * aa) * f;
        // Dividing by alpha returns to unpremultiplied channels. Halfway from opaque red to
        // transparent black, premul is 127.5 and alpha 0.5, so red stays 255. Zero alpha would
        // divide by zero, hence the guard.
        return alpha > 0 ? int(std::lround(safeClamp(premul / alpha, 0, 255))) : 0;
    };
    return Color::fromARGB(int(std::lround(alpha * 255)), channel(a.red(), b.red()),
                           channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// The text is not a full identity: a transform is only flagged, without its values, and the focal
// radius appears only when there is a focal point.
QString Shader::describe() const
{
    QString out;
    switch (m_kind) {
    case ShaderKind::linearGradient:
        out = u"linear " + pointText(m_from) + u" -> " + pointText(m_to);
        break;
    case ShaderKind::radialGradient:
        out = u"radial " + pointText(m_center) + u" r=" + dumpNumber(m_radius);
        if (m_focal)
            out += u" focal=" + pointText(*m_focal) + u" fr=" + dumpNumber(m_focalRadius);
        break;
    case ShaderKind::sweepGradient:
        out = u"sweep " + pointText(m_center) + u" " + dumpNumber(m_startAngle) + u".." +
              dumpNumber(m_endAngle);
        break;
    }
    QStringList stops;
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        stops << colorText(m_colors[i]) + u' ' + dumpNumber(m_stops[i]);
    out += u" [" + stops.join(u", ") + u"] " + tileModeName(m_tileMode);
    if (m_transform)
        out += QStringLiteral(" transformed");
    return out;
}

} // namespace tk
