#pragma once

// The user's brand-kit library: one folder per kit directly inside a root folder ("brand_kits" in
// the user's ".quorl" folder), each a small project with "project.json" and "brandkit.json". The
// repository lists, creates, saves and deletes kits, makes the studio's view of one, and finds the
// projects that use one; brandKitContextLines describes a kit being edited to the agent.
//
// A kit is found by the uid its "brandkit.json" stores, among the folders directly inside the
// root; a kit created here lives in a folder named by its uid. A uid comes from outside (a route,
// an action text): one that is not a single plain name ("..", "a/b", "") matches no kit and never
// becomes a path. Links in the root are not kit folders.
//
// Every operation reads or writes the disk and blocks until done: call them on a worker thread,
// never on the engine thread. The repository holds nothing but its options, so calls may run on
// several threads at once; the caller serialises the writes (create, save, remove) of one library.

#include "agent_model/agent_message_context.h"
#include "base/result.h"
#include "editor_core/brand_kit_view.h"
#include "project/brand_kit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class BrandKitRepository {
public:
    struct Options {
        // The library's folder; "brand_kits" in the user's ".quorl" folder when empty.
        QString root;
        // 32 random bits per call, drawn for new uids; the system's generator when empty.
        std::function<std::uint32_t()> randomBits;
    };

    // A kit of the library: the uid its file stores, its folder and the kit itself.
    struct Entry {
        QString uid;
        QString folder;
        BrandKit kit;
    };

    // Whether a change found its kit. A kit that is not there is an answer, not an error: the
    // caller raises no revision for it.
    enum class Outcome { done, notFound };

    BrandKitRepository();
    explicit BrandKitRepository(Options options);

    [[nodiscard]] const QString& root() const { return m_root; }

    // ---- Reading

    // Every kit folder whose kit loads, by folder name in code-unit order. A missing root is an
    // empty library; a root that cannot be read fails with "fs.read".
    [[nodiscard]] Result<std::vector<Entry>> list() const;
    // The studio's view of the kit; none when no kit has the uid or the library cannot be read.
    [[nodiscard]] std::optional<BrandKitView> view(const QString& uid) const;
    // The kit's folder; none when no kit has the uid.
    [[nodiscard]] std::optional<QString> folderOf(const QString& uid) const;
    // The last path segment of every project folder whose "project.json" refers to the kit;
    // folders without a readable manifest are skipped.
    [[nodiscard]] QStringList usage(const QString& uid, const QStringList& projectPaths) const;

    // ---- Changing

    // Makes the folder of a new kit (uid "bk_" and 8 lower-case hexadecimal digits, drawn again
    // while taken) with its project and its default kit; returns the uid. A folder that could not
    // be filled is removed again.
    [[nodiscard]] Result<QString> create(const QString& name) const;
    // Writes the kit over its stored self: everything the request carries replaces what was
    // stored, except that the typography scale stays. Font families are trimmed and blank ones
    // dropped; text styles are keyed by name, a later style of a name replacing an earlier one
    // in its place; components generated from text styles are not stored.
    [[nodiscard]] Result<Outcome> save(const BrandKitSaveRequest& request) const;
    // Deletes the kit's folder and everything in it; links inside are removed as links.
    [[nodiscard]] Result<Outcome> remove(const QString& uid) const;

private:
    // The first kit, by folder, that stores the uid; none for a uid that is no plain name.
    [[nodiscard]] Result<std::optional<Entry>> find(const QString& uid) const;
    [[nodiscard]] QString drawUid() const;

    QString m_root;
    std::function<std::uint32_t()> m_randomBits;
};

// What the agent is told about the kit being edited, from the edit screen's context snapshot (a
// map with "uid", "name", "colors", "fontFamily" and "textStyles"): kind "brandkit", the title
// "Brand Kit: " and the name ("Untitled" without one), and one line each for the colours, the
// default font and the text styles that the snapshot has.
[[nodiscard]] WorkspaceContext brandKitContextLines(const Value& snapshot);

} // namespace quorl
