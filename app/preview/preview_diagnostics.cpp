/*
 * Turns problems met while parsing and rendering a document into "warning" and "error" events for
 * the host. Data warnings are gathered without duplicates and sent together after a frame; render
 * and expression errors go out at once, with the same expression report sent once per render.
 * installHooks connects both paths to the renderer, the expressions and the toolkit. Source texts
 * recorded during a render let messages name a line, so beginRender, which drops them, has to come
 * before they are recorded.
 */
#include "preview/preview_diagnostics.h"

#include "preview/guest_bridge.h"

#include "base/log_sink.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_reports.h"
#include "engine/engine_context.h"
#include "project/json_fields.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorl {

namespace {

using json_fields::textListValue;

constexpr qsizetype kCompactErrorLength = 220;

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// A missing offset leaves its part empty, as in "home.quorl::x + 1:reason". The description
// belongs to the key, so an expression that fails in a new way is reported again.
QString reportKey(const QString& file, std::optional<std::int64_t> offset,
                  const QString& expression, const QString& description)
{
    return file + u':' + (offset ? QString::number(*offset) : QString()) + u':' + expression +
           u':' + description;
}

} // namespace

// ---- OrderedTexts

bool OrderedTexts::add(const QString& text)
{
    // The set answers whether a text is known and the list keeps the order of arrival, so both
    // must change together. The result tells the caller whether there is something new to send.
    if (m_seen.contains(text))
        return false;
    m_seen.insert(text);
    m_items.append(text);
    return true;
}

void OrderedTexts::clear()
{
    m_items.clear();
    m_seen.clear();
}

// ---- GuestDiagnostics

GuestDiagnostics& GuestDiagnostics::current()
{
    return EngineContext::require().slot<GuestDiagnostics>();
}

// The hooks capture this object, so it must outlive their use.
void GuestDiagnostics::installHooks()
{
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    hooks.errorViewBuilder = [this](const QuorlErrorInfo& info) {
        return previewErrorWidget(info);
    };
    hooks.onRenderErrorCleared = [] {
        sendToHost(u"error"_qs, guestEventFields({{u"clear"_qs, true}}));
    };
    hooks.onParamCoerced = [this](const QuorlParamCoercion& coercion) { onParamCoerced(coercion); };
    hooks.onAssetMissing = [this](const QString& path) { onAssetMissing(path); };
    QuorlExpressionContext::setOnEvalError(
        [this](const QuorlExpressionEvalError& report) { reportEvalError(report); });
    QuorlExpressionContext::setOnDegrade(
        [this](const QuorlExpressionDegradeWarning& report) { reportDegrade(report); });
    hooks.onStringsKeyMissing = [this](const QString& key, const QString& locale) {
        onStringsKeyMissing(key, locale);
    };
    // Reports without supplying a view; the placeholder for a failed element comes from
    // errorViewBuilder above.
    hooks.onRenderError = [this](const QuorlErrorInfo& info) {
        reportRenderError(valueToText(info.message), std::nullopt, info.file, info.offset);
    };

    // The toolkit's issues: layout overflow is the author's business in the editor's own
    // overlays, not a runtime error; the rest goes to the host. Every issue is still logged.
    EngineContext::require().slot<tk::IssueSink>().setHook([this](const tk::Issue& issue) {
        if (!issue.message.contains(u"overflowed") && !issue.message.contains(u"was not laid out"))
            reportRenderError(issue.message, std::nullopt, std::nullopt, std::nullopt);
        const QString line = tk::issueKindName(issue.kind) + u": "_qs + issue.message;
        logEvent(LogLevel::Warning, u"toolkit", line);
    });
    // This builder only supplies the marker and sends nothing to the host by itself.
    tk::Binding::current().setErrorViewBuilder(
        [](const tk::BuildError&) { return tk::make<PreviewErrorMarker>({}); });
}

// Forgetting the reported keys lets an expression that is still broken be reported again in the
// new render. Data warnings are untouched here; resetDataDiagnostics replaces those.
void GuestDiagnostics::beginRender()
{
    m_sourceByPath.clear();
    m_reportedEvalErrors.clear();
    m_reportedEvalWarnings.clear();
}

