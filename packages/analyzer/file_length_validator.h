#pragma once

// FileLengthValidator: a document too long for an agent to rewrite in one reply
// (file_too_long), with the extractor's plan for splitting it when it has one.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

#include <memory>

namespace quorl {

class ExtractComponentProvider;

class FileLengthValidator final : public SourceTextValidator {
public:
    // Without a planner the advice is to move pieces out by hand.
    explicit FileLengthValidator(std::shared_ptr<const ExtractComponentProvider> planner = nullptr);

    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text that reads the function table (through the component planner, a snapshot
    // of it off the engine).
    [[nodiscard]] bool runsOffEngine() const override { return true; }

private:
    std::shared_ptr<const ExtractComponentProvider> m_planner;
};

} // namespace quorl
