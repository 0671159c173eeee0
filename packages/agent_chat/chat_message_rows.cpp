/*
 * Turns one chat message into nested key-value maps for a markup screen to read. In
 * chatMessageRow, blockRows walks the message's blocks, gathers neighbouring tool calls into one
 * row of chips and hands the other blocks to chatBlockRow; the clarify, plan, consent and
 * attachment parts then join as sub-maps. chatAuthorRow builds a separate map from the role, brand
 * and model id. A missing plan, consent or answer still gives its keys, with empty values, so the
 * screen can read them without checking. Between calls only a per-thread cache of tool names and a
 * few constant statics are kept.
 */
#include "agent_chat/chat_message_rows.h"

#include "agent_chat/tool_naming.h"
#include "base/value_map.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace quorl {

namespace {

// A map row built key by key, in the order written.
class Row {
public:
    // Keys are literals: no copy of their text is made.
    Row& set(const QString& key, Value value)
    {
        // toMap() gives access to the map m_value holds, so the insert changes this row in place.
        m_value.toMap()->insert(Value(key), std::move(value));
        return *this;
    }
    // A text joined with + may be a QStringBuilder, which only refers to its pieces. It is made a
    // real QString here, while those pieces are still alive.
    template <class A, class B> Row& set(const QString& key, const QStringBuilder<A, B>& text)
    {
        return set(key, Value(QString(text)));
    }
    // Moves the map out, so a Row is spent after this call and all keys must be set before it.
    Value take() { return std::move(m_value); }

private:
    // Starting as a map, not null, is what lets set() use toMap() without a check.
    Value m_value = Value::map();
};

Value texts(const QStringList& list)
{
    ValueList items;
    items.reserve(std::size_t(list.size()));
    for (const QString& text : list)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

Value rows(ValueList items)
{
    return Value::list(std::move(items));
}

// An invalid time gives an empty text. A UTC time ends in "Z", as in "2024-03-01T09:05:07.040Z";
// any other time keeps its own clock reading and carries no offset.
QString isoTime(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    // The spec alone would miss a time that carries a UTC QTimeZone object, so the zone is
    // compared as well.
    if (time.timeSpec() == Qt::UTC || time.timeZone() == QTimeZone::utc())
        return time.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz'Z'"_qs);
    return time.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs);
}

// The last segment of a path: separators made "/", a trailing "/" ignored.
QString lastSegment(const QString& path)
{
    // "C:\work\a.png\" becomes "C:/work/a.png/", loses its last slash and gives "a.png". A path
    // made only of separators gives an empty text.
    QString normal = path;
    normal.replace(u'\\', u'/');
    while (normal.endsWith(u'/'))
        normal.chop(1);
    // With no "/" left, lastIndexOf gives -1 and the +1 makes it 0, so the whole name is returned.
    return normal.mid(normal.lastIndexOf(u'/') + 1);
}

// Empty unless there is a result that carries an image. chipRow passes a call's optional result;
// chatBlockRow passes a plain block, which is wrapped in a temporary optional.
QString imageKeyOf(const std::optional<AgentToolResultBlock>& result)
{
    if (!result || !result->imageBase64)
        return QString();
    return QString::fromUtf16(kChatImagePrefix) + result->id;
}

// The kind and activity key of a tool name, worked out once per name: a transcript names a
// handful of tools thousands of times.
const std::pair<QString, QString>& toolNaming(const QString& name)
{
    // One table per thread, so no lock is needed.
    thread_local QHash<QString, std::pair<QString, QString>> known;
    auto found = known.find(name);
    if (found == known.end()) {
        // Bounds the table when names keep changing: it can reach 4097 entries, and the next new
        // name empties it and starts again at one.
        if (known.size() > 4096)
            known.clear();
        // The iterator is taken anew from insert(), since clear() has made the earlier one
        // invalid.
        found = known.insert(name, {toolKindOf(name), toolActivityKeyOf(name)});
    }
    // The reference points into the table. Use it before the next toolNaming call on this thread,
    // which may insert or clear and so move or drop the pair.
    return *found;
}

Value chipRow(const AgentToolUseBlock& call)
{
    QString tooltip;
    const auto& [kind, activityKey] = toolNaming(call.name);
    // Only tools of kind "agent" get a tooltip. A call named "Task" with type "explorer" and
    // description "Find usages" gives "Task · explorer — Find usages"; an empty part is left out
    // with its separator.
    if (kind == u"agent") {
        tooltip = call.name;
        // Input that is not a map leaves a null pointer, and textAt then answers every key with an
        // empty text. The map itself still belongs to call.input.
        const ValueMap* input = call.input.isMap() ? call.input.toMap().get() : nullptr;
        auto textAt = [input](const QString& key) {
            if (!input)
                return QString();
            // A value of another type, such as a number, counts as absent and is not converted.
            const Value value = input->value(Value(key));
            return value.isString() ? value.toString() : QString();
        };
        if (const QString type = textAt(u"subagent_type"_qs); !type.isEmpty())
            tooltip += u" · "_qs + type;
        if (const QString description = textAt(u"description"_qs); !description.isEmpty())
            tooltip += u" — "_qs + description;
    }
    return Row()
        .set(u"id"_qs, call.id)
        .set(u"imageSrc"_qs, imageKeyOf(call.result))
        .set(u"toolName"_qs, call.name)
        .set(u"toolKind"_qs, kind)
        .set(u"actKey"_qs, activityKey)
        .set(u"subject"_qs, toolSubjectOf(call.input))
        .set(u"tooltip"_qs, tooltip)
        .set(u"status"_qs, agentToolStatusName(call.status))
        .set(u"isError"_qs, toolCallFailed(call))
        .set(u"running"_qs, toolCallActive(call))
        .take();
}

// The thirteen keys every block row has, for a row of `kind`.
Row blockRowBase(const QString& id, const QString& kind)
{
    // Callers set some of these keys again to replace the defaults. durationMs starts as null, not
    // 0, so an unknown duration differs from a zero one.
    Row row;
    row.set(u"id"_qs, id)
        .set(u"kind"_qs, kind)
        .set(u"text"_qs, QString())
        .set(u"streaming"_qs, false)
        .set(u"preview"_qs, QString())
        .set(u"expanded"_qs, false)
        .set(u"toolName"_qs, QString())
        .set(u"toolStatus"_qs, QString())
        .set(u"isError"_qs, false)
        .set(u"durationMs"_qs, Value())
        .set(u"hasImage"_qs, false)
        .set(u"imageSrc"_qs, QString())
        .set(u"media"_qs, Value::list());
    return row;
}

// Needs at least one call, because the row takes its id from the first; the flush step in
// blockRows makes sure of that. For calls a, b and c where only b failed, the row has id "a",
// three chips and errorCount 1.
Value toolsRow(const std::vector<AgentToolUseBlock>& calls, bool answeredAfter,
               const QSet<QString>& expanded, bool messageExpanded)
{
    ValueList chips;
    bool streaming = false;
    int errorCount = 0;
    for (const AgentToolUseBlock& call : calls) {
        chips.push_back(chipRow(call));
        // One running call is enough to mark the whole group as streaming.
        streaming = streaming || call.status == AgentToolStatus::running;
        if (toolCallFailed(call))
            ++errorCount;
    }
    // The first call's id is also the key looked up in `expanded`, so the group keeps its identity
    // and its open state while more calls are added at its end.
    const QString& first = calls.front().id;
    Row row = blockRowBase(first, u"tools"_qs);
    // The keys "tools", "errorCount" and "hidden" come on top of the base keys and exist on this
    // kind of row only.
    row.set(u"streaming"_qs, streaming)
        .set(u"expanded"_qs, expanded.contains(first))
        .set(u"tools"_qs, rows(std::move(chips)))
        .set(u"errorCount"_qs, errorCount)
        .set(u"hidden"_qs, toolGroupSpent(answeredAfter, calls, messageExpanded));
    return row.take();
}

// Text made only of white space does not count as an answer. `from` may equal the block count,
// which gives false.
bool nonBlankTextAtOrAfter(const std::vector<AgentMessageBlock>& blocks, std::size_t from)
{
    for (std::size_t i = from; i < blocks.size(); ++i)
        if (const auto* text = std::get_if<AgentTextBlock>(&blocks[i]);
            text && !text->text.trimmed().isEmpty())
            return true;
    return false;
}

// Blocks [text, call A, call B, text] give three rows: text, one tools row with A and B, text. Any
// block that is not a tool call ends a run, so a thinking block between two calls splits them into
// two groups.
ValueList blockRows(const AgentChatMessage& message, const QSet<QString>& expanded,
                    const ChatMediaScanner& media)
{
    // Message ids and block ids share the one `expanded` set.
    const bool messageExpanded = expanded.contains(message.id);
    ValueList out;
    std::vector<AgentToolUseBlock> pending;
    // `index` is the first block after the run. The search for an answer goes on from there to the
    // end of the message, so a group counts as answered even when thinking or further calls come
    // before the text.
    auto flush = [&](std::size_t index) {
        // toolsRow reads the first call, so an empty run must stop here; this also lets the loop
        // flush before every other block.
        if (pending.empty())
            return;
        out.push_back(toolsRow(pending, nonBlankTextAtOrAfter(message.blocks, index), expanded,
                               messageExpanded));
        pending.clear();
    };
    for (std::size_t i = 0; i < message.blocks.size(); ++i) {
        if (const auto* use = std::get_if<AgentToolUseBlock>(&message.blocks[i])) {
            pending.push_back(*use);
            continue;
        }
        // Flushing first keeps the rows in message order: the chips come before the block that
        // ended their run.
        flush(i);
        out.push_back(chatBlockRow(message.blocks[i], expanded, media));
    }
    // Writes a run that ends the message. No block follows it, so it is passed on as not answered.
    flush(message.blocks.size());
    return out;
}

// Covers both forms of clarification: a series of questions answered step by step, and a single
// question with its options. Both sets of keys are always written, empty where the message lacks
// them.
Value clarifyRow(const AgentChatMessage& message)
{
    ValueList questions;
    const std::vector<AskQuestion> asked =
        message.clarificationQuestions.value_or(std::vector<AskQuestion>{});
    for (const AskQuestion& question : asked) {
        QStringList options = question.options;
        // Each question of a series gets this extra choice last, so two options become three
        // entries. The message's own options further down are passed on unchanged.
        options << u"Type something."_qs;
        questions.push_back(Row()
                                .set(u"title"_qs, question.question)
                                .set(u"options"_qs, texts(options))
                                .set(u"multiSelect"_qs, question.multiSelect)
                                .take());
    }
    const QStringList given = message.clarificationAnswers.value_or(QStringList{});
    ValueList pairs;
    // Stops at the shorter list, so unanswered questions give no pair. With three questions and
    // one answer there is one pair, step is 1 and total is 3.
    for (qsizetype i = 0; i < qsizetype(asked.size()) && i < given.size(); ++i)
        pairs.push_back(Row()
                            .set(u"title"_qs, asked[std::size_t(i)].question)
                            .set(u"answer"_qs, given[i])
                            .take());
    const QStringList options = message.clarificationOptions.value_or(QStringList{});
    // Without options the select, text, toggle and submit actions are empty texts. The two step
    // actions do not depend on this.
    const bool offers = !options.isEmpty();
    const QString answer = message.clarificationAnswer.value_or(QString());
    return Row()
        .set(u"questions"_qs, rows(std::move(questions)))
        .set(u"step"_qs, int(given.size()))
        .set(u"total"_qs, int(asked.size()))
        .set(u"given"_qs, texts(given))
        .set(u"answered"_qs, answer)
        .set(u"pairs"_qs, rows(std::move(pairs)))
        .set(u"ticked"_qs, texts(message.clarificationTicks.value_or(QStringList{})))
        .set(u"stepAction"_qs, u"chat:clarify:step:"_qs + message.id + u':')
        .set(u"toggleStepAction"_qs, u"chat:clarify:toggleStep:"_qs + message.id + u':')
        .set(u"title"_qs, message.text)
        .set(u"options"_qs, texts(options))
        .set(u"multiSelect"_qs, message.clarificationMultiSelect)
        .set(u"answer"_qs, answer)
        .set(u"picked"_qs, Value::list())
        .set(u"selectAction"_qs, offers ? u"chat:clarify:select:"_qs : QString())
        .set(u"textAction"_qs, offers ? u"chat:clarify:text:"_qs : QString())
        .set(u"toggleAction"_qs,
             offers ? QString(u"chat:clarify:toggle:"_qs + message.id + u':') : QString())
        .set(u"submitAction"_qs, offers ? u"chat:clarify:submit:"_qs + message.id : QString())
        .take();
}

// An empty decision can mean no plan or an undecided one; approveAction tells them apart, as it is
// empty only without a plan.
Value planRow(const AgentChatMessage& message)
{
    const std::optional<AgentPlanProposal>& plan = message.planProposal;
    return Row()
        .set(u"markdown"_qs, plan ? plan->plan : QString())
        .set(u"isCreate"_qs, plan && plan->isCreate)
        .set(u"decision"_qs, plan ? plan->decision.value_or(QString()) : QString())
        .set(u"approveAction"_qs, plan ? u"chat:plan:approve"_qs : QString())
        .set(u"refineAction"_qs, plan ? u"chat:plan:refine:"_qs : QString())
        .take();
}

Value consentRow(const AgentChatMessage& message, const QString& backendId)
{
    const std::optional<AgentProjectConsent>& consent = message.projectConsent;
    // Gives an empty text both when there is no consent and when the consent lacks this field. The
    // calls below choose std::nullopt without a consent, so its members are not read through an
    // empty optional.
    auto field = [&](const std::optional<QString>& value) {
        return consent ? value.value_or(QString()) : QString();
    };
    // The back-end id is shown only along with a consent. Both actions end in the consent's own
    // id, not the message id.
    return Row()
        .set(u"act"_qs, consent ? consent->action : QString())
        .set(u"agent"_qs, consent ? backendId : QString())
        .set(u"path"_qs, consent ? consent->path : QString())
        .set(u"name"_qs, field(consent ? consent->name : std::nullopt))
        .set(u"template"_qs, field(consent ? consent->templateName : std::nullopt))
        .set(u"decision"_qs, field(consent ? consent->decision : std::nullopt))
        .set(u"approveAction"_qs, consent ? u"chat:consent:yes:"_qs + consent->id : QString())
        .set(u"declineAction"_qs, consent ? u"chat:consent:no:"_qs + consent->id : QString())
        .take();
}

// Looks at text and thinking blocks only. A running tool call leaves the message state at "done"
// and shows in the streaming flag of its own tools row.
bool streamingMessage(const AgentChatMessage& message)
{
    for (const AgentMessageBlock& block : message.blocks) {
        if (const auto* text = std::get_if<AgentTextBlock>(&block); text && text->streaming)
            return true;
        if (const auto* thinking = std::get_if<AgentThinkingBlock>(&block);
            thinking && thinking->streaming)
            return true;
    }
    return false;
}

// An empty label, such as a user label that was not set, gives "?".
QString firstUpper(const QString& text)
{
    return text.isEmpty() ? u"?"_qs : text.left(1).toUpper();
}

// Unknown roles share "AI" with a missing role, although micromodelLabel still names them:
// "planner" gets the initials "AI" and the label "QUORL AI · Planner".
QString roleInitials(const std::optional<QString>& role)
{
    if (!role)
        return u"AI"_qs;
    if (*role == u"brain")
        return u"Br"_qs;
    if (*role == u"hands")
        return u"Ha"_qs;
    if (*role == u"vision")
        return u"Vi"_qs;
    if (*role == u"gateway")
        return u"Gw"_qs;
    return u"AI"_qs;
}

} // namespace

