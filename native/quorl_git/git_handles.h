/*
 * Ties libgit2's free functions to unique_ptr types at compile time. Callers let libgit2 fill a
 * raw pointer, check the return code and hand the pointer to a handle, which frees it at the end
 * of its scope.
 */
#pragma once

// Owning handles over libgit2 objects, so that every early return and every thrown failure frees
// what an operation took.

#include <git2.h>

#include <memory>

namespace quorl::git_engine {

// The free function is a template argument, so the deleter carries no state and a handle needs no
// function pointer at run time.
template <class T, void (*Free)(T*)> struct GitDeleter {
    void operator()(T* object) const
    {
        if (object)
            Free(object);
    }
};

template <class T, void (*Free)(T*)> using GitHandle = std::unique_ptr<T, GitDeleter<T, Free>>;

using RepoHandle = GitHandle<git_repository, git_repository_free>;
using ReferenceHandle = GitHandle<git_reference, git_reference_free>;
using CommitHandle = GitHandle<git_commit, git_commit_free>;
using TreeHandle = GitHandle<git_tree, git_tree_free>;
using BlobHandle = GitHandle<git_blob, git_blob_free>;
using ObjectHandle = GitHandle<git_object, git_object_free>;
using IndexHandle = GitHandle<git_index, git_index_free>;
using StatusListHandle = GitHandle<git_status_list, git_status_list_free>;
using RevwalkHandle = GitHandle<git_revwalk, git_revwalk_free>;
using ConfigHandle = GitHandle<git_config, git_config_free>;
using RemoteHandle = GitHandle<git_remote, git_remote_free>;
using SignatureHandle = GitHandle<git_signature, git_signature_free>;
using DiffHandle = GitHandle<git_diff, git_diff_free>;
using AnnotatedHandle = GitHandle<git_annotated_commit, git_annotated_commit_free>;
using RebaseHandle = GitHandle<git_rebase, git_rebase_free>;
using BranchIteratorHandle = GitHandle<git_branch_iterator, git_branch_iterator_free>;
using ReferenceIteratorHandle = GitHandle<git_reference_iterator, git_reference_iterator_free>;
using ConflictIteratorHandle =
    GitHandle<git_index_conflict_iterator, git_index_conflict_iterator_free>;

inline void freeBuf(git_buf* buf)
{
    git_buf_dispose(buf);
}

// A git_buf that disposes of itself.
struct OwnedBuf {
    // Starts in libgit2's empty state, so the destructor may run even when no call filled the
    // buffer.
    git_buf buf = GIT_BUF_INIT;
    ~OwnedBuf() { git_buf_dispose(&buf); }
    // Copies by size, so zero bytes inside are kept and the text outlives the buffer.
    std::string text() const { return buf.ptr ? std::string(buf.ptr, buf.size) : std::string(); }
};

} // namespace quorl::git_engine
