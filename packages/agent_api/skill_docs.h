#pragma once

// A project's skills: folders under ".claude/skills", each a SKILL.md guide with a short front
// matter and a "references" folder of documents. The model sees only an index of them in its
// system prompt and pulls one guide, one reference or one section of a long reference at a time
// through the `load_skill` tool; every piece goes out at most once per conversation, a repeated
// ask is answered with a pointer back.
//
// Values and free functions. The loader reads the file system and may run on any thread (the
// back-end runs it on the engine's file worker); the rest is pure.

#include "base/value.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

struct SkillRef {
    // Relative to the skill folder, "/"-separated, subfolders kept.
    QString path;
    // Characters of its text.
    qsizetype size = 0;
};

struct SkillDoc {
    QString name;
    QString description;
    QString body;
    std::vector<SkillRef> refs;
    // In the order of `refs`.
    std::vector<std::pair<QString, QString>> referenceTexts;

    // The text of the reference with this key, or else the first whose key ends with the path
    // (separators made "/", a leading "./" dropped), so a bare file name finds it in a subfolder.
    [[nodiscard]] std::optional<QString> reference(const QString& path) const;
};

struct SkillFrontmatter {
    QString description;
    QString body;
};

[[nodiscard]] SkillFrontmatter parseSkillFrontmatter(const QString& text);

// `note` hears of what the load skipped.
using SkillsLoader = std::function<std::vector<SkillDoc>(
    std::optional<QString> projectFolder, std::function<void(const QString&)> note)>;

// The skills of a project, sorted by folder. All or nothing: any unreadable file or text that is
// not UTF-8 gives no skills. A link under "references" that resolves outside the skill's folder
// is not followed; `note` hears of each one skipped.
[[nodiscard]] std::vector<SkillDoc>
defaultSkillsLoader(const std::optional<QString>& projectFolder,
                    const std::function<void(const QString&)>& note = {});

struct SkillPayload {
    QString text;
    bool isError = false;
};

// The answer of `load_skill`. `served` is the conversation's set of pieces already sent; this call
// reads it and adds what it sends.
[[nodiscard]] SkillPayload renderSkillPayload(const std::vector<SkillDoc>& skills,
                                              const QString& skill,
                                              const std::optional<QString>& reference,
                                              QSet<QString>& served,
                                              const std::optional<QString>& section);

// The tool definition the back-end offers when at least one skill is loaded.
[[nodiscard]] Value loadSkillToolDefinition();

} // namespace quorl