QString chatAttachmentImageKey(const QString& messageId, std::size_t index)
{
    // Attachment 0 of message "m7" gives "chat-image/att-m7-0".
    return QString::fromUtf16(kChatImagePrefix) + u"att-"_qs + messageId + u'-' +
           QString::number(index);
}

Value chatBlockRow(const AgentMessageBlock& block, const QSet<QString>& expanded,
                   const ChatMediaScanner& media)
{
    if (const auto* text = std::get_if<AgentTextBlock>(&block)) {
        Row row = blockRowBase(text->id, u"text"_qs);
        row.set(u"text"_qs, text->text).set(u"streaming"_qs, text->streaming);
        // Media is looked for only once the text is complete, so a half-written link is not
        // scanned. The scanner is tested because calling an empty std::function throws.
        if (!text->streaming && media)
            row.set(u"media"_qs, Value::list(media(text->text)));
        return row.take();
    }
    if (const auto* thinking = std::get_if<AgentThinkingBlock>(&block)) {
        Row row = blockRowBase(thinking->id, u"thinking"_qs);
        row.set(u"text"_qs, thinking->text)
            .set(u"streaming"_qs, thinking->streaming)
            .set(u"preview"_qs, chatFirstLine(thinking->text))
            .set(u"expanded"_qs, expanded.contains(thinking->id));
        return row.take();
    }
    if (const auto* result = std::get_if<AgentToolResultBlock>(&block)) {
        Row row = blockRowBase(result->id, u"result"_qs);
        // hasImage and imageSrc rest on the same optional, so the key is non-empty exactly when
        // hasImage is true.
        row.set(u"text"_qs, result->content)
            .set(u"isError"_qs, result->isError)
            .set(u"hasImage"_qs, bool(result->imageBase64))
            .set(u"imageSrc"_qs, imageKeyOf(*result));
        return row.take();
    }
    // blockRows takes tool calls out beforehand, so this empty map does not end up among a
    // message's rows.
    return Value::map();
}

