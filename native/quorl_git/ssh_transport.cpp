/*
 * Runs ssh as a child process and lends its pipes to libgit2 as the byte stream of the smart
 * protocol. registerSshTransport installs the definition through which libgit2 reaches
 * subtransportNew and then subtransportAction, which parses the address, builds the arguments,
 * starts ssh and wraps it in an SshStream. The stream of the listing is handed out again for the
 * pack, so one ssh serves both steps. When ssh ends early, failFromSsh turns its exit status and
 * error text into a failure code on the current NetworkScope.
 */
#include "quorl_git/ssh_transport.h"

#include "quorl_git/network_setup.h"

#include <git2.h>
#include <git2/sys/transport.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

extern char** environ;

namespace quorl::git_engine {

namespace {

// Tested before an append of up to 4096 bytes, so the text can end a little above it: with 65535
// bytes stored one more block still fits in, 69631 in all.
constexpr std::size_t kMaxStderrBytes = 64 * 1024;

// One running ssh: its pid and the three pipe ends this side keeps.
struct SshChild {
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    int errFromChild = -1;
    std::string stderrText;
    // Stays -1 until reap has seen the exit.
    int exitStatus = -1;

    // The pipes close first, so ssh sees its input end; a child still running is then told to stop
    // and waited for, which leaves no zombie. A pid of -1 means never started or already reaped,
    // and there is nothing to wait for.
    ~SshChild()
    {
        for (int fd : {toChild, fromChild, errFromChild})
            if (fd >= 0)
                ::close(fd);
        if (pid > 0) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, &status, 0);
            }
        }
    }

    // Relies on the non-blocking mode set in startSsh: without it the last read would wait for as
    // long as ssh keeps the pipe open. Text beyond the limit is still read, only not kept.
    void drainStderr()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(errFromChild, buffer, sizeof buffer);
            if (n <= 0)
                return;
            if (stderrText.size() < kMaxStderrBytes)
                stderrText.append(buffer, std::size_t(n));
        }
    }

    // Waits for the exit after the output closed, briefly: ssh exits right after.
    void reap()
    {
        if (pid <= 0)
            return;
        int status = 0;
        // 50 tries, 20 ms apart, make about one second; if ssh still runs then, pid stays set and
        // the destructor ends it.
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // Death by a signal has no exit code and is recorded as 255, the status ssh uses
                // for its own errors.
                exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
                pid = -1;
                return;
            }
            ::usleep(20000);
        }
    }
};

