#include "analyzer/text_check_run.h"

#include "analyzer/expression_functions_ready.h"
#include "analyzer/line_walk.h"
#include "async/worker_thread_start.h"
#include "base/checks.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/source_map.h"
#include "element_parser/expressions/function_table.h"

#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace quorl {

namespace {

// Runs the validators of `validators` that are set (empty slots are passed over), each onto its
// own list, `findings[k]` for `validators[k]`: those that read the text line by line in one walk
// over its lines, the others one after another.
void runTextValidators(const TextCheckRun::Group& validators, const SourceText& text,
                       std::vector<std::vector<Diagnostic>>& findings)
{
    std::vector<std::unique_ptr<LineCheck>> lineChecks;
    std::vector<LineCheck*> checks;
    std::vector<std::vector<Diagnostic>*> lists;
    for (std::size_t index = 0; index < validators.size(); ++index) {
        const SourceTextValidator* validator = validators[index].get();
        if (!validator)
            continue;
        if (std::unique_ptr<LineCheck> check = validator->lineCheck(text)) {
            checks.push_back(check.get());
            lists.push_back(&findings[index]);
            lineChecks.push_back(std::move(check));
        } else {
            validator->validate(text, findings[index]);
        }
    }
    walkLines(text.source, checks, lists);
}

void appendAll(std::vector<Diagnostic>& findings, std::vector<Diagnostic>& diagnostics)
{
    diagnostics.insert(diagnostics.end(), std::make_move_iterator(findings.begin()),
                       std::make_move_iterator(findings.end()));
    findings.clear();
}

} // namespace

// What the worker thread and the engine's thread share. The worker reads only the copies held
// here, and writes only `offEngineFindings`, before it sets `done`. It holds only the validators
// that run off the engine, so that none of the others is ever released on the worker.
struct TextCheckRun::Work {
    // Per group, per validator: the validator when it runs off the engine, else null.
    std::vector<Group> offEngine;
    QString source;
    std::optional<QString> filePath;
    // The engine's function table as the analysis began, for the checks that read it.
    std::shared_ptr<const QuorlFunctionTableSnapshot> functions;
    // Per group, per validator: the findings of a validator that runs off the engine.
    std::vector<std::vector<std::vector<Diagnostic>>> offEngineFindings;

    // Whoever sets it first runs the off-engine checks: the worker, or a collect that came first.
    std::atomic<bool> claimed{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;

    void runOffEngineChecks()
    {
        // What a validator throws reaches the analysis's caller, as on one thread.
        try {
            const QuorlFunctionTable::ReadingScope reading(functions);
            const SourceMap map = SourceMap::fromString(source);
            const SourceText text{source, map, filePath};
            for (std::size_t group = 0; group < offEngine.size(); ++group)
                runTextValidators(offEngine[group], text, offEngineFindings[group]);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
    }

    // Runs the off-engine checks here unless the worker has begun them; then waits until they
    // are done.
    void awaitOffEngineChecks()
    {
        if (!claimed.exchange(true)) {
            runOffEngineChecks();
        } else {
            std::unique_lock lock(mutex);
            finished.wait(lock, [this] { return done; });
        }
        if (failure)
            std::rethrow_exception(failure);
    }
};

TextCheckRun::TextCheckRun(std::vector<Group> groups, QString source,
                           std::optional<QString> filePath, Workers workers)
    : m_work(std::make_shared<Work>())
{
    m_work->source = std::move(source);
    m_work->filePath = std::move(filePath);
    bool anyOffEngine = false;
    for (Group& group : groups) {
        std::erase(group, nullptr);
        Group& offEngine = m_work->offEngine.emplace_back();
        for (const std::shared_ptr<const SourceTextValidator>& validator : group) {
            const bool off = validator->runsOffEngine();
            offEngine.push_back(off ? validator : nullptr);
            anyOffEngine = anyOffEngine || off;
        }
        m_work->offEngineFindings.emplace_back(group.size());
    }
    m_groups = std::move(groups);
    m_onWorker = workers == Workers::shared && anyOffEngine;
    if (!m_onWorker)
        return;
    // The library's functions are registered as the checks on this thread would register them.
    ensureExpressionFunctionsRegistered();
    m_work->functions = QuorlFunctionTable::snapshot();
    // Qt's shared pool: its threads stay for a while between keystrokes, and end with the
    // application. A collect never waits behind its queue: it takes the work back.
    const WorkerThreadStart starting;
    QThreadPool::globalInstance()->start(QRunnable::create([work = m_work] {
        if (!work->claimed.exchange(true))
            work->runOffEngineChecks();
    }));
}

TextCheckRun::~TextCheckRun()
{
    // A worker that has not begun finds the run claimed and does nothing.
    m_work->claimed.store(true);
}

void TextCheckRun::collect(std::size_t group, const SourceText& text,
                           std::vector<Diagnostic>& diagnostics)
{
    HARD_CHECK(group < m_groups.size(), u"TextCheckRun: no such group");
    const Group& validators = m_groups[group];
    std::vector<std::vector<Diagnostic>> findings(validators.size());
    if (!m_onWorker) {
        runTextValidators(validators, text, findings);
        for (std::vector<Diagnostic>& list : findings)
            appendAll(list, diagnostics);
        return;
    }
    // The engine's own checks run first, while the worker may still be busy.
    Group onEngine(validators.size());
    for (std::size_t index = 0; index < validators.size(); ++index) {
        if (!m_work->offEngine[group][index])
            onEngine[index] = validators[index];
    }
    runTextValidators(onEngine, text, findings);
    m_work->awaitOffEngineChecks();
    for (std::size_t index = 0; index < validators.size(); ++index) {
        appendAll(m_work->offEngine[group][index] ? m_work->offEngineFindings[group][index]
                                                  : findings[index],
                  diagnostics);
    }
}

} // namespace quorl