Value chatMessageRow(const AgentChatMessage& message, const QSet<QString>& expanded,
                     const ChatMediaScanner& media, const QString& backendId)
{
    ValueList blocks = blockRows(message, expanded, media);
    // Counted before the list is moved into the row below. It counts rows, not message blocks: two
    // neighbouring tool calls add one.
    const int blockCount = int(blocks.size());
    ValueList attachments;
    // The index counts every attachment, images or not. For [notes.txt, a.png] the picture's key
    // ends in "-1", so whoever resolves the key must index the same full list.
    for (std::size_t i = 0; i < message.attachments.size(); ++i) {
        const AttachmentRef& attachment = message.attachments[i];
        attachments.push_back(Row()
                                  .set(u"name"_qs, lastSegment(attachment.path))
                                  .set(u"imageSrc"_qs, attachment.isImage()
                                                           ? chatAttachmentImageKey(message.id, i)
                                                           : QString())
                                  .take());
    }
    return Row()
        .set(u"id"_qs, message.id)
        .set(u"role"_qs, agentMessageRoleName(message.role))
        .set(u"text"_qs, message.text)
        .set(u"time"_qs, isoTime(message.timestamp))
        .set(u"state"_qs, streamingMessage(message) ? u"streaming"_qs : u"done"_qs)
        .set(u"blockCount"_qs, blockCount)
        .set(u"blocks"_qs, rows(std::move(blocks)))
        .set(u"clarify"_qs, clarifyRow(message))
        .set(u"plan"_qs, planRow(message))
        .set(u"consent"_qs, consentRow(message, backendId))
        .set(u"attachments"_qs, rows(std::move(attachments)))
        .take();
}

