/*
 * Runs one project operation through the handler it is given and renders the answer as Markdown,
 * and builds the details of a single template. callProjectTool awaits the handler, turns a missing
 * or failed answer into an error result, and passes the rest to projectMarkdown, which picks a
 * renderer by operation name. Renderers read answers by field name and mostly leave out what is
 * null. templateReply writes the "template" map that templatesMarkdown later reads, so the field
 * names on both sides must stay the same. Nothing is kept between calls.
 */
#include "mcp_tools/project_tools.h"

#include "base/json.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

#include <algorithm>

namespace quorl {

using namespace tool_args;

namespace {

// Title "Projects" with a count of 3 gives the heading text "Projects (3)".
QString countHeading(const QString& title, std::size_t count)
{
    return mdH(title + u" (" + QString::number(count) + u')');
}

QString textsJoined(const ValueList& items, const QString& separator)
{
    QStringList texts;
    for (const Value& item : items)
        texts.append(valueToText(item));
    return texts.join(separator);
}

QString summaryBody(const Value& answer)
{
    // getMarkdown has already dealt with a null root, so this guard matters only to a new caller.
    if (field(answer, u"root").isNull())
        return {};
    QStringList lines;
    if (!field(answer, u"projectName").isNull())
        lines.append(u"- **name:** " + mdCodeSpan(fieldText(answer, u"projectName")));
    lines.append(u"- **path:** " + mdCodeSpan(fieldText(answer, u"root")));
    // Compared with true itself: a missing or non-boolean isProject takes the else branch, which
    // shows the answer's note or a default text.
    if (field(answer, u"isProject") == Value(true)) {
        if (!field(answer, u"entry").isNull())
            lines.append(u"- **entry:** " + mdCodeSpan(fieldText(answer, u"entry")));
        if (!field(answer, u"selectedConfiguration").isNull()) {
            lines.append(u"- **selected:** " +
                         mdCodeSpan(fieldText(answer, u"selectedConfiguration")));
        }
        const Value kit = field(answer, u"brandKit");
        if (kit.isMap()) {
            const QString uid = mdCodeSpan(fieldText(kit, u"uid"));
            // A kit with a name shows the name followed by its uid in parentheses; without one the
            // uid stands alone, so the line never has an empty label.
            const QString named = field(kit, u"name").isNull()
                                      ? uid
                                      : mdCodeSpan(fieldText(kit, u"name")) + u" (" + uid + u')';
            lines.append(u"- **brandKit:** " + named +
                         u" — its macros are available; see quorl_list_macros");
        }
    } else {
        lines.append(u"- " + fieldText(answer, u"note", u"not a QUORL project"_qs));
    }
    // Depends on the field being there, not on its value: an answer that says nothing about the
    // preview gets no line, and a present value other than true reads as false.
    if (hasField(answer, u"previewReady")) {
        lines.append(u"- **previewReady:** " +
                     (field(answer, u"previewReady") == Value(true) ? u"true"_qs : u"false"_qs));
    }
    QStringList sections{lines.join(u'\n')};
    QList<QStringList> rows;
    // Filled outside the isProject branch, so configurations are shown whenever the answer carries
    // them. An empty list leaves out the table with its title.
    for (const Value& configuration : fieldList(answer, u"configurations")) {
        rows.append({fieldText(configuration, u"name"), fieldText(configuration, u"target"),
                     fieldText(configuration, u"entry")});
    }
    if (!rows.isEmpty()) {
        sections.append(u"**Configurations**\n" +
                        mdTable({u"name"_qs, u"target"_qs, u"entry"_qs}, rows));
    }
    return mdSections(sections);
}

QString getMarkdown(const Value& answer)
{
    // A null root is a normal answer meaning that no project is open, so it becomes a sentence and
    // not an error.
    if (field(answer, u"root").isNull())
        return mdSections({mdH(u"Project"_qs), u"No project is currently open."_qs});
    return mdSections({mdH(u"Project"_qs), summaryBody(answer)});
}

QString openMarkdown(const Value& answer)
{
    QString line = field(answer, u"root").isNull()
                       ? u"✓ Opened project"_qs
                       : u"✓ Opened project " + mdCodeSpan(fieldText(answer, u"root"));
    // Three outcomes: no field adds nothing, true adds "ready", and another value adds "not ready
    // yet".
    if (hasField(answer, u"previewReady")) {
        line += u" — preview " +
                (field(answer, u"previewReady") == Value(true) ? u"ready"_qs : u"not ready yet"_qs);
    }
    return line;
}

QString createMarkdown(const Value& answer)
{
    QString line = field(answer, u"root").isNull()
                       ? u"✓ Created project"_qs
                       : u"✓ Created project " + mdCodeSpan(fieldText(answer, u"root"));
    // Relies on the handler's flag alone; the plan file itself is not looked for here.
    if (field(answer, u"planWritten") == Value(true))
        line += u" (plan written to PLAN.md)";
    return line;
}

QString downloadMarkdown(const Value& answer)
{
    if (field(answer, u"root").isNull())
        return u"✓ Downloaded project"_qs;
    return u"✓ Downloaded project to " + mdCodeSpan(fieldText(answer, u"root"));
}

QString macrosMarkdown(const Value& answer)
{
    // No open project and a project without macros are told apart: the first has a null root, the
    // second an empty list under the heading "Macros (0)".
    if (field(answer, u"root").isNull())
        return mdSections({mdH(u"Macros"_qs), u"No project is currently open."_qs});
    const ValueList macros = fieldList(answer, u"macros");
    const QString heading = countHeading(u"Macros"_qs, macros.size());
    if (macros.empty())
        return mdSections({heading, u"No macros are defined or imported by the entry file."_qs});
    QList<QStringList> rows;
    for (const Value& macro : macros) {
        rows.append({fieldText(macro, u"source"), mdCodeSpan(fieldText(macro, u"usage")),
                     textsJoined(fieldList(macro, u"params"), u", "_qs)});
    }
    return mdSections({heading, mdTable({u"source"_qs, u"usage"_qs, u"params"_qs}, rows)});
}

QString findMarkdown(const Value& answer)
{
    const ValueList projects = fieldList(answer, u"projects");
    const QString heading = countHeading(u"Projects"_qs, projects.size());
    if (projects.empty()) {
        return mdSections(
            {heading,
             u"No projects matched. Ask the person where it is, or offer to create one."_qs});
    }
    QList<QStringList> rows;
    for (const Value& project : projects) {
        QString name = fieldText(project, u"label");
        // Only a null label falls back to the folder; a label that is present but empty stays
        // empty.
        if (field(project, u"label").isNull())
            name = fieldText(project, u"folder");
        const QString path = fieldText(project, u"path");
        const QString cloudId = fieldText(project, u"remoteProjectId");
        // A local path wins over the cloud id when a project has both, and a dash fills the cell
        // when it has neither.
        const QString where = !path.isEmpty()      ? mdCodeSpan(path)
                              : !cloudId.isEmpty() ? mdCodeSpan(cloudId)
                                                   : u"—"_qs;
        // Collects the domains and then the git remote into one cell, separated by spaces. An
        // empty remote is skipped so that it leaves no trailing space.
        QStringList knownBy;
        for (const Value& domain : fieldList(project, u"domains"))
            knownBy.append(valueToText(domain));
        const QString remote = fieldText(project, u"gitRemote");
        if (!remote.isEmpty())
            knownBy.append(remote);
        rows.append({name, textsJoined(fieldList(project, u"kinds"), u", "_qs),
                     fieldText(project, u"state"), where, knownBy.join(u' ')});
    }
    return mdSections({heading, mdTable({u"name"_qs, u"kind"_qs, u"state"_qs,
                                         u"path or cloud id"_qs, u"known by"_qs},
                                        rows)});
}

QString templateDetailsMarkdown(const Value& details)
{
    QStringList sections{mdH(u"Template " + mdCodeSpan(fieldText(details, u"id")) + u" — " +
                             fieldText(details, u"name"))};
    if (!field(details, u"description").isNull())
        sections.append(fieldText(details, u"description"));
    sections.append(u"Entry: " + mdCodeSpan(fieldText(details, u"entry")));
    QStringList configurations;
    for (const Value& configuration : fieldList(details, u"configurations")) {
        QString line = mdCodeSpan(fieldText(configuration, u"name")) + u" — " +
                       fieldText(configuration, u"kind", u"app"_qs) + u" for " +
                       fieldText(configuration, u"target");
        // Only a list of exactly two values counts as a size: 390 and 844 add ", frame 390×844". A
        // null, which templateDetails writes when no size is known, adds nothing.
        const ValueList frame = fieldList(configuration, u"frameSize");
        if (frame.size() == 2)
            line += u", frame " + valueToText(frame[0]) + u"×" + valueToText(frame[1]);
        configurations.append(line);
    }
    sections.append(mdH(u"Configurations"_qs) + u"\n\n" + mdBullets(configurations));
    QStringList files;
    for (const Value& file : fieldList(details, u"files"))
        files.append(mdCodeSpan(valueToText(file)));
    sections.append(mdH(u"Files"_qs) + u"\n\n" + mdBullets(files));
    // Null when the entry file is not among the template's files; the section is then left out.
    const Value source = field(details, u"entrySource");
    if (source.isString())
        sections.append(mdH(u"Entry source"_qs) + u"\n\n" + mdCode(source.toString()));
    return mdSections(sections);
}

QString templatesMarkdown(const Value& answer)
{
    // One operation has two answer shapes: a map under "template" describes a single template, and
    // without it the answer is read as the list under "templates".
    const Value details = field(answer, u"template");
    if (details.isMap())
        return templateDetailsMarkdown(details);
    const ValueList templates = fieldList(answer, u"templates");
    const QString heading = countHeading(u"Templates"_qs, templates.size());
    if (templates.empty())
        return mdSections({heading, u"No templates available."_qs});
    QStringList bullets;
    for (const Value& entry : templates) {
        // The description is preferred, and the name stands in only when the description is null.
        const QString about = !field(entry, u"description").isNull()
                                  ? fieldText(entry, u"description")
                                  : fieldText(entry, u"name");
        bullets.append(mdCodeSpan(fieldText(entry, u"id")) + u" — " + about);
    }
    return mdSections({heading, mdBullets(bullets)});
}

// A template file as a JSON object: a missing or unreadable file is an empty one; JSON of
// another shape throws.
Value objectFile(const TemplateFiles& files, const QString& path)
{
    const auto found = files.constFind(path);
    if (found == files.constEnd())
        return Value::map();
    // Text that does not parse, such as "{", counts as an empty object, so the fields read from it
    // later are null. Text that parses to another shape, such as "[1]", reaches the throw below.
    auto decoded = decodeJson(*found);
    if (!decoded)
        return Value::map();
    if (!decoded->isMap())
        throw ToolError(QString(path + u" is not a JSON object").toStdString());
    return *decoded;
}

} // namespace

QString projectMarkdown(const QString& op, const Value& answer)
{
    // Comes before the choice by operation, because an answer still waiting for consent would
    // otherwise be rendered as a finished one, for example as "Created project".
    if (const auto pending = pendingConsent(answer))
        return *pending;
    if (op == u"open")
        return openMarkdown(answer);
    if (op == u"list_templates")
        return templatesMarkdown(answer);
    if (op == u"find_projects")
        return findMarkdown(answer);
    if (op == u"download_project")
        return downloadMarkdown(answer);
    if (op == u"create_project")
        return createMarkdown(answer);
    if (op == u"list_macros")
        return macrosMarkdown(answer);
    // "get" has no branch of its own and ends here, as does a name not listed above. A new
    // operation needs its own branch, or it is shown as a project summary.
    return getMarkdown(answer);
}

// The parameters are taken by value because a coroutine keeps its own copies across co_await; op
// is read again after the wait, when a caller's reference could be gone. Failures found here are
// returned as error results, not thrown.
Task<Value> callProjectTool(ToolOpHandler handler, QString op, Value args)
{
    if (!handler)
        co_return mdErrorResult(u"Project control not available."_qs);
    auto asking = handler(op, args);
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(u"Project control returned no result."_qs);
    // Tested before rendering, since the renderers do not look for an error and would print a
    // success line for an answer without a root.
    if (const auto error = answerError(*answer))
        co_return mdErrorResult(*error);
    co_return mdResult(projectMarkdown(op, *answer));
}

Value templateReply(const QString& id, const TemplateFiles& files, QStringList knownIds)
{
    Value reply = Value::map();
    // The presence of project.json alone decides whether the template exists. A ToolError from
    // templateDetails passes through to the caller and does not become the "error" field.
    if (files.contains(u"project.json"_qs)) {
        reply.toMap()->insert(Value(u"template"), templateDetails(id, files));
        return reply;
    }
    QString error = u"There is no template `" + id + u"`.";
    if (knownIds.isEmpty()) {
        error += u" Call `quorl_list_templates` without `id` for the list.";
    } else {
        // Sorts the by-value parameter in place, so the caller's list keeps its order. With ids
        // "b" and "a" the text ends in "Templates: `a`, `b`."
        std::sort(knownIds.begin(), knownIds.end());
        QStringList spans;
        for (const QString& known : knownIds)
            spans.append(mdCodeSpan(known));
        error += u" Templates: " + spans.join(u", ") + u'.';
    }
    reply.toMap()->insert(Value(u"error"), Value(error));
    return reply;
}

Value templateDetails(const QString& id, const TemplateFiles& files)
{
    const Value about = objectFile(files, u"template.json"_qs);
    const Value project = objectFile(files, u"project.json"_qs);
    // A null entry is accepted and passed on; a value of another type, such as a number, is
    // refused because it is used below as a file path.
    const Value entry = field(project, u"entry");
    if (!entry.isNull() && !entry.isString())
        throw ToolError("the template's entry is not a text");

    Value details = Value::map();
    // Refers to the map held inside details, so the inserts below fill the value that is returned.
    ValueMap& map = *details.toMap();
    map.insert(Value(u"id"), Value(id));
    map.insert(Value(u"name"), field(about, u"name"));
    map.insert(Value(u"description"), field(about, u"description"));
    map.insert(Value(u"entry"), entry);

    QStringList paths;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        // Leaves out template.json, already read for the name and description, and whatever lies
        // under ".quorl/". The project.json file stays in the list.
        if (it.key() != u"template.json" && !it.key().startsWith(u".quorl/"))
            paths.append(it.key());
    }
    std::sort(paths.begin(), paths.end());
    ValueList fileList;
    for (const QString& path : paths)
        fileList.emplace_back(path);
    map.insert(Value(u"files"), Value::list(std::move(fileList)));