// The remote shell parses the command, so the path goes in single quotes. A quote inside closes
// them, adds an escaped one and opens them again: it's becomes 'it'\''s'.
std::string quoteForRemoteShell(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// The error text and the exit status decide the code, hence drain and reap come first. Without a
// scope the message goes to libgit2's own error slot.
int failFromSsh(SshChild& child)
{
    child.drainStderr();
    child.reap();
    NetworkScope* scope = NetworkScope::current();
    const std::string code = sshFailureCode(child.exitStatus, child.stderrText);
    std::string text = child.stderrText;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::string message =
        text.empty() ? "ssh exited with " + std::to_string(child.exitStatus) : "ssh: " + text;
    if (!scope) {
        git_error_set_str(GIT_ERROR_SSH, message.c_str());
        return -1;
    }
    scope->sshStderr = withoutUserInfo(child.stderrText);
    return scope->failWith(code, message);
}

struct SshSubtransport;

struct SshStream {
    // Must stay the first member: libgit2 hands back a pointer to it, which the callbacks cast to
    // SshStream.
    git_smart_subtransport_stream parent;
    std::shared_ptr<SshChild> child;
    SshSubtransport* owner = nullptr;
};

// Returns as soon as some bytes have arrived, possibly fewer than size. The 100 ms poll limit lets
// a cancelled request end even while the remote is silent.
int streamRead(git_smart_subtransport_stream* stream, char* buffer, size_t size, size_t* bytesRead)
{
    auto& child = *reinterpret_cast<SshStream*>(stream)->child;
    *bytesRead = 0;
    for (;;) {
        NetworkScope* scope = NetworkScope::current();
        if (scope && scope->request.isCancelled()) {
            git_error_set_str(GIT_ERROR_NET, "the operation was cancelled");
            return -1;
        }
        pollfd entries[2] = {{child.fromChild, POLLIN, 0}, {child.errFromChild, POLLIN, 0}};
        const int rc = ::poll(entries, child.errFromChild >= 0 ? 2 : 1, 100);
        if (rc < 0 && errno != EINTR)
            return -1;
        // Error text is taken up while waiting for output, so ssh does not stall on a full error
        // pipe.
        if (rc > 0 && child.errFromChild >= 0 && (entries[1].revents & (POLLIN | POLLHUP))) {
            char errBuffer[4096];
            const ssize_t n = ::read(child.errFromChild, errBuffer, sizeof errBuffer);
            if (n > 0 && child.stderrText.size() < kMaxStderrBytes)
                child.stderrText.append(errBuffer, std::size_t(n));
            // At its end the pipe leaves the poll set; otherwise it would report POLLHUP at once
            // on each pass and the loop would spin.
            if (n == 0) {
                ::close(child.errFromChild);
                child.errFromChild = -1;
            }
        }
        if (rc > 0 && (entries[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::read(child.fromChild, buffer, size);
            if (n > 0) {
                *bytesRead = std::size_t(n);
                return 0;
            }
            // The end of output while libgit2 still asks for bytes is a failure, even with exit
            // status 0.
            if (n == 0)
                return failFromSsh(child);
            if (errno != EINTR && errno != EAGAIN)
                return -1;
        }
    }
}

int streamWrite(git_smart_subtransport_stream* stream, const char* data, size_t size)
{
    auto& child = *reinterpret_cast<SshStream*>(stream)->child;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(child.toChild, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failFromSsh(child);
        }
        written += size_t(n);
    }
    return 0;
}

struct SshSubtransport {
    git_smart_subtransport parent;
    git_transport* owner;
    // The stream of the listing, which the stateful protocol goes on using for the pack itself.
    SshStream* stream = nullptr;
};

// Stream and subtransport can be freed in either order, so each clears the other's pointer to
// itself. The comparison keeps an older stream from clearing the pointer to a newer one. Deleting
// the stream drops its hold on the child, whose destructor ends ssh.
void streamFree(git_smart_subtransport_stream* stream)
{
    auto* self = reinterpret_cast<SshStream*>(stream);
    if (self->owner && self->owner->stream == self)
        self->owner->stream = nullptr;
    delete self;
}

// Returns null when a pipe or the start fails. posix_spawn does not search PATH, so the first
// argument must be a path to the program.
std::shared_ptr<SshChild> startSsh(const std::vector<std::string>& arguments)
{
    int in[2], out[2], err[2];
    // Close-on-exec keeps these descriptors out of started programs; the copies dup2 makes lose
    // the flag and survive as 0, 1 and 2.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // ssh's messages are read in the C locale; nothing else of the environment changes.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0 && std::strncmp(*e, "LANG=", 5) != 0)
            environment.emplace_back(*e);
    environment.emplace_back("LC_ALL=C");
    // The pointers are taken only once environment is complete, since its growth could move the
    // strings.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // This side then gives up the child's ends: while it held out[1] open, the end of ssh's output
    // would not show up as a read of 0.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    auto child = std::make_shared<SshChild>();
    child->toChild = in[1];
    child->fromChild = out[0];
    child->errFromChild = err[0];
    ::fcntl(child->errFromChild, F_SETFL, O_NONBLOCK);
    // pid is still -1 here, so dropping child closes the three pipe ends and waits for nothing.
    if (rc != 0)
        return nullptr;
    child->pid = pid;
    return child;
}

int subtransportAction(git_smart_subtransport_stream** out, git_smart_subtransport* transport,
                       const char* url, git_smart_service_t action)
{
    auto* self = reinterpret_cast<SshSubtransport*>(transport);
    NetworkScope* scope = NetworkScope::current();
    const bool ls = action == GIT_SERVICE_UPLOADPACK_LS || action == GIT_SERVICE_RECEIVEPACK_LS;
    if (!ls && self->stream) {
        *out = &self->stream->parent;
        return 0;
    }
    if (!scope) {
        git_error_set_str(GIT_ERROR_SSH, "ssh is available only to requests");
        return -1;
    }
    const EngineConfig& config = scope->request.config;
    if (!config.sshCommand)
        return scope->failWith("ssh_missing", "no ssh program is configured");
    // Checked before the start, so that an unreadable key gets its own code instead of a login
    // failure.
    if (config.sshKeyPath && ::access(config.sshKeyPath->c_str(), R_OK) != 0)
        return scope->failWith("ssh_key_missing",
                               "the ssh key " + *config.sshKeyPath + " is missing");
    auto address = parseSshAddress(url);
    if (!address)
        return scope->failWith("invalid_request",
                               std::string("\"") + url + "\" is not an ssh address");
    // Fetching runs git-upload-pack on the remote, pushing git-receive-pack; a fetch of /srv/r.git
    // sends git-upload-pack '/srv/r.git'.
    const bool upload = action == GIT_SERVICE_UPLOADPACK_LS || action == GIT_SERVICE_UPLOADPACK;
    const std::string command = std::string(upload ? "git-upload-pack " : "git-receive-pack ") +
                                quoteForRemoteShell(address->path);
    auto child = startSsh(sshArguments(*config.sshCommand, config.sshKeyPath,
                                       config.sshKnownHostsPath, *address, command));
    if (!child)
        return scope->failWith("ssh_missing", "cannot start " + *config.sshCommand);
    auto* stream = new SshStream{};
    stream->parent = {transport, streamRead, streamWrite, streamFree};
    stream->child = child;
    stream->owner = self;
    self->stream = stream;
    *out = &stream->parent;
    return 0;
}

int subtransportClose(git_smart_subtransport*)
{
    return 0;
}

void subtransportFree(git_smart_subtransport* transport)
{
    auto* self = reinterpret_cast<SshSubtransport*>(transport);
    if (self->stream)
        self->stream->owner = nullptr;
    delete self;
}

int subtransportNew(git_smart_subtransport** out, git_transport* owner, void*)
{
    auto* self = new SshSubtransport{};
    self->parent.action = subtransportAction;
    self->parent.close = subtransportClose;
    self->parent.free = subtransportFree;
    self->owner = owner;
    *out = &self->parent;
    return 0;
}

// The 0 marks the protocol as stateful, so libgit2 expects one connection for the whole exchange.
// It keeps the pointer to this definition, which therefore needs static lifetime.
git_smart_subtransport_definition g_definition{subtransportNew, 0, nullptr};

bool looksLikeOption(const std::string& text)
{
    return !text.empty() && text.front() == '-';
}

} // namespace

std::optional<SshAddress> parseSshAddress(const std::string& url)
{
    SshAddress address;
    std::string rest;
    for (const char* scheme : {"ssh://", "ssh+git://", "git+ssh://"}) {
        if (url.rfind(scheme, 0) == 0) {
            rest = url.substr(std::strlen(scheme));
            const std::size_t slash = rest.find('/');
            if (slash == std::string::npos)
                return std::nullopt;
            std::string authority = rest.substr(0, slash);
            address.path = rest.substr(slash);
            // /~me/r.git becomes ~me/r.git, which git on the remote can expand to a home folder.
            if (address.path.rfind("/~", 0) == 0)
                address.path = address.path.substr(1);
            // The user comes off first, so a colon in it is not taken for the port's: me@box:2222
            // gives user me, port 2222 and host box.
            if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
                address.user = authority.substr(0, at);
                authority = authority.substr(at + 1);
            }
            if (const std::size_t colon = authority.rfind(':');
                colon != std::string::npos && authority.find(']') == std::string::npos) {
                address.port = authority.substr(colon + 1);
                authority = authority.substr(0, colon);
            }
            if (authority.size() > 2 && authority.front() == '[' && authority.back() == ']')
                authority = authority.substr(1, authority.size() - 2);
            address.host = authority;
            break;
        }
    }
    // The host is empty when no scheme matched or when the address names none; the latter still
    // contains "://" and is refused. In the short form the first colon divides: me@box:dir/r.git
    // gives host box and path dir/r.git.
    if (address.host.empty()) {
        if (url.find("://") != std::string::npos)
            return std::nullopt;
        const std::size_t colon = url.find(':');
        if (colon == std::string::npos)
            return std::nullopt;
        std::string authority = url.substr(0, colon);
        address.path = url.substr(colon + 1);
        if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
            address.user = authority.substr(0, at);
            authority = authority.substr(at + 1);
        }
        address.host = authority;
    }
    if (address.host.empty() || address.path.empty() || looksLikeOption(address.host) ||
        looksLikeOption(address.user))
        return std::nullopt;
    if (!address.port.empty() && address.port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return address;
}