Value chatAuthorRow(const AgentChatMessage& message, const std::optional<ChatAuthorBrand>& brand,
                    const QString& userLabel)
{
    QString label;
    QString initials;
    switch (message.role) {
    case AgentMessageRole::user:
        label = userLabel;
        initials = firstUpper(label);
        break;
    case AgentMessageRole::system:
        label = u"QUORL AI"_qs;
        initials = firstUpper(label);
        break;
    case AgentMessageRole::agent:
        // The brand replaces label and initials for agent messages only. The two accent colours
        // below are taken from it for any role.
        if (brand) {
            label = brand->label;
            initials = brand->initials;
        } else {
            label = message.agentRole ? u"QUORL AI · "_qs + micromodelLabel(*message.agentRole)
                                      : u"QUORL AI"_qs;
            initials = roleInitials(message.agentRole);
        }
        break;
    }
    return Row()
        .set(u"role"_qs, agentMessageRoleName(message.role))
        .set(u"label"_qs, label)
        .set(u"initials"_qs, initials)
        .set(u"accent"_qs, brand ? brand->accent : QString())
        .set(u"accentSoft"_qs, brand ? brand->accentSoft : QString())
        .set(u"model"_qs, chatModelLabel(message.agentModel.value_or(QString())))
        .take();
}

