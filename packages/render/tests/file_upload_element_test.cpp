// The FileUpload element over a scripted picker and HTTP client, on the fake clock.

#include "data_test_support.h"
#include "element_test_support.h"

#include "render/builders/data/file_upload_element.h"
#include "render/host_hooks.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"

#include <QBuffer>
#include <QImage>

namespace quorl::testing {
namespace {

// The reader captures its own copy of the bytes and builds a new buffer on each call, so a file
// can be opened again from its start, as a second upload attempt needs.
QuorlPickedFile fileOf(const QString& name, const QString& type, QByteArray bytes)
{
    const qint64 size = bytes.size();
    return QuorlPickedFile{.name = name,
                           .mimeType = type,
                           .size = size,
                           .openRead = [bytes]() -> std::unique_ptr<QIODevice> {
                               auto buffer = std::make_unique<QBuffer>();
                               // The data has to be set before opening, because QBuffer ignores
                               // setData while it is open.
                               buffer->setData(bytes);
                               buffer->open(QIODevice::ReadOnly);
                               return buffer;
                           }};
}

// Encodes a real PNG, so the preview code has an image it can decode. The fill matters because a
// new QImage has uninitialised pixels.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ScriptedPicker final : public QuorlFilePickerInterface {
public:
    Task<std::vector<QuorlPickedFile>> pickFiles(QuorlFilePickRequest request) override
    {
        requests.push_back(request);
        // `next` is copied and not used up, so a second pick would return the same files.
        co_return next;
    }
    std::vector<QuorlPickedFile> next;
    std::vector<QuorlFilePickRequest> requests;
};

// Keeps what a streamed body held, as the server would receive it.
class UploadServer final : public QuorlHttpClientInterface {
public:
    Task<QuorlHttpResponse> send(QString method, QString url, QuorlHttpRequestOptions options) override
    {
        // Reads the stream to its end now, while the request is being sent; a request without a
        // stream is recorded with an empty body.
        QByteArray body = options.bodyStream ? options.bodyStream->readAll() : QByteArray();
        received.push_back({method, url, options.headers, body});
        // Scripted answers are used in order. Once they run out, each request succeeds with id 1,
        // so a test needs to list only the answers that matter to it.
        auto answer = answers.isEmpty() ? QuorlHttpResponse{200, u"{\"id\":1}"_qs, {}}
                                        : answers.takeFirst();
        co_return answer;
    }
    struct Received {
        QString method, url;
        QHash<QString, QString> headers;
        QByteArray body;
    };
    std::vector<Received> received;
    QList<QuorlHttpResponse> answers;
};

class FileUploadElementTest : public ElementsTest {
protected:
    // The picker and server are installed as hooks before a test shows its markup. A test that
    // wants different hooks changes them after this and before showUpload.
    FileUploadElementTest()
    {
        picker = std::make_shared<ScriptedPicker>();
        server = std::make_shared<UploadServer>();
        QuorlRegister::hooks().filePicker = picker;
        QuorlRegister::hooks().httpClient = server;
        auto builder = std::make_shared<QuorlFileUploadBuilder>();
        builder->setName(u"FileUpload"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
    }
    void showUpload(const QString& parameters)
    {
        // The element writes its state and its actions back into the `$` variables, which start as
        // null, and the tests read them from there. `done` counts the calls of onUploaded. The
        // extra parameters continue the FileUpload line, so they must not contain a line break.
        show(u"@files:null\n@ids:null\n@pending:null\n@pick:null\n@remove:null\n@upload:null\n"
             "@done:0\n"
             "FileUpload url:'https://api.example.org/files' files:$files ids:$ids "
             "pending:$pending pick:$pick remove:$remove upload:$upload "
             "onUploaded:(){ done = done + 1 } "_qs +
             parameters + u"\n  Text 'files'\n"_qs);
    }
    Value valueOf(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)))->value();
    }
    void call(const QString& action, MapRef arguments = nullptr)
    {
        // The action exists only after the element has stored a callback in the variable, so
        // showUpload must come first.
        auto callback = valueOf(action).hostAs<QuorlCallbackVariable>();
        ASSERT_TRUE(callback) << action.toStdString();
        (void)callback->call(arguments);
        // Picking and uploading run as tasks over several steps; the pumps let them finish and let
        // their results reach the variables.
        for (int round = 0; round < 5; ++round)
            tester.pump();
    }
    QStringList statuses() const
    {
        QStringList out;
        for (const Value& file : *valueOf(u"files"_qs).toList())
            out << file.toMap()->value(Value(u"status"_qs)).toString();
        return out;
    }
    Value fileField(int index, const QString& field) const
    {
        return valueOf(u"files"_qs).toList()->at(index).toMap()->value(Value(field));
    }

    std::shared_ptr<ScriptedPicker> picker;
    std::shared_ptr<UploadServer> server;
};

