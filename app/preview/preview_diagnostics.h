#pragma once

// What the guest tells its host about problems that do not stop a render: import and macro
// warnings, parameters that fell back to their default, missing translations and files (queued
// and sent as one complete "warning" list after the frame that found them), and runtime errors
// (expressions that failed or degraded, elements that could not be built, toolkit errors), each
// sent as an "error" event with its location when one is known.
//
// One GuestDiagnostics per engine (current()); installHooks() puts its reports into the
// renderer's, the expression engine's and the toolkit's hooks. Engine thread only; every report
// swallows its own failures.

#include "element_parser/markup/parse_observer.h"
#include "render/render_reports.h"

#include "toolkit/widgets/component.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorl {

struct QuorlExpressionDegradeWarning;
struct QuorlExpressionEvalError;

// An insertion-ordered set of texts.
class OrderedTexts {
public:
    // Whether the text was new.
    bool add(const QString& text);
    void clear();
    const QStringList& items() const { return m_items; }

private:
    QStringList m_items;
    QSet<QString> m_seen;
};

class GuestDiagnostics {
public:
    [[nodiscard]] static GuestDiagnostics& current();

    // Installs every report hook (renderer, expressions, the toolkit's issue sink and error
    // views). Called once, by the guest's start-up.
    void installHooks();

    // ---- The render cycle
    // Empties the sources and the de-duplication of expression reports of the render before.
    void beginRender();
    void recordSource(const QString& path, const QString& text);
    // After a good parse: the render's parse messages replace the last ones; the queued lists
    // start empty.
    void resetDataDiagnostics(QStringList messages, QString file);
    // Locations are made relative to this folder.
    void setProjectRoot(QString root) { m_projectRoot = std::move(root); }

    // ---- Queued warnings
    void onStringsKeyMissing(const QString& key, const QString& locale);
    void onAssetMissing(const QString& path);
    void onParamCoerced(const QuorlParamCoercion& coercion);
    // A new set of string tables may hold the keys: the host's list drops them.
    void clearMissingTranslations();
    void scheduleFlush();
    void flush();
    // Told the complete list after each flush, as the host is (the guest's own banner).
    void setFlushListener(std::function<void(const QStringList&)> listener)
    {
        m_flushListener = std::move(listener);
    }
    // The list a flush sends: parse warnings, coercions, translations, then files.
    [[nodiscard]] QStringList queuedMessages() const;

    // ---- Errors
    void reportRenderError(const QString& message, std::optional<QString> code,
                           std::optional<QString> file, std::optional<std::int64_t> offset);
    void reportEvalError(const QuorlExpressionEvalError& report);
    void reportDegrade(const QuorlExpressionDegradeWarning& report);
    // Reports the element and answers the marker shown in its place.
    [[nodiscard]] tk::ViewPtr previewErrorWidget(const QuorlErrorInfo& info);

    // ---- Locations
    // "quorl/main.quorl:3" (a line when the source is known), else the relative path alone.
    [[nodiscard]] QString errorLineFor(const QString& file,
                                       std::optional<std::int64_t> offset) const;
    [[nodiscard]] QString relativeToProject(const QString& path) const;

private:
    QString m_projectRoot;
    QStringList m_lastParseWarnings;
    OrderedTexts m_dataCoercions;
    OrderedTexts m_missingTranslations;
    OrderedTexts m_missingAssets;
    std::optional<QString> m_file;
    bool m_flushScheduled = false;
    std::function<void(const QStringList&)> m_flushListener;
    QHash<QString, QString> m_sourceByPath;
    QSet<QString> m_reportedEvalErrors;
    QSet<QString> m_reportedEvalWarnings;
};

// One line of an error's description: an assertion header dropped, white space runs as one
// blank, at most 220 characters (then "…").
[[nodiscard]] QString compactError(const QString& description);

// The parse observer of one render: missing imports and unresolved macros, each once, and every
// parsed source for the locations of later reports.
class PreviewDegradeObserver final : public QuorlParseObserver {
public:
    explicit PreviewDegradeObserver(GuestDiagnostics& diagnostics)
        : m_diagnostics(diagnostics)
    {}
    void onSource(const QString& sourcePath, const QString& text) override;
    void onMissingImport(const QString& path) override;
    void onUnresolvedMacro(const QString& name) override;
    // "Import 'x' not found" lines, then "Macro 'Y' is not defined (missing import?)" lines.
    [[nodiscard]] QStringList messages() const;

private:
    GuestDiagnostics& m_diagnostics;
    OrderedTexts m_missingImports;
    OrderedTexts m_unresolvedMacros;
};

// The faint box shown where an element failed.
class PreviewErrorMarker final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
    };
    TK_VIEW_CLASS(PreviewErrorMarker)
    TK_VIEW_FACTORY(PreviewErrorMarker)
    explicit PreviewErrorMarker(Props props)
        : StatelessView(props.key)
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;
};

} // namespace quorl
