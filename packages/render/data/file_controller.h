#pragma once

// The "file" API of the markup: `file.open(reference, name)` and `file.save(reference, name)`
// hand a file to the user — a network address is opened with the system's handler, a project
// file or inline data is offered under its name and MIME type. The hand-over itself is the host's
// (the fileHandOver hook); without one the API does nothing. A project file the project lacks,
// or a reference that cannot resolve, is reported to the missing-asset hook and offers nothing.
//
// Engine thread only.

#include "async/task.h"

#include <QString>

#include <optional>

namespace quorl {

class QuorlAmbientScope;

class QuorlFileController {
public:
    // Largest inline data handed over (decoded).
    static constexpr qint64 kMaxInlineBytes = 64LL * 1024 * 1024;

    // Registers the API under "file" in the scope (the default ambient scope when null).
    static void registerApi(QuorlAmbientScope* scope = nullptr);

    // The hand-over of the reference; a missing name is taken from the reference.
    [[nodiscard]] static Task<> hand(QString reference, std::optional<QString> name);
};

} // namespace quorl