void GuestDiagnostics::recordSource(const QString& path, const QString& text)
{
    m_sourceByPath.insert(path, text);
}

// Takes over the parser's messages whole and empties the lists that the hooks fill. Nothing is
// sent yet; that is left to a flush.
void GuestDiagnostics::resetDataDiagnostics(QStringList messages, QString file)
{
    m_dataCoercions.clear();
    m_missingTranslations.clear();
    m_missingAssets.clear();
    m_lastParseWarnings = std::move(messages);
    m_file = std::move(file);
}

void GuestDiagnostics::onStringsKeyMissing(const QString& key, const QString& locale)
{
    // A text that is already listed schedules nothing, so a key missed in frame after frame does
    // not cause an event for each of them.
    if (m_missingTranslations.add(u"Missing translation key '"_qs + key + u"' (locale "_qs +
                                  locale + u')'))
        scheduleFlush();
}

void GuestDiagnostics::onAssetMissing(const QString& path)
{
    if (m_missingAssets.add(u"File not found: "_qs + quoted(path) +
                            u" — paths are from the project root"_qs))
        scheduleFlush();
}

void GuestDiagnostics::onParamCoerced(const QuorlParamCoercion& coercion)
{
    // Builds a line such as: Data: Text at home.quorl:3 · param "size" expected number, got "big"
    // → default. Without an element or a source the place is just "param". Only texts are quoted
    // by value; other values are described by their type.
    QStringList known;
    if (coercion.element)
        known << *coercion.element;
    // A negative offset stands for an unknown position, so the file is then named without a line.
    if (coercion.source)
        known << u"at "_qs + errorLineFor(*coercion.source, coercion.offset >= 0
                                                                ? std::optional(coercion.offset)
                                                                : std::nullopt);
    const QString place = known.isEmpty() ? u"param"_qs : known.join(u' ') + u" · param"_qs;
    const QString value = coercion.value.isString() ? quoted(coercion.value.toString())
                                                    : typeDisplayName(coercion.value);
    const QString text = u"Data: "_qs + place + u' ' + quoted(valueToText(coercion.param)) +
                         u" expected "_qs + coercion.expectedType + u", got "_qs + value +
                         u" → default"_qs;
    if (m_dataCoercions.add(text))
        scheduleFlush();
}

void GuestDiagnostics::clearMissingTranslations()
{
    m_missingTranslations.clear();
    // A warning event carries the full list and not a change, so the shorter list has to be sent
    // for the host to drop the old entries.
    scheduleFlush();
}

void GuestDiagnostics::scheduleFlush()
{
    // However many warnings arrive before the callback runs, they share one flush.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    tk::Binding::current().scheduler().addPostFrameCallback([this](Duration) {
        // Lowered before the flush, so a warning raised by the flush listener can schedule the
        // next one.
        m_flushScheduled = false;
        flush();
    });
}

QStringList GuestDiagnostics::queuedMessages() const
{
    // Ordered by kind and not by time: the parser's messages come first, then coerced params,
    // translations and assets.
    return m_lastParseWarnings + m_dataCoercions.items() + m_missingTranslations.items() +
           m_missingAssets.items();
}

// An empty list is sent too, which tells the host that no warnings remain. The listener gets the
// same messages after the host.
void GuestDiagnostics::flush()
{
    const QStringList messages = queuedMessages();
    MapRef fields = guestEventFields({{u"messages"_qs, textListValue(messages)}});
    if (m_file)
        fields->insert(Value(u"file"_qs), Value(*m_file));
    sendToHost(u"warning"_qs, std::move(fields));
    if (m_flushListener)
        m_flushListener(messages);
}

void GuestDiagnostics::reportRenderError(const QString& message, std::optional<QString> code,
                                         std::optional<QString> file,
                                         std::optional<std::int64_t> offset)
{
    MapRef fields = guestEventFields({{u"message"_qs, message}, {u"runtime"_qs, true}});
    if (file)
        fields->insert(Value(u"file"_qs), Value(*file));
    if (offset)
        fields->insert(Value(u"offset"_qs), Value(*offset));
    if (code)
        fields->insert(Value(u"code"_qs), Value(*code));
    sendToHost(u"error"_qs, std::move(fields));
}