    const Value configurations = field(project, u"configurations");
    // Null means no configurations and gives an empty list; a value of another type throws.
    if (!configurations.isNull() && !configurations.isList())
        throw ToolError("the template's configurations are not a list");
    ValueList configurationList;
    for (const Value& configuration : fieldList(project, u"configurations")) {
        // An entry that is not a map is skipped, while wrongly shaped settings inside a map stop
        // the whole reply with an error.
        if (!configuration.isMap())
            continue;
        const Value settings = field(configuration, u"settings");
        if (!settings.isNull() && !settings.isMap())
            throw ToolError("a configuration's settings are not an object");
        // "frameSize" takes precedence and "size" is the fallback: settings with only "size" of
        // [390, 844] yield a frameSize of [390, 844]. With neither, the row carries a null.
        Value frame = field(settings, u"frameSize");
        if (frame.isNull())
            frame = field(settings, u"size");
        Value row = Value::map();
        row.toMap()->insert(Value(u"name"), field(configuration, u"name"));
        row.toMap()->insert(Value(u"target"), field(configuration, u"target"));
        row.toMap()->insert(Value(u"kind"), field(configuration, u"kind"));
        row.toMap()->insert(Value(u"frameSize"), frame);
        configurationList.push_back(row);
    }
    map.insert(Value(u"configurations"), Value::list(std::move(configurationList)));

    // Stays null unless the entry equals a file key exactly: an entry of "./main.quorl" does not
    // find "main.quorl".
    Value source;
    if (entry.isString()) {
        const auto found = files.constFind(entry.toString());
        if (found != files.constEnd())
            source = Value(*found);
    }
    map.insert(Value(u"entrySource"), source);
    return details;
}

} // namespace quorl
