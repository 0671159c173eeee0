/*
 * Blends two values of one type at a position t, with compound types built field by field on the
 * scalar overload. Colour channels are rounded and clamped, and values with no in-between pick a
 * side at 0.5. Matrices take a longer path: both are split into translation, scale and a
 * quaternion, the parts are blended, and a matrix is rebuilt from them. Borders and shadow lists
 * first give a missing side a transparent counterpart, so that the same field-by-field blend
 * serves them too. No state is kept between calls.
 */
#include "toolkit/animation/lerp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tk {

namespace {

// Returns a reference to one of its arguments, so a result taken from temporaries must be copied
// at once. At exactly 0.5 the answer is already b.
template <class T> const T& step(const T& a, const T& b, double t)
{
    return t < 0.5 ? a : b;
}

int lerpChannel(int a, int b, double t)
{
    // Rounding comes before the clamp, so a curve that overshoots still gives a valid channel: 200
    // to 250 at t = 1.2 is 260, which is cut to 255.
    return std::clamp(int(std::lround(a + (b - a) * t)), 0, 255);
}

// A bound that may be infinite: finite ends interpolate; both infinite stay; mixed ones switch.
double lerpBound(double a, double b, double t)
{
    // An infinite end must not reach the weighted sum: at t = 0 or t = 1 it could be multiplied by
    // zero, which gives NaN.
    if (std::isfinite(a) && std::isfinite(b))
        return lerp(a, b, t);
    if (a == b)
        return a;
    // A bound going from 100 to infinity stays 100 below t = 0.5 and is infinite from there on.
    return step(a, b, t);
}

} // namespace

double lerp(double a, double b, double t)
{
    // Equal ends come back exactly, without the rounding of two products. This also keeps two
    // equal infinities from turning into NaN at t = 0 or 1.
    if (a == b)
        return a;
    // For finite ends this form lands exactly on b at t = 1, which a + (b - a) * t can miss by
    // rounding. t is not clamped: 10 to 20 at t = 1.5 gives -5 + 30 = 25.
    return a * (1.0 - t) + b * t;
}

Color lerp(Color a, Color b, double t)
{
    // Alpha is blended like the other channels and does not weight them, so a pure fade needs the
    // same red, green and blue at both ends.
    return Color::fromARGB(lerpChannel(a.alpha(), b.alpha(), t), lerpChannel(a.red(), b.red(), t),
                           lerpChannel(a.green(), b.green(), t),
                           lerpChannel(a.blue(), b.blue(), t));
}

Offset lerp(Offset a, Offset b, double t)
{
    return {lerp(a.dx, b.dx, t), lerp(a.dy, b.dy, t)};
}

