#pragma once

// "quorl_image_compare": where two pictures of the project differ, after a masked edit or between
// two takes: the share of changed pixels, the change box in pixels and as fractions, the mean
// colour difference, and a diff picture under .quorl/compare/ (red changed, yellow anti-aliased,
// grey unchanged). Anti-aliased edges do not count as change. A `b` of another size is resized to
// `a`'s. Both paths resolve inside the project.
//
// Engine thread; decoding and comparing run inside the call.

#include "base/value.h"

#include <QString>

#include <optional>

namespace quorl {

struct PixelDiff;

class ImageCompareTool {
public:
    explicit ImageCompareTool(QString root)
        : m_root(std::move(root))
    {}
    [[nodiscard]] Value call(const Value& args) const;

    // [left, top, right, bottom] of the changed (red) pixels, right and bottom exclusive.
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    [[nodiscard]] static std::optional<Box> changedBox(const PixelDiff& diff);
    // 0.0, 1.0, 0.25, 0.333: rounded to 3 decimals.
    [[nodiscard]] static QString fraction(double x);
    // The name of the diff picture of two arguments: .quorl/compare/a__my_shot__2_.png.
    [[nodiscard]] static QString diffName(const QString& a, const QString& b);

private:
    QString m_root;
};

} // namespace quorl
