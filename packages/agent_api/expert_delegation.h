#pragma once

// Experts the model can hand a self-contained piece of work to: each has its own brief, skill
// documents, a restricted tool set and a definition of done, runs its own agent loop and returns
// a short report as the tool result. A turn switches this on by giving its loop the gate() and
// offering a "delegate" tool; the back-end's own turns do neither.
//
// ExpertDelegation holds one turn's delegation count and the experts' conversations; its owner
// resets them at the start of every user turn. Engine thread only; the gate's tasks keep the
// state they need alive.

#include "agent_api/api_agent_loop.h"
#include "agent_api/api_config.h"
#include "agent_api/skill_docs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

struct ExpertSpec {
    QString id;
    QString description;
    QStringList skillIds;
    // Sorted.
    QStringList tools;
    // Per tool, the arguments that make a call a write; such calls are refused.
    std::map<QString, QStringList> readOnlyFlags;
    QString done;
    std::optional<QString> lensCategory;
    int rounds = 50;
};

// data, strings, navigation, inspect, charts, design, motion, brandkit.
[[nodiscard]] const std::vector<ExpertSpec>& expertCatalogue();
[[nodiscard]] const ExpertSpec* expertById(const QString& id);

[[nodiscard]] QString renderExpertBrief(const ExpertSpec& spec, const QStringList& items,
                                        const std::vector<SkillDoc>& skills, const QString& brief);
// The items the report does not mention, in their order.
[[nodiscard]] QStringList checkBatchCoverage(const QStringList& items, const QString& report);

// A tool executor bound to one expert: calls outside its tools, and writes through a tool it may
// only read with, are refused; the rest go to `run`.
[[nodiscard]] ApiToolExecutor expertExecutor(const ExpertSpec& spec, ApiToolExecutor run);

class ExpertDelegation {
public:
    struct Hooks {
        // Null when the back-end is not configured.
        std::function<std::optional<ApiConfig>()> config;
        std::function<ApiCompletion(const ApiConfig& config, const QString& role)> completion;
        std::function<ValueList()> tools;
        ApiToolExecutor runTool;
        std::function<std::vector<SkillDoc>()> skills;
        std::function<bool()> turnCancelled;
        std::function<void(const QString& kind, const QString& text, const Value& data)> log;
        Duration toolTimeout = Duration::fromSeconds(60);
    };

    explicit ExpertDelegation(Hooks hooks);
    ~ExpertDelegation();

    // A new user turn: the count starts again and the experts forget their conversations.
    void startTurn();
    [[nodiscard]] ApiDelegateGate gate() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