Size lerp(Size a, Size b, double t)
{
    return {lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
}

Rect lerp(const Rect& a, const Rect& b, double t)
{
    // Blending the edges also blends width and height linearly, since each is the difference of
    // two edges.
    return {lerp(a.left, b.left, t), lerp(a.top, b.top, t), lerp(a.right, b.right, t),
            lerp(a.bottom, b.bottom, t)};
}

EdgeInsets lerp(const EdgeInsets& a, const EdgeInsets& b, double t)
{
    return {lerp(a.left, b.left, t), lerp(a.top, b.top, t), lerp(a.right, b.right, t),
            lerp(a.bottom, b.bottom, t)};
}

EdgeInsetsGeometry lerp(const EdgeInsetsGeometry& a, const EdgeInsetsGeometry& b, double t)
{
    // The fixed and directional parts stay apart, so no text direction is needed. From only left =
    // 10 to only start = 20, t = 0.5 gives left 5 and start 10 together.
    EdgeInsetsGeometry out;
    out.fixed = lerp(a.fixed, b.fixed, t);
    out.directional = {lerp(a.directional.start, b.directional.start, t),
                       lerp(a.directional.top, b.directional.top, t),
                       lerp(a.directional.end, b.directional.end, t),
                       lerp(a.directional.bottom, b.directional.bottom, t)};
    return out;
}

Alignment lerp(Alignment a, Alignment b, double t)
{
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

AlignmentGeometry lerp(AlignmentGeometry a, AlignmentGeometry b, double t)
{
    // As with the insets, x and start blend separately, and a move from one kind to the other
    // holds a share of both midway.
    AlignmentGeometry out;
    out.x = lerp(a.x, b.x, t);
    out.start = lerp(a.start, b.start, t);
    out.y = lerp(a.y, b.y, t);
    return out;
}

Radius lerp(Radius a, Radius b, double t)
{
    // Radii cannot go negative, whatever the curve does.
    return {std::max(0.0, lerp(a.x, b.x, t)), std::max(0.0, lerp(a.y, b.y, t))};
}

BorderRadius lerp(const BorderRadius& a, const BorderRadius& b, double t)
{
    // Each corner goes through the Radius overload, so its floor at zero holds here too.
    return {lerp(a.topLeft, b.topLeft, t), lerp(a.topRight, b.topRight, t),
            lerp(a.bottomRight, b.bottomRight, t), lerp(a.bottomLeft, b.bottomLeft, t)};
}

BoxConstraints lerp(const BoxConstraints& a, const BoxConstraints& b, double t)
{
    // Each bound decides for itself: minWidth can move smoothly while maxWidth jumps at 0.5.
    return {lerpBound(a.minWidth, b.minWidth, t), lerpBound(a.maxWidth, b.maxWidth, t),
            lerpBound(a.minHeight, b.minHeight, t), lerpBound(a.maxHeight, b.maxHeight, t)};
}

// Matrices -------------------------------------------------------------------------------------

namespace {

// The default is the identity rotation. compose needs unit length, which the matrix lerp restores
// after blending.
struct Quaternion {
    double x = 0, y = 0, z = 0, w = 1;
};

// The parts apply as scale, then rotation, then translation; decompose and compose must agree on
// that order.
struct Decomposed {
    double translation[3];
    double scale[3];
    Quaternion rotation;
};

// Translation, scale and rotation of an affine matrix (the projective row is ignored). A
// negative determinant flips the x scale.
Decomposed decompose(const Matrix4& m)
{
    Decomposed d{};
    for (int i = 0; i < 3; ++i)
        d.translation[i] = m.entry(i, 3);
    double columns[3][3];
    for (int c = 0; c < 3; ++c) {
        // A rotation's columns have length 1, so the length of a column is the scale along that
        // axis. This supposes columns at right angles, as there is no field for shear.
        const double length =
            std::sqrt(m.entry(0, c) * m.entry(0, c) + m.entry(1, c) * m.entry(1, c) +
                      m.entry(2, c) * m.entry(2, c));
        d.scale[c] = length;
        // A column of length zero has no direction, so the identity column takes its place and the
        // division by zero is avoided.
        for (int r = 0; r < 3; ++r)
            columns[c][r] = length > 0 ? m.entry(r, c) / length : (r == c ? 1 : 0);
    }
    const double det =
        columns[0][0] * (columns[1][1] * columns[2][2] - columns[2][1] * columns[1][2]) -
        columns[1][0] * (columns[0][1] * columns[2][2] - columns[2][1] * columns[0][2]) +
        columns[2][0] * (columns[0][1] * columns[1][2] - columns[1][1] * columns[0][2]);
    // A quaternion cannot express a mirror image, so the flip moves into the scale. Negating both
    // the scale and the column leaves their product unchanged: diag(-2, 1, 1) becomes x scale -2
    // with no rotation.
    if (det < 0) {
        d.scale[0] = -d.scale[0];
        for (double& v : columns[0])
            v = -v;
    }
    // Rotation matrix R[row][col] = columns[col][row] to a quaternion.
    auto R = [&](int row, int col) { return columns[col][row]; };
    const double trace = R(0, 0) + R(1, 1) + R(2, 2);
    Quaternion q;
    // In each branch s is four times the component found first. Choosing a component that is not
    // small keeps s, the divisor of the others, well away from zero.
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        q.w = 0.25 * s;
        q.x = (R(2, 1) - R(1, 2)) / s;
        q.y = (R(0, 2) - R(2, 0)) / s;
        q.z = (R(1, 0) - R(0, 1)) / s;
    } else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2)) {
        const double s = std::sqrt(1.0 + R(0, 0) - R(1, 1) - R(2, 2)) * 2;
        q.w = (R(2, 1) - R(1, 2)) / s;
        q.x = 0.25 * s;
        q.y = (R(0, 1) + R(1, 0)) / s;
        q.z = (R(0, 2) + R(2, 0)) / s;
    } else if (R(1, 1) > R(2, 2)) {
        const double s = std::sqrt(1.0 + R(1, 1) - R(0, 0) - R(2, 2)) * 2;
        q.w = (R(0, 2) - R(2, 0)) / s;
        q.x = (R(0, 1) + R(1, 0)) / s;
        q.y = 0.25 * s;
        q.z = (R(1, 2) + R(2, 1)) / s;
    } else {
        // A half turn about z, diag(-1, -1, 1), ends here: the trace is -1, s is 4, and the result
        // is z = 1 with w = 0.
        const double s = std::sqrt(1.0 + R(2, 2) - R(0, 0) - R(1, 1)) * 2;
        q.w = (R(1, 0) - R(0, 1)) / s;
        q.x = (R(0, 2) + R(2, 0)) / s;
        q.y = (R(1, 2) + R(2, 1)) / s;
        q.z = 0.25 * s;
    }
    d.rotation = q;
    return d;
}