// BatchMode makes ssh fail rather than prompt; accept-new records an unknown host but refuses a
// changed key. IdentitiesOnly keeps ssh from also offering other keys an agent holds.
std::vector<std::string> sshArguments(const std::string& program,
                                      const std::optional<std::string>& keyPath,
                                      const std::optional<std::string>& knownHostsPath,
                                      const SshAddress& address, const std::string& remoteCommand)
{
    std::vector<std::string> arguments{program, "-o", "BatchMode=yes", "-o",
                                       "StrictHostKeyChecking=accept-new"};
    if (keyPath) {
        arguments.insert(arguments.end(), {"-i", *keyPath, "-o", "IdentitiesOnly=yes"});
    }
    // ssh reads this option's value as a list of files split at spaces unless it is quoted.
    if (knownHostsPath)
        arguments.insert(arguments.end(), {"-o", "UserKnownHostsFile=\"" + *knownHostsPath + "\""});
    if (!address.port.empty())
        arguments.insert(arguments.end(), {"-p", address.port});
    if (!address.user.empty())
        arguments.insert(arguments.end(), {"-l", address.user});
    // After "--" ssh reads the next argument as the host and not as an option.
    arguments.push_back("--");
    arguments.push_back(address.host);
    arguments.push_back(remoteCommand);
    return arguments;
}

