#pragma once

// ImageFileView: an image file in the code editor, in place of its text: the picture scaled to
// fit, in a pan-and-zoom area that zooms in up to 16 times (SVG files as vector pictures), and
// below it a caption of its pixel size (when the bytes tell it), its file size and its name.
//
// The file system belongs to the editor and outlives the view. A read that finishes after the
// view moved to another file is dropped. Engine thread only.

#include "toolkit/widgets/component.h"

#include <QByteArray>
#include <QString>

namespace quorl {

class EditorFileSystem;

class ImageFileView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString path;
        EditorFileSystem* fileSystem = nullptr;
    };
    TK_VIEW_CLASS(ImageFileView)
    TK_VIEW_FACTORY(ImageFileView)
    explicit ImageFileView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// "800×600 · 240.0 KB · photo.png": the probed size (when there is one), the size of the bytes
// and the file's name.
[[nodiscard]] QString imageFileCaption(const QByteArray& bytes, const QString& path);
// n bytes as "1.0 MB" from 1 048 576 bytes on, else as "1024.0 KB", with one decimal.
[[nodiscard]] QString fileSizeText(qint64 bytes);

} // namespace quorl
