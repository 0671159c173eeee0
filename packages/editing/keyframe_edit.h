#pragma once

// QuorlKeyframeEdit: edits of one "*Keyframe" element of a scene track, addressed by its line
// number (the number of line feeds before it; the first line is 0), for the keyframe tool and the
// studio timeline. Each returns the new document text or a StructuralEditError.
//
// Stateless; thread-safe.

#include "base/result.h"

#include <QString>

namespace quorl {

class QuorlKeyframeEdit {
public:
    // Sets the key's moment `at`. Keys of a track that moves along a path (a track with
    // "speed:") get their moment from the path and cannot be moved.
    [[nodiscard]] static Result<QString> moveTo(const QString& text, int line, double seconds);
    // Sets the key's value `v`, written as given.
    [[nodiscard]] static Result<QString> setValue(const QString& text, int line,
                                                  const QString& value);
    // Sets the key's `curve`, written as given.
    [[nodiscard]] static Result<QString> setCurve(const QString& text, const QString& curve,
                                                  int line);
    // Sets the key's `pause`; never negative.
    [[nodiscard]] static Result<QString> setPause(const QString& text, int line, double seconds);
    // Sets the key's `arc`.
    [[nodiscard]] static Result<QString> setArc(const QString& text, int line, double seconds);

    // Seconds as a key writes them: whole numbers as integers ("2"), others with at most six
    // decimals and no trailing zeros ("1.5", "0.333333").
    [[nodiscard]] static QString formatSeconds(double seconds);
};

} // namespace quorl