Matrix4 compose(const Decomposed& d)
{
    const Quaternion& q = d.rotation;
    const double r[3][3] = {
        {1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y - q.z * q.w), 2 * (q.x * q.z + q.y * q.w)},
        {2 * (q.x * q.y + q.z * q.w), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z - q.x * q.w)},
        {2 * (q.x * q.z - q.y * q.w), 2 * (q.y * q.z + q.x * q.w),
         1 - 2 * (q.x * q.x + q.y * q.y)}};
    Matrix4 m;
    for (int row = 0; row < 3; ++row) {
        // Multiplying by the column's scale undoes the division in decompose, and a negative x
        // scale brings the mirroring back.
        for (int col = 0; col < 3; ++col)
            m.setEntry(row, col, r[row][col] * d.scale[col]);
        m.setEntry(row, 3, d.translation[row]);
    }
    return m;
}

} // namespace

Matrix4 lerp(const Matrix4& a, const Matrix4& b, double t)
{
    // Equal matrices return untouched, with the parts that decompose drops, such as the projective
    // row.
    if (a == b)
        return a;
    const Decomposed da = decompose(a), db = decompose(b);
    Decomposed out{};
    for (int i = 0; i < 3; ++i) {
        out.translation[i] = lerp(da.translation[i], db.translation[i], t);
        out.scale[i] = lerp(da.scale[i], db.scale[i], t);
    }
    // Normalised linear blend of the rotations, along the shorter way round.
    Quaternion qb = db.rotation;
    const Quaternion& qa = da.rotation;
    // A quaternion and its negation are the same rotation, so flipping qb changes the path but not
    // the end.
    if (qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w < 0)
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    Quaternion q{lerp(qa.x, qb.x, t), lerp(qa.y, qb.y, t), lerp(qa.z, qb.z, t),
                 lerp(qa.w, qb.w, t)};
    // The straight blend cuts inside the unit sphere: halfway from no turn to a quarter turn its
    // length is about 0.92, and compose would distort the matrix without this division.
    const double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (norm > 0)
        q = {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
    out.rotation = q;
    return compose(out);
}

// Painting values ------------------------------------------------------------------------------

BorderSide lerp(const BorderSide& a, const BorderSide& b, double t)
{
    // Leaving early keeps the side's own style, which the code below would replace with solid or
    // none.
    if (a == b)
        return a;
    // A side without a line fades from (or to) a transparent line of the other's style.
    const BorderSide from =
        a.isNone() ? BorderSide{b.color.withAlpha(0), 0.0, b.style, b.strokeAlign} : a;
    // Only alpha and width change in such a fade: from no line to one of width 2, t = 0.5 gives
    // width 1 at half the alpha.
    const BorderSide to =
        b.isNone() ? BorderSide{a.color.withAlpha(0), 0.0, a.style, a.strokeAlign} : b;
    BorderSide out;
    out.color = lerp(from.color, to.color, t);
    out.width = std::max(0.0, lerp(from.width, to.width, t));
    // This tests a and b, because from and to may already carry the other side's style.
    out.style = a.isNone() && b.isNone() ? BorderStyle::none : BorderStyle::solid;
    out.strokeAlign = lerp(from.strokeAlign, to.strokeAlign, t);
    return out;
}

BoxShadow lerp(const BoxShadow& a, const BoxShadow& b, double t)
{
    BoxShadow out;
    out.color = lerp(a.color, b.color, t);
    out.offset = lerp(a.offset, b.offset, t);
    // An overshooting curve could take the blur below zero, so it is held there; the spread passes
    // through unclamped.
    out.blurRadius = std::max(0.0, lerp(a.blurRadius, b.blurRadius, t));
    out.spreadRadius = lerp(a.spreadRadius, b.spreadRadius, t);
    out.blurStyle = step(a.blurStyle, b.blurStyle, t);
    return out;
}

std::vector<BoxShadow> lerp(const std::vector<BoxShadow>& a, const std::vector<BoxShadow>& b,
                            double t)
{
    std::vector<BoxShadow> out;
    // The result has the length of the longer list at every t, even at 0 and 1, where the surplus
    // shadows are present but transparent.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        out.push_back(lerp(a[i], b[i], t));
    for (std::size_t i = common; i < a.size(); ++i) {
        BoxShadow faded = a[i];
        faded.color = a[i].color.withAlpha(0);
        out.push_back(lerp(a[i], faded, t));
    }
    for (std::size_t i = common; i < b.size(); ++i) {
        BoxShadow faded = b[i];
        faded.color = b[i].color.withAlpha(0);
        out.push_back(lerp(faded, b[i], t));
    }
    return out;
}

TextStyle lerp(const TextStyle& a, const TextStyle& b, double t)
{
    // This copy settles the fields not overwritten below, and a weight set on one side only.
    TextStyle out = t < 0.5 ? a : b;
    out.color = lerpOptional(a.color, b.color, t);
    out.backgroundColor = lerpOptional(a.backgroundColor, b.backgroundColor, t);
    out.fontSize = lerpOptional(a.fontSize, b.fontSize, t);
    out.letterSpacing = lerpOptional(a.letterSpacing, b.letterSpacing, t);
    out.wordSpacing = lerpOptional(a.wordSpacing, b.wordSpacing, t);
    out.height = lerpOptional(a.height, b.height, t);
    out.decorationColor = lerpOptional(a.decorationColor, b.decorationColor, t);
    out.decorationThickness = lerpOptional(a.decorationThickness, b.decorationThickness, t);
    if (a.fontWeight && b.fontWeight) {
        // Weights come in steps of 100 between 100 and 900.
        const double w = lerp(double(*a.fontWeight), double(*b.fontWeight), t);
        // Weights 400 and 700 at t = 0.5 give 550, which rounds up to 600; the clamp covers
        // overshoot.
        out.fontWeight = std::clamp(int(std::lround(w / 100.0)) * 100, 100, 900);
    }
    return out;
}

} // namespace tk
