#pragma once

// Turns a project template's files into the plan of a new project: the template's own
// description and editor state are left out, and its build configurations are renamed for the new
// project (prefix + "_" + target), with the chosen frame size for motion configurations.
//
// Pure functions; thread-safe.

#include "base/result.h"
#include "project/named_entries.h"
#include "project/scaffold_file.h"

#include <cstdint>
#include <optional>

namespace quorl {

class Value;

// A motion frame in whole pixels, both sides at least 1.
struct FramePixels {
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const FramePixels&, const FramePixels&) = default;
};

class TemplateInstantiator {
public:
    // `textFiles` and `byteFiles` map template-relative paths to contents, in the template's
    // order; "template.json" and "project.json" must be among the text files. Fails with
    // "project.format" when either is missing or a file is packed (templates ship as source),
    // with "project.path" when a file's path could leave the project folder, and with the errors
    // of the two JSON files.
    [[nodiscard]] static Result<TemplateInstance>
    instantiate(const NamedEntries<QByteArray>& byteFiles, const NamedEntries<QString>& textFiles,
                const std::optional<FramePixels>& frameSize, const QString& namePrefix);

    // A caller's raw frame size: null stays absent; otherwise a list of exactly two whole numbers
    // of at least 1 (numbers are truncated, texts read as integer literals), else a
    // "project.format" error that explains the form.
    [[nodiscard]] static Result<std::optional<FramePixels>> parseFrameSize(const Value& value);

    // Whether the template's "project.json" has a configuration of kind "motion". A manifest that
    // is not valid JSON is not a motion template; other malformed manifests fail.
    [[nodiscard]] static Result<bool> isMotionTemplate(const NamedEntries<QString>& textFiles);

    // The text that refuses to instantiate a motion template without a frame size, else nothing.
    [[nodiscard]] static Result<std::optional<QString>>
    frameRefusal(const NamedEntries<QString>& textFiles,
                 const std::optional<FramePixels>& frameSize);
};

} // namespace quorl
