/*
 * Repairs the selected sources of a project one after another and gathers the fixes, the
 * unresolved problems, the changed paths and the created files in one result. fixSweep sets up the
 * shared state and picks the targets, then awaits sweepSource for each. That analyses and repairs
 * one text repeatedly until it settles or the passes run out. The order matters: what one source
 * changes or creates goes into the shared state, where the repairs of later sources see it.
 */
#include "mcp_tools/actions/fix_sweep.h"

#include "analyzer/actions/autofix_engine.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/refactoring/macro_index.h"
#include "base/value_map.h"

#include <map>

namespace quorl {

// Named rather than anonymous: the unity build compiles the tools together.
namespace fix_sweep_steps {

// The slash keeps the match to whole path segments: "ui/card" matches "card", but "ui/postcard"
// does not.
bool stemNames(const QString& stem, const QString& wanted)
{
    return stem == wanted || stem.endsWith(u'/' + wanted);
}

// If a path is listed twice, the later text wins.
MacroIndex macroIndexOf(const ProjectContents& contents)
{
    std::map<QString, QString> files;
    for (const auto& [path, text] : contents)
        files.insert_or_assign(path, text);
    return MacroIndex::fromFiles(files);
}

// Replaces in place, so a known file keeps its position and only new ones go to the end.
void putText(ProjectContents& contents, const QString& path, const QString& text)
{
    for (auto& [existing, current] : contents) {
        if (existing == path) {
            current = text;
            return;
        }
    }
    contents.emplace_back(path, text);
}

// The record must be a map. It is copied into a new one and stays as it was.
Value withFile(const QString& file, const Value& record)
{
    Value entry = Value::map();
    entry.toMap()->insert(Value(u"file"_qs), Value(file));
    for (const auto& [key, value] : *record.toMap())
        entry.toMap()->insert(key, value);
    return entry;
}

// Not a capturing coroutine: the text travels in the frame, not in a closure that may go first.
QCoro::Task<Result<std::optional<QString>>> loadedText(std::optional<QString> text)
{
    co_return text;
}

// What one source's repairs did to the sweep's shared state.
struct SweepState {
    // Holds the repaired texts as well as the created files, which are also kept apart in created
    // for the loader and the result.
    ProjectContents working;
    ProjectContents created;
    // Rebuilt from working when a pass creates files, not when a repair only changes text.
    MacroIndex macroIndex;
    FixSweepResult result;
};

// Takes its arguments by reference, so the caller has to keep them alive until the task is done.
Task<> sweepSource(SweepState& state, const QString& path, bool extractComponents,
                   const QuorlDocumentAnalyzer& analyzer, const BuilderRegistry& registry,
                   const DocumentLoader& loader)
{
    QString start;
    for (const auto& [existing, text] : state.working) {
        if (existing == path)
            start = text;
    }
    QString text = start;
    QSet<QString> seenUnresolved;
    for (int pass = 0; pass < kFixSweepPasses; ++pass) {
        auto analysing = analyzer.analyzeAsync(text, path, loader);
        const AnalysisResult analysis = co_await std::move(analysing);
        // Collected anew in each pass, because the pass before may have created files.
        QSet<QString> known;
        for (const auto& [file, _] : state.working)
            known.insert(file);
        for (const auto& [file, _] : state.created)
            known.insert(file);
        const AutofixResult fixed = AutofixEngine::instance().fixFile(
            text, known, extractComponents, path, state.macroIndex, registry, analysis);
        if (!fixed.createdFiles.empty()) {
            for (const auto& [file, source] : fixed.createdFiles) {
                putText(state.created, file, source);
                putText(state.working, file, source);
            }
            state.macroIndex = macroIndexOf(state.working);
        }
        for (const FixRecord& record : fixed.fixed)
            state.result.fixed.push_back(withFile(path, record.toJson()));
        for (const UnresolvedRecord& record : fixed.unresolved) {
            const QString key =
                QString::number(record.line) + u':' + record.code + u':' + record.message;
            if (seenUnresolved.contains(key))
                continue;
            seenUnresolved.insert(key);
            state.result.unresolved.push_back(withFile(path, record.toJson()));
        }
        // Checked after the records are stored, so the problems left in the final pass are not
        // lost.
        if (fixed.fixedSource == text)
            break;
        text = fixed.fixedSource;
    }
    // Compared with the text before the first pass, so repairs that cancel out do not count as a
    // change. Until this point working still holds the starting text.
    if (text != start) {
        putText(state.working, path, text);
        state.result.changed.append(path);
    }
}

} // namespace fix_sweep_steps

using namespace fix_sweep_steps;

// An empty selection matches nothing. An entry without folders selects that name in any folder.
bool fixSweepMatches(const QString& path, const QSet<QString>& selected)
{
    const QString stem = quorlStem(path);
    for (const QString& entry : selected) {
        if (stemNames(stem, quorlStem(entry)))
            return true;
    }
    return false;
}

// The created path may have more leading folders than the import. If several match, the one
// created first is used.
std::optional<QString> fixSweepCreatedFor(const QString& importPath, const ProjectContents& created)
{
    const QString wanted = quorlStem(importPath);
    for (const auto& [path, text] : created) {
        if (stemNames(quorlStem(path), wanted))
            return text;
    }
    return std::nullopt;
}

// The arguments are taken by value, so they live in the coroutine's frame across each suspension.
Task<FixSweepResult> fixSweep(ProjectContents contents, bool extractComponents,
                              QSet<QString> selected,
                              std::shared_ptr<const BuilderRegistry> registry,
                              ProjectSourceLoader importLoader)
{
    SweepState state;
    state.working = std::move(contents);
    state.macroIndex = macroIndexOf(state.working);
    QuorlDocumentAnalyzer::Options options;
    options.registry = registry;
    const QuorlDocumentAnalyzer analyzer(std::move(options));
    // Components made by earlier sources are importable by the later ones.
    const DocumentLoader loader = [&state, importLoader](QString path) {
        // Created files win over the import loader. Without a loader, an import not found here
        // gives no text. The captured state lives in this coroutine's frame, which outlasts each
        // sweep.
        std::optional<QString> text = fixSweepCreatedFor(path, state.created);
        if (!text && importLoader)
            text = importLoader(path);
        return loadedText(std::move(text));
    };
    // Fixed before any repair runs, so that created sources are never swept.
    QStringList targets;
    for (const auto& [path, _] : state.working) {
        if (fixSweepMatches(path, selected))
            targets.append(path);
    }
    // Without a registry no source is swept, and the contents come back unchanged with empty
    // lists.
    if (registry) {
        for (const QString& path : targets) {
            auto sweeping =
                sweepSource(state, path, extractComponents, analyzer, *registry, loader);
            // Awaited before the next one starts, so two sweeps never work on the state at once.
            co_await std::move(sweeping);
        }
    }
    // Moved out only after the last sweep, since the loader and the sweeps read both lists.
    state.result.created = std::move(state.created);
    state.result.contents = std::move(state.working);
    co_return std::move(state.result);
}

} // namespace quorl
