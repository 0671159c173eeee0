/*
 * Builds, combines, inverts and applies 4x4 transforms. The factories start from the identity and
 * overwrite the entries they need. inverted() and determinant() both rest on cofactor(), which
 * signs the result of minor3(). transformRect() tries asTranslation() first and otherwise sends
 * the four corners through transformPoint().
 */
#include "toolkit/foundation/matrix4.h"

#include <cmath>

namespace tk {

Matrix4::Matrix4()
    : m_m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
{}

Matrix4 Matrix4::translation(double dx, double dy, double dz)
{
    Matrix4 m;
    m.setEntry(0, 3, dx);
    m.setEntry(1, 3, dy);
    m.setEntry(2, 3, dz);
    return m;
}

Matrix4 Matrix4::diagonal3(double sx, double sy, double sz)
{
    Matrix4 m;
    m.setEntry(0, 0, sx);
    m.setEntry(1, 1, sy);
    m.setEntry(2, 2, sz);
    return m;
}

// A quarter turn takes (1, 0) to about (0, 1), which is clockwise where y grows downward.
Matrix4 Matrix4::rotationZ(double radians)
{
    Matrix4 m;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    m.setEntry(0, 0, c);
    m.setEntry(0, 1, -s);
    m.setEntry(1, 0, s);
    m.setEntry(1, 1, c);
    return m;
}

// For points with z = 0 this shortens y by the cosine: at 60 degrees, y = 10 lands at about 5.
Matrix4 Matrix4::rotationX(double radians)
{
    Matrix4 m;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    m.setEntry(1, 1, c);
    m.setEntry(1, 2, -s);
    m.setEntry(2, 1, s);
    m.setEntry(2, 2, c);
    return m;
}

Matrix4 Matrix4::rotationY(double radians)
{
    Matrix4 m;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    m.setEntry(0, 0, c);
    m.setEntry(0, 2, s);
    m.setEntry(2, 0, -s);
    m.setEntry(2, 2, c);
    return m;
}

// Compares exactly, without tolerance: rotationZ of a full turn is not the identity, as its
// computed sine is not quite zero.
bool Matrix4::isIdentity() const
{
    return *this == Matrix4();
}

bool Matrix4::isFinite() const
{
    for (double v : m_m) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// Clears the x and y offsets and requires the rest to be the identity. translation(3, 4) gives (3,
// 4), while translation(3, 4, 1) gives nothing because its z offset remains.
std::optional<Offset> Matrix4::asTranslation() const
{
    Matrix4 withoutTranslation = *this;
    withoutTranslation.setEntry(0, 3, 0);
    withoutTranslation.setEntry(1, 3, 0);
    if (!withoutTranslation.isIdentity())
        return std::nullopt;
    return Offset{entry(0, 3), entry(1, 3)};
}

// Both in place: multiplying by a translation changes only the last column, by a scale only
// the first three, with the products and sums a full multiplication would make in the same order
// (a layout walk translates once per box).
void Matrix4::translate(double dx, double dy, double dz)
{
    // Each row reads columns that this loop leaves alone, plus its own old last entry, so no copy
    // is needed. After scale(2, 2), translate(5, 0) adds 2 * 5 = 10 to the x offset.
    for (int row = 0; row < 4; ++row)
        setEntry(row, 3,
                 entry(row, 0) * dx + entry(row, 1) * dy + entry(row, 2) * dz + entry(row, 3));
}

void Matrix4::scale(double sx, double sy, double sz)
{
    const double factors[3] = {sx, sy, sz};
    // Column 3 is left out, so an offset already in the matrix is not scaled.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row)
            setEntry(row, column, entry(row, column) * factors[column]);
    }
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    // The product goes to a separate matrix because multiply() passes its own destination as `a`;
    // writing in place would spoil entries still to be read.
    Matrix4 out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.entry(row, k) * b.entry(k, col);
            out.setEntry(row, col, sum);
        }
    }
    return out;
}

namespace {

// The 3x3 minor of `m` without `row` and `col`.
double minor3(const Matrix4& m, int row, int col)
{
    double e[3][3];
    // `r` and `c` walk the source, while `rr` and `cc` advance for kept entries alone, which packs
    // them into 3x3.
    for (int r = 0, rr = 0; r < 4; ++r) {
        if (r == row)
            continue;
        for (int c = 0, cc = 0; c < 4; ++c) {
            if (c == col)
                continue;
            e[rr][cc++] = m.entry(r, c);
        }
        ++rr;
    }
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

double cofactor(const Matrix4& m, int row, int col)
{
    const double sign = ((row + col) % 2 == 0) ? 1.0 : -1.0;
    return sign * minor3(m, row, col);
}

} // namespace

double Matrix4::determinant() const
{
    double det = 0;
    // Expands along the first row. For diagonal3(2, 3) just the first term counts: 2 * 3 = 6.
    for (int col = 0; col < 4; ++col)
        det += entry(0, col) * cofactor(*this, 0, col);
    return det;
}

std::optional<Matrix4> Matrix4::inverted() const
{
    const double det = determinant();
    // Only an exact zero counts as singular, so a nearly singular matrix still yields an inverse,
    // with very large entries. A NaN or overflowed determinant is refused as well.
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    Matrix4 out;
    for (int row = 0; row < 4; ++row) {
        // The cofactor indices are swapped on purpose: the inverse is the transposed cofactor
        // matrix divided by the determinant. Without the swap, a rotation would come back
        // unchanged instead of reversed.
        for (int col = 0; col < 4; ++col)
            out.setEntry(row, col, cofactor(*this, col, row) / det);
    }
    return out;
}

Offset Matrix4::transformPoint(Offset p) const
{
    const double x = entry(0, 0) * p.dx + entry(0, 1) * p.dy + entry(0, 3);
    const double y = entry(1, 0) * p.dx + entry(1, 1) * p.dy + entry(1, 3);
    const double w = entry(3, 0) * p.dx + entry(3, 1) * p.dy + entry(3, 3);
    // Affine matrices give exactly 1 here and need no division.
    if (w == 1.0)
        return {x, y};
    return {x / w, y / w};
}

Rect Matrix4::transformRect(const Rect& r) const
{
    if (const std::optional<Offset> t = asTranslation())
        return r.shift(*t);
    const Offset a = transformPoint(r.topLeft());
    const Offset b = transformPoint(r.topRight());
    const Offset c = transformPoint(r.bottomLeft());
    const Offset d = transformPoint(r.bottomRight());
    // A rotation or mirroring can reorder the corners. With x scaled by -1, edges 0 and 10 map to
    // 0 and -10, so the new left is -10.
    return Rect::fromLTRB(std::min({a.dx, b.dx, c.dx, d.dx}), std::min({a.dy, b.dy, c.dy, d.dy}),
                          std::max({a.dx, b.dx, c.dx, d.dx}), std::max({a.dy, b.dy, c.dy, d.dy}));
}

} // namespace tk
