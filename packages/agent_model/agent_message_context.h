#pragma once

// The editor context that goes with a prompt: what the preview shows and what is picked in it,
// the active file and its selection, problems, a workspace open beside the project, attachments
// and the person's language. The chat panel gathers it; each back-end renders it into its own
// prompt text with the pieces below. Immutable values; none owns a resource.

#include "agent_model/agent_chat_message.h"
#include "agent_model/preview_film_moment.h"

#include "base/result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

// A workspace the person has open beside the project, such as a brand kit.
struct WorkspaceContext {
    // "brandkit", for example.
    QString kind;
    // "Brand Kit: " + the kit's name, for example.
    QString title;
    // One fact per line.
    QStringList lines;

    bool isEmpty() const { return title.isEmpty() && lines.isEmpty(); }

    friend bool operator==(const WorkspaceContext&, const WorkspaceContext&) = default;
};

struct CodeSelectionContext {
    QString path;
    int startLine = 0;
    int endLine = 0;
    // The selected code, as the chat panel shortened it.
    std::optional<QString> text;
};

// One element of the inspector's chain: the picked element or one of its ancestors.
struct PreviewSelectionFrame {
    // "element" when unknown.
    QString name;
    std::optional<QString> file;
    std::optional<int> line;

    // name alone without a file; else name + " (" + file + ":" + line or "?" + ")".
    [[nodiscard]] QString toText() const;
};

// The element picked in the live preview.
struct PreviewSelectionContext {
    // "element" when unknown.
    QString name;
    // The source file that declares it, and where.
    std::optional<QString> file;
    std::optional<int> line;
    std::optional<int> column;
    // Its visible text, trimmed; never empty.
    std::optional<QString> text;
    // The element first, then its ancestors outward.
    std::vector<PreviewSelectionFrame> chain;

    // From the inspector state's "selection" object (null when there is none): nothing when it
    // has neither a name nor a source. A value of the wrong kind under "name", "text", "file",
    // "line" or "column" is an error of kind "context.selection".
    [[nodiscard]] static Result<std::optional<PreviewSelectionContext>>
    fromInspectState(const Value& selection);
    // Up to two lines: the element's text, then the chain of its ancestors.
    [[nodiscard]] QStringList detailLines() const;
};

// What the preview renders.
struct PreviewSourceContext {
    // The document or route.
    std::optional<QString> source;
    // The device preset, with " (landscape)" when turned; absent with a film moment.
    std::optional<QString> preset;
    std::optional<PreviewFilmMoment> film;
    // Width "×" height in whole pixels; only with a film moment.
    std::optional<QString> size;

    [[nodiscard]] static PreviewSourceContext fromPreviewState(const Value& state);
    // The parts joined by " · ", or nothing when there are none.
    [[nodiscard]] std::optional<QString> describe() const;
};

struct AgentMessageContext {
    std::optional<QString> locale;
    std::optional<WorkspaceContext> workspace;
    std::optional<PreviewSelectionContext> previewSelection;
    std::optional<CodeSelectionContext> codeSelection;
    std::optional<QString> activeTabPath;
    std::optional<PreviewSourceContext> previewSource;
    std::optional<QStringList> previewErrors;
    std::optional<QStringList> diagnostics;
    std::optional<std::vector<AttachmentRef>> attachments;

    // Nothing worth sending: the locale alone never counts.
    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] bool isNotEmpty() const { return !isEmpty(); }

    [[nodiscard]] AgentMessageContext copyWith(std::vector<AttachmentRef> attachments) const;

    // Which parts the person dismissed (the context chips above the composer).
    struct Dismissed {
        bool activeTab = false;
        bool codeSelection = false;
        bool previewSelection = false;
        bool previewSource = false;
        bool workspace = false;
    };
    // A copy without the dismissed parts; the locale, errors, diagnostics and attachments stay.
    [[nodiscard]] AgentMessageContext without(const Dismissed& dismissed) const;
};

} // namespace quorl
