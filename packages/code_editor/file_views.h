#pragma once

// In which views a file can be shown, and which of them comes first, decided by its name (and,
// for subtitle candidates, by what the view found in it and by the project's kinds). A file is
// never called binary by name: the view switches to the binary notice when a file cannot be read
// as text. Pure; any thread.

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace quorl {

enum class FileView { source, subtitles, image, video, audio, binary };

// The value's name ("source", "subtitles", ...), as the view records a choice per path.
[[nodiscard]] QString fileViewName(FileView view);
// The view of a name; none for a name that is not one of the six.
[[nodiscard]] std::optional<FileView> fileViewFromName(const QString& name);

struct FileViews {
    // In the order the view bar shows them.
    std::vector<FileView> offered;
    FileView initial = FileView::source;

    friend bool operator==(const FileViews&, const FileViews&) = default;
};

// `parsesAsSubtitles`: the view found subtitle cues in the file's content (false when it has not
// looked). `projectKinds`: the project's kinds, such as "motion".
[[nodiscard]] FileViews fileViewsFor(const QString& path, bool parsesAsSubtitles,
                                     const QSet<QString>& projectKinds);

} // namespace quorl
