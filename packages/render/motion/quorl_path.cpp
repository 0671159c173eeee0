/*
 * Turns path text into a painter path in two passes: a regular expression cuts the text into
 * tokens, then a reader walks them and issues the painter calls. The reader's state is the last
 * command, the current point and the start of the subpath. Both points stay in scene units and are
 * mapped only when handed to the painter, so relative offsets and arc geometry are worked out
 * before the coordinate space applies.
 */
#include "render/motion/quorl_path.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorl {

namespace {

struct Point {
    double x = 0;
    double y = 0;
};

// Reads the path's tokens one by one: a command letter starts a command, numbers feed it.
class PathReader {
public:
    // Keeps references only, so the tokens, the space and the path must outlive the reader.
    PathReader(const std::vector<QuorlPathToken>& tokens, const QuorlCoordSpace& space,
               QPainterPath& path)
        : m_tokens(tokens)
        , m_space(space)
        , m_path(path)
    {}

    void run()
    {
        // The command stays set after a step, so further numbers run it again: "L1 1 2 2" draws
        // two lines.
        while (m_at < m_tokens.size()) {
            if (const QChar* letter = std::get_if<QChar>(&m_tokens[m_at])) {
                m_command = *letter;
                ++m_at;
            } else if (m_command.isNull() || m_command.toUpper() == u'Z') {
                ++m_at; // a number without a command to feed
                continue;
            }
            step();
        }
    }

private:
    // Leaves a letter in place when a number is missing, so that letter still starts its own
    // command: "L5 M1 1" draws to (5, 0), then moves to (1, 1).
    double number()
    {
        if (m_at < m_tokens.size())
            if (const double* value = std::get_if<double>(&m_tokens[m_at])) {
                ++m_at;
                return *value;
            }
        return 0;
    }
    QPointF mapped(Point p) const
    {
        const tk::Offset o = m_space.point(p.x, p.y);
        return {o.dx, o.dy};
    }
    // The caller passes the point where the command began, so both control points and the end of a
    // "c" are offsets from that same point, not from one another. Separate statements keep x read
    // before y.
    Point readPoint(bool relative, Point from)
    {
        const double x = number();
        const double y = number();
        return relative ? Point{from.x + x, from.y + y} : Point{x, y};
    }

    void step()
    {
        const bool relative = m_command != m_command.toUpper();
        const Point from = m_current;
        switch (m_command.toUpper().unicode()) {
        case u'M':
            m_current = m_start = readPoint(relative, from);
            m_path.moveTo(mapped(m_current));
            // Further pairs after a move are lines, relative or absolute like the move itself.
            m_command = relative ? u'l' : u'L';
            break;
        case u'L':
            m_current = readPoint(relative, from);
            m_path.lineTo(mapped(m_current));
            break;
        case u'H': {
            const double x = number();
            m_current = {relative ? from.x + x : x, from.y};
            m_path.lineTo(mapped(m_current));
            break;
        }
        case u'V': {
            const double y = number();
            m_current = {from.x, relative ? from.y + y : y};
            m_path.lineTo(mapped(m_current));
            break;
        }
        case u'C': {
            const Point c1 = readPoint(relative, from);
            const Point c2 = readPoint(relative, from);
            m_current = readPoint(relative, from);
            m_path.cubicTo(mapped(c1), mapped(c2), mapped(m_current));
            break;
        }
        case u'Q': {
            const Point c = readPoint(relative, from);
            m_current = readPoint(relative, from);
            m_path.quadTo(mapped(c), mapped(m_current));
            break;
        }
        case u'A': {
            const double rx = number();
            const double ry = number();
            const double rotation = number();
            // Any number other than 0 sets a flag.
            const bool largeArc = number() != 0;
            const bool sweep = number() != 0;
            m_current = readPoint(relative, from);
            arcTo(largeArc, sweep, from, rx, ry, rotation, m_current);
            break;
        }
        case u'Z':
            m_path.closeSubpath();
            // A relative command after the close counts from the subpath's start.
            m_current = m_start;
            break;
        default:
            break;
        }
    }

    // The signed angle from a to b, between -pi and pi, with the sign of the cross product: (1, 0)
    // to (0, 1) gives +pi/2. The clamp keeps rounding from pushing the cosine past 1, where acos
    // gives NaN.
    static double angleBetween(Point a, Point b)
    {
        const double dot = a.x * b.x + a.y * b.y;
        const double lengths = std::hypot(a.x, a.y) * std::hypot(b.x, b.y);
        const double cosine = lengths > 0 ? std::clamp(dot / lengths, -1.0, 1.0) : 1.0;
        const double angle = std::acos(cosine);
        return a.x * b.y - a.y * b.x < 0 ? -angle : angle;
    }

