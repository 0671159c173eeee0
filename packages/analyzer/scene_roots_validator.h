#pragma once

// SceneRootsValidator: a document with a `*Scene` among several roots; the preview shows the
// roots as a gallery and does not draw the scene (scene_multiple_roots, on each root that is not
// the scene). Reads the source lines only.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class SceneRootsValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
    // A line check.
    [[nodiscard]] std::unique_ptr<LineCheck> lineCheck(const SourceText& text) const override;
};

} // namespace quorl
