#pragma once

// AutocompleteController: the completion list of one code editor view: the proposals shown, the
// selected one, and whether the list is visible. It asks the analyzer's completion provider (none
// without an element vocabulary: the list never opens) and notifies on every change the popup
// must show.
//
// Beside it, the pure rules of completion: which typed characters trigger it, where the typed
// prefix starts, and the edit an accepted proposal makes.
//
// Owned by the editor model; used on its engine's thread.

#include "analyzer/language_services.h"
#include "async/notifier.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class AnalysisResult;

// Exactly one character of [A-Za-z0-9_*$@#{:]: completion opens at once.
[[nodiscard]] bool isCompletionTriggerChar(const QString& typed);
// Exactly one blank or tab: completion opens after a quiet while.
[[nodiscard]] bool isIdleCompletionChar(const QString& typed);
// [a-zA-Z0-9_$@#]: the characters of the prefix a proposal replaces.
[[nodiscard]] bool isCompletionPrefixChar(QChar c);

// Where a completion was asked: the caret's line and column then, the line's text then, and the
// column where the typed prefix before the caret begins (the caret's column when none).
struct CompletionAnchor {
    int col = 0;
    int lineIdx = 0;
    QString lineText;
    int prefixStart = 0;
};

// The half-open column span [start, end) of the anchor line to replace, and the replacement.
struct CompletionEdit {
    int start = 0;
    int end = 0;
    QString text;

    friend bool operator==(const CompletionEdit&, const CompletionEdit&) = default;
};

// The anchor at a position of a line: the prefix runs left over prefix characters.
[[nodiscard]] CompletionAnchor completionAnchorAt(const QString& lineText, int line, int column);

// The edit of inserting `insertText` for the prefix [prefixStart, col): a nested proposal after
// other text on the line goes on a new line two spaces deeper than the line, replacing the blanks
// between that text and the prefix too.
[[nodiscard]] CompletionEdit computeCompletionEdit(int col, const QString& insertText,
                                                   const QString& lineText, bool nested,
                                                   int prefixStart);

class AutocompleteController : public ChangeNotifier {
public:
    void setProvider(std::shared_ptr<const CompletionProvider> provider)
    {
        m_provider = std::move(provider);
    }
    [[nodiscard]] bool hasProvider() const { return m_provider != nullptr; }

    // Asks the provider; a non-empty answer is shown with its first proposal selected (true).
    // Otherwise the list is dismissed (false).
    bool trigger(const AnalysisResult& result, const AnalysisResult* importScope, int offset,
                 const QString& source);
    // Hides the list; nothing happens (no notice) when it is hidden.
    void dismiss();

    [[nodiscard]] bool visible() const { return m_visible; }
    [[nodiscard]] const std::vector<CompletionItem>& items() const { return m_items; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    // Changes with every list shown, so the popup knows a new list from a new selection.
    [[nodiscard]] quint64 listGeneration() const { return m_generation; }
    // The selected proposal while visible, else none.
    [[nodiscard]] const CompletionItem* current() const;
    // The next and the previous proposal, wrapping around.
    void moveNext();
    void movePrev();

private:
    std::shared_ptr<const CompletionProvider> m_provider;
    std::vector<CompletionItem> m_items;
    int m_selected = 0;
    bool m_visible = false;
    quint64 m_generation = 0;
};

} // namespace quorl
