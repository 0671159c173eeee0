#pragma once

// TextCheckRun: the text validators of one analysis, started together at the analysis's start and
// collected, group by group, where the analysis puts their findings.
//
// With workers, the validators that run off the engine (SourceTextValidator::runsOffEngine) start
// at once on a worker thread, on their own copy of the text and a snapshot of the engine's
// function table taken at the start, while the engine's thread parses and
// checks the tree; the others run on the engine's thread when their group is collected. Without
// workers every validator of a group runs on the calling thread when it is collected. Either way
// the validators that read the text line by line (SourceTextValidator::lineCheck) share one walk
// over its lines, on each thread, and a group's findings come out in
// the order of its validators, exactly as if they had run one after another on one list: a
// validator only appends to the list it is given.
//
// A collect that finds the worker's part not yet started runs it on the calling thread instead
// (it never waits behind other work of the pool); one that finds it running waits for it. A run
// given up before it is collected leaves its worker nothing to do, or lets it finish on its own
// copies. Used on one thread: the engine's that made it.

#include "analyzer/validator_chain.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class TextCheckRun {
public:
    using Group = std::vector<std::shared_ptr<const SourceTextValidator>>;

    enum class Workers { none, shared };

    // Starts the checks of `groups` (empty slots left out) on `source`, whose path `filePath` the
    // validators are told.
    TextCheckRun(std::vector<Group> groups, QString source, std::optional<QString> filePath,
                 Workers workers);
    ~TextCheckRun();
    TextCheckRun(const TextCheckRun&) = delete;
    TextCheckRun& operator=(const TextCheckRun&) = delete;

    // Appends the findings of group `group` to `diagnostics`; `text` is the analysis's own view of
    // the same source, for the validators that run here. Each group is collected once.
    void collect(std::size_t group, const SourceText& text, std::vector<Diagnostic>& diagnostics);

private:
    struct Work;

    std::vector<Group> m_groups;
    // Whether the off-engine checks were handed to a worker; if not, collect() runs every
    // validator of the group in turn, straight onto the list.
    bool m_onWorker = false;
    std::shared_ptr<Work> m_work;
};

} // namespace quorl