TEST_F(FileUploadElementTest, PickedFilesUploadWithTheirNameAndTypeAndGetTheirIds)
{
    // The first name needs percent-encoding to travel in a header, and the second file has no
    // type, so it is sent as application/octet-stream.
    picker->next = {fileOf(u"Отчёт за год.pdf"_qs, u"application/pdf"_qs, "%PDF"),
                    fileOf(u"notes"_qs, QString(), "plain")};
    // Both answers have status 200, but the second carries an empty id and therefore counts as a
    // failure. The numeric id 42 is stored as the text "42".
    server->answers = {{200, u"{\"id\":42}"_qs, {}}, {200, u"{\"id\":\"\"}"_qs, {}}};
    showUpload(u"multiple:true accept:'.pdf'"_qs);
    call(u"pick"_qs);
    ASSERT_EQ(picker->requests.size(), 1u);
    EXPECT_EQ(picker->requests[0].accept, u".pdf"_qs);
    EXPECT_TRUE(picker->requests[0].multiple);
    ASSERT_EQ(server->received.size(), 2u);
    EXPECT_EQ(server->received[0].body, QByteArray("%PDF"));
    EXPECT_EQ(server->received[0].headers.value(u"Content-Type"_qs), u"application/pdf"_qs);
    // As a browser's encodeURIComponent writes it.
    EXPECT_EQ(server->received[0].headers.value(u"X-File-Name"_qs),
              u"%D0%9E%D1%82%D1%87%D1%91%D1%82%20%D0%B7%D0%B0%20%D0%B3%D0%BE%D0%B4.pdf"_qs);
    EXPECT_EQ(server->received[1].headers.value(u"Content-Type"_qs), u"application/octet-stream"_qs);
    EXPECT_EQ(statuses(), (QStringList{u"done"_qs, u"error"_qs})) << "an empty id is no id";
    EXPECT_EQ(jsonTextOf(valueOf(u"ids"_qs)), u"[\"42\"]"_qs);
    EXPECT_EQ(valueOf(u"pending"_qs), Value(false));
    EXPECT_EQ(valueOf(u"done"_qs), Value(0)) << "automatic uploads never call onUploaded";
}

TEST_F(FileUploadElementTest, AFileOverTheLimitIsListedAsAnErrorAndNeverSent)
{
    // 2000 bytes exceed the limit of 1000. The explicit upload call after the pick must not send
    // the file either, and no preview is made for it although its type is an image.
    picker->next = {fileOf(u"big.png"_qs, u"image/png"_qs, QByteArray(2000, 'x'))};
    showUpload(u"maxBytes:1000"_qs);
    call(u"pick"_qs);
    call(u"upload"_qs);
    EXPECT_TRUE(server->received.empty());
    EXPECT_EQ(statuses(), QStringList{u"error"_qs});
    EXPECT_EQ(fileField(0, u"preview"_qs), Value(QString()));
}

