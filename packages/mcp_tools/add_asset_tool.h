#pragma once

// "quorl_add_asset": copies a file into the project under data/ by the project's convention
// (pictures to data/images/, everything else to data/files/) so that markup can name it by a
// project-relative path. `land` does the work and answers what happened; `call` turns that into
// the tool's Markdown report. The image generation session lands accepted pictures through `land`
// too, with its archive as a second place sources may come from.
//
// Sources must lie inside the project (the chat stages attachments under .quorl/attachments/) or
// inside the extra source folder the caller names; targets are resolved inside the project, so a
// data/images that is a link out of it is refused. Writes are atomic. Failures to read or write
// come back as errors; `call` throws them as ToolError for the registry to report.
//
// Engine thread; nothing is kept between calls.

#include "assets/image_probe.h"
#include "base/result.h"
#include "base/value.h"
#include "mcp_tools/project_files.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace quorl {

struct AssetLanded {
    // Canonical.
    QString root;
    // Project-relative, "/"-separated: data/images/logo.png.
    QString path;
    QByteArray bytes;
    QString note;

    // The header probe of the bytes when the path names a picture kind.
    [[nodiscard]] std::optional<QuorlImageProbe> probe() const;
    [[nodiscard]] std::optional<QuorlImageSize> size() const;
};

struct AssetRefused {
    QString message;
};

using AssetLanding = std::variant<AssetLanded, AssetRefused>;

class AddAssetTool {
public:
    struct Options {
        // A folder outside the project sources may also come from (the generation archive).
        std::optional<QString> extraSourceFolder{};
        // Sources above this are refused before they are read.
        qint64 maxSourceBytes = qint64(256) << 20;
    };

    AddAssetTool(QString workspaceRoot, ContentProviderRef provider);
    AddAssetTool(QString workspaceRoot, ContentProviderRef provider, Options options);

    [[nodiscard]] Result<AssetLanding> land(const Value& args) const;
    [[nodiscard]] Value call(const Value& args) const;

    // The file name as it lands: the last segment, without control characters, quotes,
    // backticks or slashes, white space runs as "-", no leading dots, "file" when nothing is
    // left, the extension lower-cased.
    [[nodiscard]] static QString sanitise(const QString& name);
    // The report of a landed file.
    [[nodiscard]] static QString report(const QString& path, const QByteArray& bytes,
                                        const QString& note);

private:
    QString m_workspaceRoot;
    ContentProviderRef m_provider;
    Options m_options;
};

} // namespace quorl
