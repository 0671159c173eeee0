#pragma once

// The files the person attached to the next chat message: added by the file picker, by a drop
// or by a paste, and copied into the project when the message is sent. Each copy gets a folder
// of its own, "<root>/.quorl/attachments/<ms>_<n>/<name>", so that two files of one name never
// meet; copies stay until the next purge (a new chat), except those queued messages still need.
//
// The editor keeps one instance shared by its chat views, so attachments survive switching
// between them. A change notifier; engine thread only. The copies run on a worker.

#include "agent_model/agent_chat_message.h"
#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

namespace quorl {

struct AttachmentOptions {
    // A file larger than this is not copied (the message goes without it).
    qint64 maxFileBytes = qint64(512) << 20;
};

class AttachmentController final : public ChangeNotifier {
public:
    // The folder the staging folders go under: the open project, else the home conversation's.
    using StagingRoot = std::function<QString()>;
    // The paths the person chose in a multi-file dialog; empty when cancelled.
    using PickPaths = std::function<Task<QStringList>()>;

    explicit AttachmentController(StagingRoot stagingRoot, PickPaths pickPaths = {},
                                  AttachmentOptions options = {});
    ~AttachmentController() override;

    [[nodiscard]] bool canAttach() const { return true; }
    [[nodiscard]] std::vector<AttachmentRef> attachments() const { return m_attachments; }

    // Appends the paths that name existing regular files (links followed) and notifies once when
    // any was added; folders, devices and pipes are refused (and logged). Answers how many were
    // added.
    int addPaths(const QStringList& paths);
    // Opens the file dialog ("Images" first, then all files) and adds what was chosen.
    Task<> pick();
    // Out of range is ignored.
    void removeAt(int index);
    void clear();

    // Copies every attachment into its staging folder, in order, and empties the list of exactly
    // those it took (a file added meanwhile stays for the next message). A file that cannot be
    // copied is logged and left out.
    Task<std::vector<AttachmentRef>> takeAll();
    // Deletes what lies in the staging area except the folders of `kept` (staged paths of queued
    // messages); links are removed as links, never followed.
    Task<> purgeStaging(QSet<QString> kept);

    // "<root>/.quorl/attachments", resolved inside the root; an error when a link there leads
    // out of it.
    [[nodiscard]] Result<QString> stagingFolder() const;

private:
    Result<AttachmentRef> stage(const AttachmentRef& attachment, const QString& folder,
                                std::int64_t millis, std::int64_t number);

    StagingRoot m_stagingRoot;
    PickPaths m_pickPaths;
    AttachmentOptions m_options;
    std::vector<AttachmentRef> m_attachments;
    std::int64_t m_stageCounter = 0;
};

// The dropped paths that are not empty and name an existing regular file, in order.
[[nodiscard]] QStringList droppedFilePaths(const QStringList& paths);

// The file dialog of the editor window, asked for any number of files.
[[nodiscard]] Task<QStringList> pickFilesFromWindow();

} // namespace quorl
