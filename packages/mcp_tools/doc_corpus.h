#pragma once

// Documentation corpora: sets of documents addressed by "/"-separated paths, which the knowledge
// engine searches and the knowledge tools read. A file corpus serves the Markdown files below
// some folders of a project (never a file whose links lead out of it), an in-memory corpus the
// packed documentation library that comes with the editor, a merged corpus several of them under
// mount names ("library/…").
//
// Immutable once made except for the files a file corpus reads at each call; engine thread.

#include "base/result.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class DocCorpus {
public:
    virtual ~DocCorpus();
    // Sorted ascending by code unit.
    [[nodiscard]] virtual QStringList documents() const = 0;
    [[nodiscard]] virtual std::optional<QString> read(const QString& path) const = 0;
};

using DocCorpusRef = std::shared_ptr<const DocCorpus>;

// The Markdown files (".md" in any letter case) below `folders`, each a folder or a single file
// relative to `root`, by their path relative to the root. The folders are listed again at every
// call, so a document added or removed meanwhile is seen at once. A folder entry that resolves
// outside the root (".." or a link out), and a file that is a link out of it, are skipped: their
// documents would be read and sent on as the project's. Each skipped entry is told to the log
// once.
class FileDocCorpus : public DocCorpus {
public:
    using Log = std::function<void(const QString&)>;

    // A document is read up to this size; a bigger one reads as nothing.
    static constexpr qint64 kMaxDocumentBytes = qint64(4) << 20;

    // Without a log, skipped entries go to the application's info log.
    FileDocCorpus(QString root, QStringList folders, Log log = {});

    [[nodiscard]] QStringList documents() const override;
    // Only a path documents() lists.
    [[nodiscard]] std::optional<QString> read(const QString& path) const override;

private:
    // The listing and the resolved root it is relative to; none when the root cannot be resolved.
    [[nodiscard]] std::optional<std::pair<QString, QStringList>> list() const;
    void report(const QString& entry, const QString& line) const;

    QString m_root;
    QStringList m_folders;
    Log m_log;
    mutable QSet<QString> m_reported;
};

class InMemoryDocCorpus : public DocCorpus {
public:
    explicit InMemoryDocCorpus(QHash<QString, QString> documents);

    // A JSON object of path to text; fails ("format") when the root is no object.
    [[nodiscard]] static Result<std::shared_ptr<InMemoryDocCorpus>> fromPacked(const QString& text);

    [[nodiscard]] QStringList documents() const override;
    [[nodiscard]] std::optional<QString> read(const QString& path) const override;

private:
    QHash<QString, QString> m_documents;
};

// Corpora under mount names, in order; the empty name mounts at the top.
class MergedDocCorpus : public DocCorpus {
public:
    explicit MergedDocCorpus(std::vector<std::pair<DocCorpusRef, QString>> mounts);

    [[nodiscard]] QStringList documents() const override;
    // The first mount whose prefix the path has and that holds the rest of it.
    [[nodiscard]] std::optional<QString> read(const QString& path) const override;

private:
    std::vector<std::pair<DocCorpusRef, QString>> m_mounts;
};

} // namespace quorl