void GuestDiagnostics::reportEvalError(const QuorlExpressionEvalError& report)
{
    const QString description = report.error.message;
    // The key uses the full description while the message shortens it, so two failures that differ
    // only beyond the cut are still reported separately.
    const QString key =
        reportKey(report.sourcePath, report.sourceOffset, report.expression, description);
    if (m_reportedEvalErrors.contains(key))
        return;
    m_reportedEvalErrors.insert(key);
    // An offset means nothing without its file, so an empty path drops both from the event and the
    // "at" part from the message.
    const bool located = !report.sourcePath.isEmpty();
    const QString message =
        u"Expression {"_qs + report.expression + u'}' +
        (located ? u" at "_qs + errorLineFor(report.sourcePath, report.sourceOffset) : QString()) +
        u" failed: "_qs + compactError(description) +
        u". A value of an unexpected shape reached this expression — check what feeds its "
        u"variables (a declaration is visible only to its children; quorl_validate names "
        u"out-of-scope reads)."_qs;
    reportRenderError(message, std::nullopt,
                      located ? std::optional(report.sourcePath) : std::nullopt,
                      located ? report.sourceOffset : std::nullopt);
}

void GuestDiagnostics::reportDegrade(const QuorlExpressionDegradeWarning& report)
{
    // Warnings have a set of their own, so a degraded result does not hide a later failure of the
    // same expression.
    const QString key =
        reportKey(report.sourcePath, report.sourceOffset, report.expression, report.reason);
    if (m_reportedEvalWarnings.contains(key))
        return;
    m_reportedEvalWarnings.insert(key);
    const bool located = !report.sourcePath.isEmpty();
    const QString message =
        u"Expression {"_qs + report.expression + u'}' +
        (located ? u" at "_qs + errorLineFor(report.sourcePath, report.sourceOffset) : QString()) +
        u": "_qs + report.reason +
        u". The screen renders, but the number in it is not the one you wrote — check what "
        u"feeds this expression, or state the intent with `?? 0` where a value is legitimately "
        u"absent."_qs;
    // Failures and degraded results both go out as runtime "error" events; the code is what tells
    // them apart.
    reportRenderError(message, u"expr_degraded"_qs,
                      located ? std::optional(report.sourcePath) : std::nullopt,
                      located ? report.sourceOffset : std::nullopt);
}

// Asking for the view also sends the error, so each call produces an event. The message names the
// element and, if the file is known, its place.
tk::ViewPtr GuestDiagnostics::previewErrorWidget(const QuorlErrorInfo& info)
{
    const std::optional<QString> location =
        info.file ? std::optional(errorLineFor(*info.file, info.offset)) : std::nullopt;
    const QString element = info.element.isEmpty() ? u"element"_qs : info.element;
    const QString message = u"Element "_qs + quoted(element) +
                            (location ? u" at "_qs + *location : QString()) + u": "_qs +
                            valueToText(info.message);
    MapRef fields = guestEventFields({{u"message"_qs, message}, {u"element"_qs, element}});
    if (location)
        fields->insert(Value(u"location"_qs), Value(*location));
    // The host underlines the element's own line with them, not the first line of the file.
    if (info.file)
        fields->insert(Value(u"file"_qs), Value(*info.file));
    if (info.offset)
        fields->insert(Value(u"offset"_qs), Value(*info.offset));
    sendToHost(u"error"_qs, std::move(fields));
    return tk::make<PreviewErrorMarker>({});
}

QString GuestDiagnostics::relativeToProject(const QString& path) const
{
    if (m_projectRoot.isEmpty())
        return path;
    // Both paths are cleaned before they are compared, so "/work/app/./home.quorl" is still found
    // under a root given as "/work/app/".
    const QString root = QDir::cleanPath(m_projectRoot);
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned == root)
        return QString();
    // The added slash keeps "/work/app2/home.quorl" from counting as part of "/work/app". A path
    // outside the project is returned as it came.
    if (cleaned.startsWith(root + u'/'))
        return cleaned.mid(root.size() + 1);
    return path;
}

