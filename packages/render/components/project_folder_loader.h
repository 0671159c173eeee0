#pragma once

// A data loader over a project folder on disk: texts and bytes of project-relative paths, read on
// the engine's file worker. Every path goes through the containment check first, so a path that
// leads outside the folder (by "..", an absolute path or a link) reads as missing. Files larger
// than the loader's budget read as missing too.
//
// For hosts that show a project straight from its folder (the render and view commands). Engine
// thread only.

#include "render/host_interfaces.h"

#include <QString>

namespace quorl {

class QuorlProjectFolderLoader final : public QuorlDataLoaderInterface,
                                       public QuorlBytesLoaderInterface {
public:
    struct Options {
        // Files larger than this are not read.
        qint64 maxBytes = 64LL * 1024 * 1024;
    };

    explicit QuorlProjectFolderLoader(QString root, Options options);
    explicit QuorlProjectFolderLoader(QString root)
        : QuorlProjectFolderLoader(std::move(root), Options{})
    {}

    const QString& root() const { return m_root; }

    Task<std::optional<QString>> loadString(QString path) override;
    Task<std::optional<QByteArray>> loadBytes(QString path) override;

private:
    QString m_root;
    Options m_options;
};

} // namespace quorl
