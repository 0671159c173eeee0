/*
 * Turns template files held in memory into a project plan, and decides whether a motion template
 * still needs a frame size. Instantiation takes the template id from template.json for its
 * messages, makes sure a manifest exists, then walks the text files and after them the byte files,
 * so the plan keeps the given order within each group. Only the manifest is decoded and encoded
 * anew; other contents go through unchanged. The first error ends the call and the plan built so
 * far is dropped. Instantiation accepts a motion template without a size, so a caller that wants
 * this refused must ask for the refusal first.
 */
#include "project/template_instantiator.h"

#include "base/number_text.h"
#include "base/value_fields.h"
#include "base/value_text.h"
#include "project/json_document.h"
#include "project/json_fields.h"
#include "project/manifest_file.h"
#include "project/project_generator.h"
#include "project/project_manifest.h"
#include "project/project_template.h"

namespace quorl {

namespace {

using namespace json_fields;
using namespace value_fields;

// The first match wins if a path is repeated. The pointer refers into `files`, so it holds only
// while that container lives unchanged. Null means absent, which is distinct from a file that is
// present but empty.
const QString* textFileOf(const NamedEntries<QString>& files, QStringView path)
{
    for (const auto& [filePath, content] : files) {
        if (filePath == path)
            return &content;
    }
    return nullptr;
}

// The slash is part of the prefix: ".quorl/state.json" matches, ".quorlrc" does not. Only the
// top-level folder counts, so "lib/.quorl/x" is kept.
bool isEditorState(const QString& path)
{
    return path.startsWith(QStringLiteral(".quorl/"));
}

// Leading whitespace is skipped, so "\n  #packed" is recognised too. For empty or blank text
// `start` stops at the size, which is still a valid place to slice, and the empty rest does not
// match.
bool isPacked(const QString& content)
{
    qsizetype start = 0;
    while (start < content.size() && content[start].isSpace())
        ++start;
    return QStringView(content).sliced(start).startsWith(u"#packed");
}

QString packedRefusal(const QString& templateId, const QString& path)
{
    return QStringLiteral("Template \"") + templateId + QStringLiteral("\" ships ") + path +
           QStringLiteral(" packed (#packed). Templates are source; packing belongs to delivery "
                          "(deliveryPipeline.shipsAsSource), and a template that reached the "
                          "wizard packed was sealed as if it were markup the app renders.");
}

QString frameSizeHelp()
{
    return QStringLiteral(
        "frameSize is [width, height] in pixels, e.g. [1080, 1920] for a vertical "
        "clip");
}

// The configurations of a template renamed for the new project, motion frames set.
std::vector<BuildConfiguration> renamedConfigurations(const ProjectManifest& manifest,
                                                      const std::optional<FramePixels>& frameSize,
                                                      const QString& namePrefix)
{
    std::vector<BuildConfiguration> configurations;
    for (const BuildConfiguration& configuration : manifest.configurations) {
        BuildConfiguration::Changes changes;
        // The name is composed from the prefix and the target alone; the template's own
        // configuration name is discarded.
        changes.name = ProjectGenerator::composeConfigName(namePrefix, configuration.target);
        if (frameSize && configuration.kind == u"motion") {
            ValueMap settings = configuration.settings;
            // Both keys describe the frame, so `size` is removed before `frameSize` is set: a
            // template's own value must not stay beside the chosen one.
            settings.remove(QStringLiteral("size"));
            settings.insert(QStringLiteral("frameSize"),
                            Value::list({Value(frameSize->width), Value(frameSize->height)}));
            changes.settings = std::move(settings);
        }
        configurations.push_back(configuration.copyWith(std::move(changes)));
    }
    return configurations;
}

// The result is the encoder's text for the decoded manifest, not a patch of the input text. A
// manifest that does not decode fails here, with the decoder's error.
Result<QString> rewriteManifest(const QString& text, const std::optional<FramePixels>& frameSize,
                                const QString& namePrefix)
{
    TRY_ASSIGN(manifest, decodeProjectManifest(text));
    return encodeProjectManifest(
        manifest.copyWith(renamedConfigurations(manifest, frameSize, namePrefix)));
}

// One side of a frame size: a number truncated, or a text read as an integer literal.
std::optional<std::int64_t> frameSide(const Value& value)
{
    // 1080.9 gives 1080 and the text " 1920 " gives 1920. Truncation comes before the range check
    // below, so 0.5 becomes 0 and is refused.
    const std::optional<std::int64_t> side =
        value.isNumber() ? truncatedInteger(value) : parseInteger(valueToText(value).trimmed());
    if (!side || *side < 1)
        return std::nullopt;
    return side;
}

} // namespace

Result<TemplateInstance> TemplateInstantiator::instantiate(
    const NamedEntries<QByteArray>& byteFiles, const NamedEntries<QString>& textFiles,
    const std::optional<FramePixels>& frameSize, const QString& namePrefix)
{
    const QString* descriptionText = textFileOf(textFiles, u"template.json");
    if (!descriptionText)
        return formatError(QStringLiteral("Template is missing template.json."));
    TRY_ASSIGN(descriptionObject, decodeJsonObject(*descriptionText, u"template.json"));
    TRY_ASSIGN(description, ProjectTemplate::fromJson(*descriptionObject));
    // Checked before the loop, which rewrites a manifest only when it meets one and would
    // otherwise produce a plan without it and no error.
    if (!textFileOf(textFiles, kProjectManifestFileName))
        return formatError(QStringLiteral("Template \"") + description.id +
                           QStringLiteral("\" is missing ") + kProjectManifestFileName + u'.');

    TemplateInstance instance;
    for (const auto& [path, content] : textFiles) {
        // Skipped before the checks below, so a packed file or an odd path inside the editor state
        // cannot fail the template.
        if (path == u"template.json" || isEditorState(path))
            continue;
        if (isPacked(content))
            return formatError(packedRefusal(description.id, path));
        TRY(checkScaffoldPath(path));
        if (path == kProjectManifestFileName) {
            TRY_ASSIGN(manifestText, rewriteManifest(content, frameSize, namePrefix));
            instance.plan.files.push_back(ScaffoldFile{path, manifestText, std::nullopt});
        } else {
            // Text entries leave the bytes unset, while byte files below set them even when they
            // are empty; that tells the two kinds apart in the plan.
            instance.plan.files.push_back(ScaffoldFile{path, content, std::nullopt});
        }
    }
    for (const auto& [path, bytes] : byteFiles) {
        if (isEditorState(path))
            continue;
        TRY(checkScaffoldPath(path));
        instance.plan.files.push_back(ScaffoldFile{path, QString(), bytes});
    }
    return instance;
}

Result<std::optional<FramePixels>> TemplateInstantiator::parseFrameSize(const Value& value)
{
    if (value.isNull())
        return std::optional<FramePixels>();
    // The list test must come first, as it guards the dereference of `toList()`.
    if (!value.isList() || value.toList()->size() != 2)
        return formatError(frameSizeHelp());
    const std::optional<std::int64_t> width = frameSide((*value.toList())[0]);
    const std::optional<std::int64_t> height = frameSide((*value.toList())[1]);
    if (!width || !height)
        return formatError(frameSizeHelp());
    return std::optional<FramePixels>(FramePixels{*width, *height});
}

// A missing manifest answers false rather than failing; `instantiate` is what reports it.
Result<bool> TemplateInstantiator::isMotionTemplate(const NamedEntries<QString>& textFiles)
{
    const QString* manifestText = textFileOf(textFiles, kProjectManifestFileName);
    if (!manifestText)
        return false;
    TRY_ASSIGN(kinds, peekConfigurationKinds(*manifestText));
    return kinds.contains(u"motion");
}

// The refusal text is a successful result; an error means that the manifest could not be examined.
Result<std::optional<QString>>
TemplateInstantiator::frameRefusal(const NamedEntries<QString>& textFiles,
                                   const std::optional<FramePixels>& frameSize)
{
    // With a size given the manifest is not looked at, so its errors surface only in
    // `instantiate`.
    if (frameSize)
        return std::optional<QString>();
    TRY_ASSIGN(motion, isMotionTemplate(textFiles));
    if (!motion)
        return std::optional<QString>();
    return std::optional<QString>(QStringLiteral(
        "This is a motion template: pass `frameSize: [w, h]` — the frame is the person's decision, "
        "not the template's default. If they did not name it, ASK before creating («в каком "
        "кадре?»): 9:16 [1080, 1920] for Reels / Shorts / TikTok / VK Клипы, 4:5 [1080, 1350] for "
        "an Instagram feed post, 1:1 [1080, 1080], 16:9 [1920, 1080] for YouTube or a site. A "
        "platform name alone does not decide it — \"Instagram\" is both 9:16 (Reels) and 4:5 "
        "(feed)."));
}

} // namespace quorl