QString chatModelLabel(const QString& modelId)
{
    static const QString prefix = u"claude-"_qs;
    if (!modelId.startsWith(prefix))
        return modelId;
    // split() gives at least one part even for "claude-" alone, so front() is valid; that empty
    // part is no known family and the id comes back unchanged.
    const QStringList parts = modelId.mid(prefix.size()).split(u'-');
    static const QStringList families = {u"opus"_qs, u"sonnet"_qs, u"haiku"_qs, u"fable"_qs};
    // An id with its version first, such as "claude-3-5-sonnet", has "3" as its first part and is
    // returned whole.
    if (!families.contains(parts.front()))
        return modelId;
    QString label = parts.front().left(1).toUpper() + parts.front().mid(1);
    QStringList version;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Only parts of one or two ASCII digits count as version numbers. From "opus-4-1-20250805"
        // this keeps 4 and 1 and drops the eight-digit part; words such as "latest" are dropped
        // too.
        const bool digits =
            !part.isEmpty() && part.size() <= 2 &&
            std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (digits)
            version << part;
    }
    // Without any version part the family stands alone: "claude-sonnet" gives "Sonnet".
    if (!version.isEmpty())
        label += u' ' + version.join(u'.');
    return label;
}

QString micromodelLabel(const QString& agentRole)
{
    if (agentRole.isEmpty())
        return u"AI"_qs;
    // Only the first letter changes; the rest keeps its case.
    return agentRole.left(1).toUpper() + agentRole.mid(1);
}

QString chatFirstLine(const QString& text)
{
    static const QRegularExpression spaces(u"\\s+"_qs);
    for (const QString& line : text.split(u'\n')) {
        QString flat = line;
        // \s also matches tabs and the carriage return of a Windows line end, so "\tFirst
        // point\r" becomes " First point " and, once trimmed, "First point".
        flat.replace(spaces, u" "_qs);
        flat = flat.trimmed();
        if (!flat.isEmpty())
            return flat;
    }
    return QString();
}

QString chatColorText(std::uint32_t argb)
{
    // Padding to eight digits keeps the leading zeros that number() drops: 0x00FF8800 is first
    // "ff8800", then "00ff8800", and ends as "#00FF8800".
    return u'#' + QString::number(argb, 16).rightJustified(8, u'0').toUpper();
}

} // namespace quorl