// The order of the tests matters, since one text can hold several phrases: host key trouble wins
// over a refused login, and both win over a missing repository. Text that matches nothing counts
// as network.
std::string sshFailureCode(int exitStatus, const std::string& stderrText)
{
    auto has = [&](const char* text) { return stderrText.find(text) != std::string::npos; };
    if (has("REMOTE HOST IDENTIFICATION HAS CHANGED") || has("Host key verification failed") ||
        has("No ED25519 host key is known") || has("host key for"))
        return "host_key_rejected";
    if (has("Permission denied") || has("Too many authentication failures"))
        return "auth_failed";
    // These phrases can come along with a dropped connection, so the word "Connection" in the same
    // text turns the answer to network.
    if (has("does not appear to be a git repository") || has("not a git repository") ||
        has("No such file or directory") || has("Could not read from remote repository"))
        return has("Connection") ? "network" : "remote_not_found";
    if (exitStatus == 255 || has("Could not resolve hostname") || has("Connection refused") ||
        has("Connection timed out") || has("Connection closed") || has("No route to host"))
        return "network";
    return "network";
}

void registerSshTransport()
{
    // libgit2 appends "://" to the scheme, and looks at these before its own libssh2 transport.
    for (const char* scheme : {"ssh", "ssh+git", "git+ssh"})
        git_transport_register(scheme, git_transport_smart, &g_definition);
}

} // namespace quorl::git_engine
