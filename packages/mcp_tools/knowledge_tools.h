#pragma once

// The documentation tools: an agent opens a documentation question ("quorl_knowledge_begin"),
// gets a ticket ("q1", "q2", ...) and answers it step by step with that ticket: grep, outline and
// read the documentation, then an answer backed by quotes or a not-found. Every step of a
// question runs on that question's own knowledge toolset, which checks that quoted fragments
// stand in sections that were read; reading and outlining also work without a ticket. A
// question closes with its verdict; the last eight closed tickets are still recognised.
//
// The documentation corpus and the toolsets come from the knowledge engine through the two
// interfaces below. A build without the engine has no toolset factory: every knowledge tool then
// answers that documentation search is not available, and no ticket is used up.
//
// Engine thread.

#include "base/value.h"
#include "mcp_tools/doc_corpus.h"
#include "mcp_tools/knowledge_types.h"
#include "mcp_tools/tool_set.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

struct KnowledgeToolReply {
    QString text;
    bool isError = false;
};

// The tools of one question: "answer", "grep", "not_found", "outline" and "read". The knowledge
// engine's toolset stands behind it; tests give fakes.
class QuestionToolset {
public:
    virtual ~QuestionToolset();
    [[nodiscard]] virtual KnowledgeToolReply run(const QString& tool, const Value& args) = 0;
    // An accepted answer or a not-found was given.
    [[nodiscard]] virtual bool hasVerdict() const = 0;
};

using DocCorpusProvider = std::function<std::shared_ptr<const DocCorpus>()>;
using KnowledgeToolsetFactory = std::function<std::unique_ptr<QuestionToolset>(
    std::shared_ptr<const DocCorpus> corpus, KnowledgeMode mode)>;

class KnowledgeToolRegistry : public McpToolSet {
public:
    // At most this many closed tickets are remembered.
    static constexpr int kRememberedClosed = 8;

    KnowledgeToolRegistry(DocCorpusProvider corpus, KnowledgeToolsetFactory toolsets = {});
    ~KnowledgeToolRegistry() override;

    // begin, answer, grep, not_found, outline, read.
    [[nodiscard]] ValueList definitions() const override;
    // outline and read, the two usable without a ticket.
    [[nodiscard]] ValueList readsWithoutQuestion() const;
    [[nodiscard]] Task<std::optional<Value>> call(QString name, Value args) override;

    [[nodiscard]] QString openQuestion(std::shared_ptr<const DocCorpus> corpus, KnowledgeMode mode);
    void closeQuestion(const QString& ticket);

private:
    [[nodiscard]] Value run(const QString& tool, const Value& args);

    DocCorpusProvider m_corpus;
    KnowledgeToolsetFactory m_toolsets;
    int m_counter = 0;
    QHash<QString, std::shared_ptr<QuestionToolset>> m_open;
    std::deque<QString> m_closed;
};

} // namespace quorl