    // The endpoint-to-centre conversion of an elliptical arc, drawn as cubic segments.
    void arcTo(bool largeArc, bool sweep, Point p1, double rx, double ry, double rotation,
               Point p2)
    {
        // Must come before the divisions by the radii below.
        if (rx == 0 || ry == 0) {
            m_path.lineTo(mapped(p2));
            return;
        }
        rx = std::abs(rx);
        ry = std::abs(ry);
        const double phi = rotation * std::numbers::pi / 180;
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        // Half the chord between the ends, then turned into the ellipse's own axes.
        const double dx = (p1.x - p2.x) / 2;
        const double dy = (p1.y - p2.y) / 2;
        const double xp = cosPhi * dx + sinPhi * dy;
        const double yp = -sinPhi * dx + cosPhi * dy;
        const double lambda = xp * xp / (rx * rx) + yp * yp / (ry * ry);
        // Radii too short to span the ends grow by one common factor, which keeps the ellipse's
        // shape. From (0, 0) to (4, 0) with both radii 1, lambda is 4 and the radii become 2.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        // Just after the radii were scaled up this is about 0, and rounding could make it negative
        // under the root.
        const double num =
            std::max(0.0, rx * rx * ry * ry - rx * rx * yp * yp - ry * ry * xp * xp);
        const double den = rx * rx * yp * yp + ry * ry * xp * xp;
        double k = std::sqrt(den != 0 ? num / den : 0);
        // Two ellipses pass through both ends; the sign picks the centre that suits the two flags.
        if (largeArc == sweep)
            k = -k;
        const double cxp = k * rx * yp / ry;
        const double cyp = -k * ry * xp / rx;
        const double cx = cosPhi * cxp - sinPhi * cyp + (p1.x + p2.x) / 2;
        const double cy = sinPhi * cxp + cosPhi * cyp + (p1.y + p2.y) / 2;
        const Point u{(xp - cxp) / rx, (yp - cyp) / ry};
        const Point v{(-xp - cxp) / rx, (-yp - cyp) / ry};
        double theta = angleBetween({1, 0}, u);
        double delta = angleBetween(u, v);
        // Sweep wants a positive turn, its absence a negative one: with sweep set, -pi/2 becomes
        // 3pi/2.
        if (!sweep && delta > 0)
            delta -= 2 * std::numbers::pi;
        else if (sweep && delta < 0)
            delta += 2 * std::numbers::pi;
        // A segment covers at most a quarter turn, so 3pi/2 takes three.
        const int segments =
            std::clamp(int(std::ceil(std::abs(delta) / (std::numbers::pi / 2))), 1, 8);
        const double step = delta / segments;
        // Length of the control handles on the unit circle, about 0.5523 for a quarter turn.
        const double t = 4.0 / 3.0 * std::tan(step / 4);
        const auto place = [&](double x, double y) {
            return mapped({cx + cosPhi * x - sinPhi * y, cy + sinPhi * x + cosPhi * y});
        };
        for (int i = 0; i < segments; ++i) {
            const double c0 = std::cos(theta);
            const double s0 = std::sin(theta);
            const double c1 = std::cos(theta + step);
            const double s1 = std::sin(theta + step);
            // The end comes from the angles, while m_current already holds the exact end point, so
            // rounding here doesn't carry into later commands.
            m_path.cubicTo(place((c0 - t * s0) * rx, (s0 + t * c0) * ry),
                           place((c1 + t * s1) * rx, (s1 - t * c1) * ry), place(c1 * rx, s1 * ry));
            theta += step;
        }
    }

    const std::vector<QuorlPathToken>& m_tokens;
    const QuorlCoordSpace& m_space;
    QPainterPath& m_path;
    std::size_t m_at = 0;
    // Null until the first letter, which is how run() knows to skip numbers before it.
    QChar m_command;
    Point m_current;
    Point m_start;
};

} // namespace

std::vector<QuorlPathToken> tokenizeQuorlPath(const QString& data)
{
    // Signs and dots split numbers without a separator: "1-2" gives 1 and -2, "1.5.5" gives 1.5
    // and 0.5. Spaces and commas match nothing and fall out.
    static const QRegularExpression kToken(
        QStringLiteral("[MmLlHhVvCcQqAaZz]|[-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
    std::vector<QuorlPathToken> tokens;
    QRegularExpressionMatchIterator it = kToken.globalMatch(data);
    // A command cut by the limit reads its remaining numbers as 0.
    while (it.hasNext() && tokens.size() < kQuorlPathTokenLimit) {
        const QString text = it.next().captured();
        bool isNumber = false;
        // QString reads the dot as the decimal point whatever the user's locale.
        const double value = text.toDouble(&isNumber);
        if (isNumber)
            tokens.emplace_back(value);
        else
            tokens.emplace_back(text.front());
    }
    return tokens;
}

QPainterPath parseQuorlPath(const QString& data, const QuorlCoordSpace& space)
{
    QPainterPath path;
    // Held in a local because the reader refers to it while it runs.
    const std::vector<QuorlPathToken> tokens = tokenizeQuorlPath(data);
    PathReader(tokens, space, path).run();
    return path;
}

} // namespace quorl
