#pragma once

// DataShapeValidator: a data element of the markup (`JsonData src:"data/x.json" data:@d`) binds a
// variable to a JSON or JSON Lines file of the project; this check infers the file's shape and
// reports bracket reads of the variable that cannot succeed on it (unknown_field, with the
// object's field names as suggestions, and invalid_data_access): such reads evaluate to nothing
// and leave an empty place on the screen.
//
// Only files that markup names as project files (the asset reference rules) are read, each once
// per analysis, through the loader; a file larger than kMaxDataFileChars, missing, unreadable or
// not valid JSON gives no shape and no finding. Runs in the asynchronous analysis only; resumes on
// the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class DataShapeValidator final : public AsyncDocumentValidator {
public:
    // Data files larger than this (in characters) are not inferred.
    static constexpr qsizetype kMaxDataFileChars = 16 * 1024 * 1024;

    // `dataFiles` loads a data file by its project-relative path; without it the analysis's own
    // loader is used.
    explicit DataShapeValidator(DocumentLoader dataFiles = {});

    [[nodiscard]] QCoro::Task<std::vector<Diagnostic>>
    validate(DataShapeInput input) const override;

private:
    DocumentLoader m_dataFiles;
};

// A loader of data files under `projectRoot`: the path must resolve (links included) to a file
// inside the root of at most kMaxDataFileChars bytes; anything else is "no file". Reads
// synchronously (data files are small).
[[nodiscard]] DocumentLoader projectDataFileLoader(QString projectRoot);

} // namespace quorl
