#pragma once

// A 4x4 transform in column-major order, as paint and hit testing pass them around. Points are
// column vectors: M * p, so `a * b` applies b first. 2D points map with z = 0 and a perspective
// divide by w.

#include "toolkit/foundation/geometry.h"

#include <array>
#include <optional>

namespace tk {

class Matrix4 {
public:
    // The identity.
    Matrix4();
    // Entries in column-major order (m[column * 4 + row]).
    explicit Matrix4(const std::array<double, 16>& columnMajor)
        : m_m(columnMajor)
    {}

    static Matrix4 identity() { return Matrix4(); }
    static Matrix4 translation(double dx, double dy, double dz = 0);
    static Matrix4 diagonal3(double sx, double sy, double sz = 1);
    static Matrix4 rotationZ(double radians);
    // Rotations about the x and the y axis; a half turn about either shows the back face (the
    // z scale, entry [2][2], becomes -1).
    static Matrix4 rotationX(double radians);
    static Matrix4 rotationY(double radians);

    double entry(int row, int column) const { return m_m[std::size_t(column * 4 + row)]; }
    void setEntry(int row, int column, double v) { m_m[std::size_t(column * 4 + row)] = v; }
    const std::array<double, 16>& storage() const { return m_m; }

    bool isIdentity() const;
    bool isFinite() const;
    // The translation when this is a pure 2D translation.
    std::optional<Offset> asTranslation() const;

    // In-place post-multiplication: the given transform applies before this one.
    void translate(double dx, double dy, double dz = 0);
    void scale(double sx, double sy, double sz = 1);
    void multiply(const Matrix4& other) { *this = *this * other; }

    double determinant() const;
    // The inverse, or nothing when the matrix is singular.
    std::optional<Matrix4> inverted() const;

    Offset transformPoint(Offset p) const;
    // The bounds of the four transformed corners.
    Rect transformRect(const Rect& r) const;

    friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);
    friend bool operator==(const Matrix4& a, const Matrix4& b) { return a.m_m == b.m_m; }

private:
    std::array<double, 16> m_m;
};

} // namespace tk
