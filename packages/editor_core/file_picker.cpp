/*
 * Turns a request for files or folders into a method call on the editor window's channel, awaits
 * the answer and maps it to a result. The extension table serves both ways: accept texts become
 * extensions for the dialog, and a chosen file without a reported MIME type gets one from its
 * extension. The three dialog calls end alike: an unimplemented method becomes picker.unavailable,
 * an error answer picker.failed, and a missing or unusable value an empty success.
 */
#include "editor_core/file_picker.h"

#include "editor_core/project_window_manager.h"

#include "base/value_map.h"
#include "engine_host/method_channel.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <utility>

namespace quorl {

namespace {

// Extensions are lower case because lookups lower the file name first. Several may share one MIME
// type, and they are offered in table order: image/jpeg gives jpg, then jpeg.
constexpr std::array<std::pair<QStringView, QStringView>, 20> kMimeTable = {{
    {u"png", u"image/png"},       {u"jpg", u"image/jpeg"},        {u"jpeg", u"image/jpeg"},
    {u"gif", u"image/gif"},       {u"webp", u"image/webp"},       {u"heic", u"image/heic"},
    {u"bmp", u"image/bmp"},       {u"svg", u"image/svg+xml"},     {u"pdf", u"application/pdf"},
    {u"zip", u"application/zip"}, {u"json", u"application/json"}, {u"txt", u"text/plain"},
    {u"log", u"text/plain"},      {u"quorl", u"text/plain"},      {u"md", u"text/plain"},
    {u"csv", u"text/csv"},        {u"mp4", u"video/mp4"},         {u"mov", u"video/quicktime"},
    {u"mp3", u"audio/mpeg"},      {u"wav", u"audio/wav"},
}};

void addOnce(QStringList& extensions, const QString& extension)
{
    if (!extension.isEmpty() && !extensions.contains(extension))
        extensions << extension;
}

Error pickerUnavailable()
{
    return Error(QStringLiteral("picker.unavailable"),
                 QStringLiteral("this window cannot show a file dialog"));
}

} // namespace

QString mimeTypeOfFileName(const QString& name)
{
    // Only the part after the last dot counts: "photo.old.PNG" gives png and so image/png. A name
    // that ends in a dot gives an empty extension, which matches no row.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        const QString extension = name.mid(dot + 1).toLower();
        for (const auto& [known, mime] : kMimeTable) {
            if (known == extension)
                return mime.toString();
        }
    }
    return QStringLiteral("application/octet-stream");
}

std::optional<QStringList> typeGroupsForAccept(const QString& accept)
{
    QStringList extensions;
    for (QStringView raw : QStringView(accept).tokenize(u',')) {
        const QString token = raw.trimmed().toString().toLower();
        if (token.isEmpty())
            continue;
        // A named extension is kept even when the table does not know it. A lone "." leaves an
        // empty text, which addOnce() drops.
        if (token.startsWith(u'.')) {
            addOnce(extensions, token.mid(1));
            continue;
        }
        const bool family = token.endsWith(u"/*");
        const QString prefix = family ? token.chopped(1) : token;
        for (const auto& [extension, mime] : kMimeTable) {
            if (family ? mime.startsWith(prefix) : mime == prefix)
                addOnce(extensions, extension.toString());
        }
    }
    // An accept text that names only unknown MIME types also ends here and leaves the dialog
    // unfiltered.
    if (extensions.isEmpty())
        return std::nullopt;
    return extensions;
}

QuorlPickedFile pickedFileAt(const QString& path, const std::optional<QString>& reportedMime)
{
    const QFileInfo info(path);
    QuorlPickedFile file;
    file.name = info.fileName();
    file.mimeType =
        reportedMime && !reportedMime->isEmpty() ? *reportedMime : mimeTypeOfFileName(file.name);
    file.size = info.size();
    // The path is captured by value because the reader may be opened long after this call. The
    // size above is that of the moment of choosing, so a file changed since may yield a different
    // number of bytes.
    file.openRead = [path]() -> std::unique_ptr<QIODevice> {
        auto reader = std::make_unique<QFile>(path);
        if (!reader->open(QIODevice::ReadOnly))
            return nullptr;
        return reader;
    };
    return file;
}

