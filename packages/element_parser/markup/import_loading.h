#pragma once

// The import-loading walk of the import entries, as a step machine that a synchronous or an
// asynchronous driver runs: ask nextImport() for the path to load, load it, hand the answer to
// deliver(), until nextImport() has nothing more; then take the root.
//
// Imports load depth first: an imported document that registers imports of its own loads those
// (and whatever else the chain still needs) before it is applied to the document that imported
// it. Each normalised path loads once per chain. Internal to the markup package.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlParseObserver;
class QuorlRootElement;

class ImportLoadingSession {
public:
    ImportLoadingSession(QuorlParseObserver* observer, QuorlRootElement* parent);

    // Parses the entry document and registers its imports.
    void start(const QString& text, const QString& sourcePath);
    // The next normalised path to load, or nothing when the walk is complete (every document's
    // macros are then resolved and applied).
    [[nodiscard]] std::optional<QString> nextImport();
    // The loader's answer for the path nextImport() gave: the document's text, or nothing.
    void deliver(const QString& path, std::optional<QString> text);
    [[nodiscard]] std::shared_ptr<QuorlRootElement> takeRoot();

private:
    std::shared_ptr<QuorlRootElement> parseDocument(const QString& text, const QString& path,
                                                    QuorlRootElement* parent);
    void finishDocument(QuorlRootElement& root);

    QuorlParseObserver* m_observer;
    QuorlRootElement* m_parent;
    std::shared_ptr<QuorlRootElement> m_entry;
    // The documents whose import loops are running, innermost last.
    std::vector<std::shared_ptr<QuorlRootElement>> m_loading;
};

} // namespace quorl
