#pragma once

// The system message that opens every conversation of the API back-end. The model knows nothing
// of the editor, its markup or its tools: the prompt teaches the markup in terms of the UI
// toolkit's views, lists every expression function, names the open project's theme tokens and
// string keys, gives the working method for the home screen or for an open project, and indexes
// the skills the model can load on demand. Prompts to models are English.
//
// Pure; any thread.

#include "agent_api/project_vocabulary.h"
#include "agent_api/skill_docs.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

struct ApiSystemPromptInputs {
    bool bounded = false;
    bool home = false;
    std::optional<QString> languageCode;
    std::vector<SkillDoc> skills;
    bool terse = false;
    ProjectVocabulary vocabulary;
};

[[nodiscard]] QString buildApiSystemPrompt(const ApiSystemPromptInputs& inputs);

// The functions expressions may call, the whole list.
[[nodiscard]] const QStringList& expressionFunctionNames();

} // namespace quorl