Value filePickArguments(const QuorlFilePickRequest& request)
{
    auto arguments = std::make_shared<ValueMap>();
    if (const std::optional<QStringList> extensions = typeGroupsForAccept(request.accept)) {
        auto list = std::make_shared<ValueList>();
        for (const QString& extension : *extensions)
            list->push_back(extension);
        arguments->insert(QStringLiteral("extensions"), Value(list));
    }
    arguments->insert(QStringLiteral("multiple"), request.multiple);
    return Value(arguments);
}

std::vector<QuorlPickedFile> pickedFilesFrom(const Value& answer, bool multiple)
{
    std::vector<QuorlPickedFile> picked;
    if (!answer.isList())
        return picked;
    for (const Value& item : *answer.toList()) {
        // An item that is not a map is passed over and does not use up the single choice.
        if (!item.isMap())
            continue;
        const Value path = item.toMap()->value(QStringLiteral("path"));
        const Value mime = item.toMap()->value(QStringLiteral("mimeType"));
        if (path.isString() && !path.toString().isEmpty())
            picked.push_back(pickedFileAt(
                path.toString(), mime.isString() ? std::optional(mime.toString()) : std::nullopt));
        if (!multiple)
            break;
    }
    return picked;
}

// The request is taken by value because it is read again after the co_await, when a caller's own
// object may be gone.
Task<Result<std::vector<QuorlPickedFile>>> pickDesktopFiles(QuorlFilePickRequest request)
{
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto asking = channel.invokeMethod(QStringLiteral("pickFiles"), filePickArguments(request));
    const MethodResponse response = co_await std::move(asking);
    if (response.isNotImplemented())
        co_return tl::unexpected(pickerUnavailable());
    // The platform's message is kept, but its error code gives way to picker.failed, so callers
    // test one code.
    if (response.isError())
        co_return fail(QStringLiteral("picker.failed"), response.error().message);
    co_return pickedFilesFrom(response.value(), request.multiple);
}

Task<Result<std::optional<QString>>> pickDirectory()
{
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto asking = channel.invokeMethod(QStringLiteral("pickDirectory"));
    const MethodResponse response = co_await std::move(asking);
    if (response.isNotImplemented())
        co_return tl::unexpected(pickerUnavailable());
    if (response.isError())
        co_return fail(QStringLiteral("picker.failed"), response.error().message);
    // A cancelled dialog is a success without a path, not an error. An answer that is not a text
    // is treated the same way.
    if (!response.value().isString() || response.value().toString().isEmpty())
        co_return std::optional<QString>();
    co_return std::optional<QString>(response.value().toString());
}

// Only a path comes back; nothing is created or written here.
Task<Result<std::optional<QString>>> pickSaveFile(QString suggestedName, QString typeLabel,
                                                  QString extension)
{
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto arguments = std::make_shared<ValueMap>();
    arguments->insert(QStringLiteral("suggestedName"), suggestedName);
    arguments->insert(QStringLiteral("typeLabel"), typeLabel);
    arguments->insert(QStringLiteral("extension"), extension);
    auto asking = channel.invokeMethod(QStringLiteral("pickSaveFile"), Value(arguments));
    const MethodResponse response = co_await std::move(asking);
    if (response.isNotImplemented())
        co_return tl::unexpected(pickerUnavailable());
    if (response.isError())
        co_return fail(QStringLiteral("picker.failed"), response.error().message);
    if (!response.value().isString() || response.value().toString().isEmpty())
        co_return std::optional<QString>();
    co_return std::optional<QString>(response.value().toString());
}

} // namespace quorl