TEST_F(FileUploadElementTest, WithoutAutoUploadFilesWaitAndOnUploadedFollowsAllDone)
{
    picker->next = {fileOf(u"a.txt"_qs, u"text/plain"_qs, "a"),
                    fileOf(u"b.txt"_qs, u"text/plain"_qs, "b")};
    // Two answers cover the first round. The retry of b.txt finds the list empty and gets the
    // default success.
    server->answers = {{200, u"{\"id\":1}"_qs, {}}, {500, QString(), {}}};
    showUpload(u"multiple:true autoUpload:false"_qs);
    call(u"pick"_qs);
    EXPECT_EQ(statuses(), (QStringList{u"ready"_qs, u"ready"_qs}));
    EXPECT_TRUE(server->received.empty());
    call(u"upload"_qs);
    EXPECT_EQ(statuses(), (QStringList{u"done"_qs, u"error"_qs}));
    EXPECT_EQ(valueOf(u"done"_qs), Value(0)) << "one failed";
    call(u"upload"_qs);
    // Two requests from the first round plus one retry make three; a.txt is already done and is
    // left alone.
    EXPECT_EQ(server->received.size(), 3u) << "only the failed file is sent again";
    EXPECT_EQ(statuses(), (QStringList{u"done"_qs, u"done"_qs}));
    // onUploaded runs once, after the round that leaves no file failed, and not after the first
    // round.
    EXPECT_EQ(valueOf(u"done"_qs), Value(1));
}

TEST_F(FileUploadElementTest, RemoveTakesAWholeIndexInsideTheList)
{
    picker->next = {fileOf(u"a.txt"_qs, QString(), "a"), fileOf(u"b.txt"_qs, QString(), "b")};
    showUpload(u"multiple:true autoUpload:false"_qs);
    call(u"pick"_qs);
    auto index = [](Value value) {
        auto arguments = std::make_shared<ValueMap>();
        arguments->insert(Value(u"index"_qs), std::move(value));
        return arguments;
    };
    // None of these names an entry: -1 is negative, 2.7 is cut to 2, which is past the end of two
    // files, and a text or a null is not a number.
    for (const Value& ignored : {Value(-1), Value(2.7), Value(u"0"_qs), Value()})
        call(u"remove"_qs, index(ignored));
    EXPECT_EQ(valueOf(u"files"_qs).toList()->size(), 2u);
    // The fraction is cut off, so 0.9 means index 0; a.txt goes and b.txt moves to the front.
    call(u"remove"_qs, index(Value(0.9)));
    ASSERT_EQ(valueOf(u"files"_qs).toList()->size(), 1u);
    EXPECT_EQ(fileField(0, u"name"_qs), Value(u"b.txt"_qs));
}

TEST_F(FileUploadElementTest, ImagesGetAPreviewAtMostOneThousandTwentyFourPixelsLong)
{
    // The longer side is limited to 1024 and the proportions are kept: 4000 by 2000 shrinks by
    // 0.256 to 1024 by 512. The 640 by 480 image already fits and is not enlarged.
    picker->next = {fileOf(u"wide.png"_qs, u"image/png"_qs, pngOf(4000, 2000)),
                    fileOf(u"small.png"_qs, u"image/png"_qs, pngOf(640, 480))};
    showUpload(u"multiple:true autoUpload:false"_qs);
    call(u"pick"_qs);
    struct Case {
        int index;
        QSize size;
    };
    for (const Case& c : {Case{0, QSize(1024, 512)}, Case{1, QSize(640, 480)}}) {
        const QString preview = fileField(c.index, u"preview"_qs).toString();
        ASSERT_TRUE(preview.startsWith(u"data:image/png;base64,"_qs)) << c.index;
        // 22 is the length of "data:image/png;base64,", checked just above, so what remains is the
        // encoded image alone.
        const QImage image = QImage::fromData(
            QByteArray::fromBase64(preview.mid(22).toLatin1()), "PNG");
        EXPECT_EQ(image.size(), c.size);
    }
}

TEST_F(FileUploadElementTest, WithoutAPickerPickDoesNothing)
{
    // Removes the hook that the fixture installed, before the element is shown.
    QuorlRegister::hooks().filePicker = nullptr;
    showUpload(QString());
    call(u"pick"_qs);
    // The variable starts as null in the markup, so an empty list here also shows that the element
    // published its state without a picker.
    EXPECT_TRUE(valueOf(u"files"_qs).toList()->empty());
}

} // namespace
} // namespace quorl::testing
