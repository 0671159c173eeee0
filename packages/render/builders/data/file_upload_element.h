#pragma once

// "FileUpload": picks files from the computer and uploads them, one POST per file, to an endpoint
// of the app's own server. Publishes "files" (name, size, type, preview, status, id of each),
// "ids" (of the uploaded files) and "pending", offers the actions "pick", "remove" (by index)
// and "upload", and renders its child.
//
//   FileUpload url:'https://api.example.org/files' accept:'image/*' multiple:true
//              files:@files ids:@ids pick:@pick
//     Column
//       Button onPressed:{pick()}
//         Text 'Add photos'
//       Repeat $files
//         ...
//
// A file's body is read from the file as it is sent, never held in memory whole; a file larger
// than "maxBytes" (when above 0) is listed with status "error" and never sent. Image files get a
// PNG preview as a data address, decoded at most 1024 pixels on the longer side. Nothing is
// thrown into the markup: every failure is the status "error" of its file.
//
// Engine thread only.

#include "render/builder_kinds.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorl {

class QuorlCallbackVariable;
class QuorlFilePickerInterface;
class QuorlHttpClientInterface;
class QuorlSubscribeVariable;

class QuorlFileUploadBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlFileUploadWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString url;
        QString accept;
        bool multiple = false;
        std::int64_t maxBytes = 0;
        QString idField = QStringLiteral("id");
        bool autoUpload = true;
        std::shared_ptr<QuorlSubscribeVariable> files{};
        std::shared_ptr<QuorlSubscribeVariable> ids{};
        std::shared_ptr<QuorlSubscribeVariable> pending{};
        std::shared_ptr<QuorlSubscribeVariable> pick{};
        std::shared_ptr<QuorlSubscribeVariable> remove{};
        std::shared_ptr<QuorlSubscribeVariable> upload{};
        std::shared_ptr<QuorlCallbackVariable> onUploaded{};
        std::function<std::shared_ptr<QuorlHttpClientInterface>()> client{};
        std::function<std::shared_ptr<QuorlFilePickerInterface>()> picker{};
        QString scopeId;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlFileUploadWidget)
    TK_VIEW_FACTORY(QuorlFileUploadWidget)
    explicit QuorlFileUploadWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The longer side of an upload preview, in pixels.
inline constexpr int kUploadPreviewSide = 1024;

} // namespace quorl
