#pragma once

// Fills a code editor's language-service slots with the analyzer's services: completion, hover,
// the typed inline values and go-to-definition, each made for the documents' vocabulary when the
// editor asks for it, reading the project's theme catalogue at each call.

#include "analyzer/completion/quorl_completion_provider.h"
#include "code_editor/code_editor_model.h"

namespace quorl {

void useAnalyzerLanguageServices(CodeEditorModel::Options& options,
                                 ThemeCatalogSource themeCatalog);

} // namespace quorl