QString GuestDiagnostics::errorLineFor(const QString& file,
                                       std::optional<std::int64_t> offset) const
{
    QString relative = relativeToProject(file);
    // "screens/home" becomes "screens/home.quorl". Only the file name is searched for a dot, so
    // one in a folder name does not count as an extension.
    if (!QFileInfo(relative).fileName().contains(u'.'))
        relative += u".quorl"_qs;
    // The lookup uses the path as given and not the shortened one, so recordSource must have been
    // called with the same spelling. An offset equal to the text's length is accepted and means
    // its end; anything beyond gives the file without a line.
    const auto source = m_sourceByPath.constFind(file);
    if (source == m_sourceByPath.constEnd() || !offset || *offset < 0 || source->size() < *offset)
        return relative;
    const qsizetype lineFeeds = QStringView(*source).left(qsizetype(*offset)).count(u'\n');
    return relative + u':' + QString::number(lineFeeds + 1);
}

QString compactError(const QString& description)
{
    static const QRegularExpression assertion(
        QStringLiteral("Failed assertion: line \\d+ pos \\d+: '[^']*'(?::\\s*)?"));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString text = description;
    if (const QRegularExpressionMatch match = assertion.match(text); match.hasMatch()) {
        const QString rest = text.mid(match.capturedEnd()).trimmed();
        if (!rest.isEmpty())
            text = rest;
    }
    text = text.replace(whiteSpace, u" "_qs).trimmed();
    // White space is collapsed first so that it does not use up the limit. The ellipsis comes on
    // top, so a cut text has 221 characters.
    if (text.size() > kCompactErrorLength)
        text = text.left(kCompactErrorLength) + u'…';
    return text;
}

// ---- PreviewDegradeObserver

void PreviewDegradeObserver::onSource(const QString& sourcePath, const QString& text)
{
    // Sources go straight to the diagnostics, while missing imports and macros are held here until
    // messages() is called.
    m_diagnostics.recordSource(sourcePath, text);
}

void PreviewDegradeObserver::onMissingImport(const QString& path)
{
    m_missingImports.add(path);
}

void PreviewDegradeObserver::onUnresolvedMacro(const QString& name)
{
    m_unresolvedMacros.add(name);
}

// Imports are listed before macros, whatever order they were found in, and each name appears once.
QStringList PreviewDegradeObserver::messages() const
{
    QStringList lines;
    for (const QString& path : m_missingImports.items())
        lines << u"Import '"_qs + path + u"' not found"_qs;
    for (const QString& name : m_unresolvedMacros.items())
        lines << u"Macro '"_qs + name + u"' is not defined (missing import?)"_qs;
    return lines;
}

// ---- PreviewErrorMarker

namespace {

// The marker's side along an axis with no bound.
constexpr double kUnboundedMarkerSide = 24;

} // namespace

// The limits take effect only along an axis without a bound: in a column 300 wide and of unbounded
// height, the marker becomes 300 by 24.
tk::ViewPtr PreviewErrorMarker::build(tk::BuildContext&) const
{
    // It fills the room the failed element had; where that room is unbounded (in a column as
    // tall as its children, a row as wide) it takes a small fixed size instead, since filling
    // there would be a layout error of its own that breaks the rest of the screen.
    return tk::make<tk::DecoratedBox>(
        {.decoration = tk::BoxDecoration::make(
             {.color = tk::Color(0x14F44747),
              .border = tk::Border::all({.color = tk::Color(0x33F44747), .width = 1}),
              .borderRadius = tk::BorderRadius::circular(4)}),
         .child = tk::make<tk::LimitedBox>(
             {.maxWidth = kUnboundedMarkerSide,
              .maxHeight = kUnboundedMarkerSide,
              .child = tk::SizedBox::expand()})});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::PreviewErrorMarker)
