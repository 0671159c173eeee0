#include "git/testing/loopback_git_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace quorl::git_testing {

namespace {

// The pointers refer to the characters inside `texts`, so that vector must stay alive and
// unchanged until the spawn call returns. The closing null is the end marker that argv and envp
// need.
std::vector<char*> cStrings(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a long-running server; its output goes to `logPath`.
int spawnServer(std::vector<std::string> argv, const std::string& logPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // Has to follow the open of descriptor 1: file actions run in order, and this makes standard
    // error share the log file just opened.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    auto argp = cStrings(argv);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a full path here; runCommand uses
    // posix_spawnp and accepts bare names such as "git".
    const int rc = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void stopServer(int& pid)
{
    // The pid becomes -1 after a stop, so a second call does nothing. The check also matters
    // because kill treats 0 and negative numbers as process groups, or as every process it may
    // signal.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // Allows about one second (100 rounds of 10 ms) for a clean exit before SIGKILL. The waitpid
    // calls also reap the child, so no zombie is left.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

void writeText(const std::string& path, const std::string& text, mode_t mode = 0600)
{
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the mode is set. The chmod makes the mode exact whatever the umask is.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

std::string readText(const std::string& path)
{
    // A file that cannot be opened reads as empty text, so a log that was never created adds
    // nothing to the error message.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Runs a command to its end and collects both output streams. There is no time limit: a command
// that never finishes blocks the caller.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& dir,
                         const std::vector<std::string>& extraEnv)
{
    int out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the child, and out of other programs
    // spawned meanwhile. The copies made by adddup2 onto 1 and 2 do not carry the flag and stay
    // open.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    environment.insert(environment.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> args = argv;
    auto argp = cStrings(args);
    auto envp = cStrings(environment);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    // The parent's write ends are closed right after this. If they stayed open, the reads below
    // would never see the end of the stream, even after the child exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    CommandResult result;
    // posix_spawnp returns the error number itself instead of setting errno.
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        result.err = std::strerror(rc);
        return result;
    }
    // Both pipes are drained in one loop because a child that fills one pipe blocks until it is
    // read; reading them one after the other could deadlock.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    for (int open = 2; open > 0;) {
        ::poll(fds, 2, 1000);
        for (int i = 0; i < 2; ++i) {
            // A closed stream has fd -1, which poll skips. POLLHUP is accepted too, since a pipe
            // whose writer is gone may report only that and still needs the read that returns 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, std::size_t(n));
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Binds to port 0, left by the zeroed address, so the kernel picks a free port, and getsockname
// tells which. The socket is closed before returning, so the number is not reserved and should be
// used soon.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Tries a real connection every 20 ms, so 5000 gives up to 250 attempts. Only the sleeps are
// counted, not the time spent in connect.
bool waitForPort(int port, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 20) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected =
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (connected)
            return true;
        ::usleep(20000);
    }
    return false;
}

BareRepositories::BareRepositories()
    : m_root(m_dir.path().toStdString())
{}

std::string BareRepositories::create(const std::string& name)
{
    const std::string bare = path(name);
    // A bare repository has no working tree to commit in, so the first commit is made in this
    // throwaway one and pushed across.
    const std::string work = m_root + "/" + name + ".seed";
    runCommand({"git", "init", "-q", "--bare", "-b", "main", bare});
    runCommand({"git", "init", "-q", "-b", "main", work});
    writeText(work + "/README.md", "# " + name + "\n", 0644);
    runCommand({"git", "add", "README.md"}, work);
    // The identity is given on the command line so that the commit works on a machine without a
    // Git user configured.
    runCommand({"git", "-c", "user.name=Seed", "-c", "user.email=seed@example.com", "commit", "-q",
                "-m", "seed"},
               work);
    runCommand({"git", "push", "-q", bare, "main"}, work);
    // Pushes over HTTP need the repository to accept them.
    runCommand({"git", "config", "http.receivepack", "true"}, bare);
    std::filesystem::remove_all(work);
    return bare;
}

// Does not throw when the server fails to start: m_error then holds the logs and m_pid is -1.
HttpGitServer::HttpGitServer(const BareRepositories& repositories, std::string user,
                             std::string token)
{
    const std::string dir = m_dir.path().toStdString();
    writeText(dir + "/users", user + ":" + token + "\n");
    m_port = freeLoopbackPort();
    // The empty suffix in cgi.assign makes whatever is under /git run as CGI, and the alias maps
    // that prefix to git-http-backend. GIT_PROJECT_ROOT tells the backend where the repositories
    // are, and GIT_HTTP_EXPORT_ALL lets it serve them without a git-daemon-export-ok file in each.
    const std::string config = "server.document-root = \"" + repositories.root() +
                               "\"\n"
                               "server.bind = \"127.0.0.1\"\n"
                               "server.port = " +
                               std::to_string(m_port) +
                               "\n"
                               "server.errorlog = \"" +
                               dir +
                               "/error.log\"\n"
                               "server.modules = (\"mod_alias\", \"mod_setenv\", \"mod_auth\", "
                               "\"mod_authn_file\", \"mod_cgi\")\n"
                               "alias.url = (\"/git\" => \"/usr/lib/git-core/git-http-backend\")\n"
                               "$HTTP[\"url\"] =~ \"^/git\" {\n"
                               "  cgi.assign = (\"\" => \"\")\n"
                               "  setenv.add-environment = (\"GIT_PROJECT_ROOT\" => \"" +
                               repositories.root() +
                               "\", \"GIT_HTTP_EXPORT_ALL\" => \"1\")\n"
                               "}\n"
                               "auth.backend = \"plain\"\n"
                               "auth.backend.plain.userfile = \"" +
                               dir +
                               "/users\"\n"
                               "auth.require = (\"/git\" => (\"method\" => \"basic\", \"realm\" => "
                               "\"git\", \"require\" => \"valid-user\"))\n";
    writeText(dir + "/lighttpd.conf", config);
    // `-D` keeps lighttpd in the foreground; if it detached, the pid kept here would not be the
    // server's and stopServer would signal the wrong process.
    m_pid = spawnServer({"/usr/sbin/lighttpd", "-D", "-f", dir + "/lighttpd.conf"},
                        dir + "/server.log");
    if (m_pid <= 0 || !waitForPort(m_port, 5000)) {
        m_error = readText(dir + "/server.log") + readText(dir + "/error.log");
        stopServer(m_pid);
    }
}

HttpGitServer::~HttpGitServer()
{
    stopServer(m_pid);
}

std::string HttpGitServer::url(const std::string& name) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/git/" + name + ".git";
}

SshGitServer::SshGitServer()
{
    const std::string dir = m_dir.path().toStdString();
    ::chmod(dir.c_str(), 0700);
    // The URL logs in as the account that runs the test, since an sshd not started by root cannot
    // switch to another user.
    if (passwd* entry = ::getpwuid(::getuid()))
        m_user = entry->pw_name;
    m_clientKey = dir + "/client_key";
    runCommand(
        {"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "test-client", "-f", m_clientKey});
    // The client key's public half becomes the whole authorized_keys file, so this key is the one
    // the server accepts.
    std::filesystem::copy_file(m_clientKey + ".pub", dir + "/authorized_keys",
                               std::filesystem::copy_options::overwrite_existing);
    ::chmod((dir + "/authorized_keys").c_str(), 0600);
    runCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir + "/host_key"});
    // sshd started by root wants its privilege-separation folder; others do without it.
    std::error_code ignored;
    std::filesystem::create_directories("/run/sshd", ignored);
    // Chosen once here and not in start, so a restarted server answers at the same URL.
    m_port = freeLoopbackPort();
    start();
}

// Also used to restart after stop: it rewrites the configuration from the stored port and the
// files in the folder, and returns false with the log in m_error if the port does not answer
// within about five seconds.
bool SshGitServer::start()
{
    const std::string dir = m_dir.path().toStdString();
    // StrictModes is off because sshd would otherwise check the owner and mode of the folders
    // above the key file, which a temporary directory may not satisfy.
    const std::string config = "Port " + std::to_string(m_port) +
                               "\n"
                               "ListenAddress 127.0.0.1\n"
                               "HostKey " +
                               dir +
                               "/host_key\n"
                               "PidFile " +
                               dir +
                               "/sshd.pid\n"
                               "AuthorizedKeysFile " +
                               dir +
                               "/authorized_keys\n"
                               "PasswordAuthentication no\n"
                               "KbdInteractiveAuthentication no\n"
                               "PubkeyAuthentication yes\n"
                               "PermitRootLogin prohibit-password\n"
                               "StrictModes no\n"
                               "UsePAM no\n"
                               "LogLevel ERROR\n";
    writeText(dir + "/sshd_config", config);
    // `-D` keeps sshd in the foreground so that m_pid is the listening process, and `-e` sends its
    // messages to standard error, which spawnServer directs to the log.
    m_pid =
        spawnServer({"/usr/sbin/sshd", "-D", "-e", "-f", dir + "/sshd_config"}, dir + "/sshd.log");
    if (m_pid <= 0 || !waitForPort(m_port, 5000)) {
        m_error = readText(dir + "/sshd.log");
        stopServer(m_pid);
        return false;
    }
    return true;
}

void SshGitServer::stop()
{
    stopServer(m_pid);
}

SshGitServer::~SshGitServer()
{
    stop();
}

std::string SshGitServer::url(const std::string& absolutePath) const
{
    return "ssh://" + m_user + "@127.0.0.1:" + std::to_string(m_port) + absolutePath;
}

// Restarts the server on the same port with a new host key, so a client that recorded the old key
// sees a mismatch for a known host.
bool SshGitServer::changeHostKey()
{
    stop();
    const std::string dir = m_dir.path().toStdString();
    // The old files must go first: ssh-keygen asks before overwriting, and with standard input
    // from /dev/null it would get no answer and keep the old key.
    std::filesystem::remove(dir + "/host_key");
    std::filesystem::remove(dir + "/host_key.pub");
    runCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir + "/host_key"});
    return start();
}

std::string writeFakeSsh(const std::string& dir)
{
    const std::string path = dir + "/fake-ssh";
    // The empty loop leaves `last` holding the final argument. Called as `fake-ssh host
    // "git-upload-pack '/r'"`, it runs git-upload-pack on /r locally; the host and any options are
    // ignored. Mode 0700 makes the script executable.
    writeText(path,
              "#!/bin/sh\n"
              "# Stands in for ssh: the last argument is the remote command; run it here.\n"
              "for last; do :; done\n"
              "exec sh -c \"$last\"\n",
              0700);
    return path;
}

// Shared with the accept thread, which holds a plain pointer to it, so it must outlive that
// thread. `clients` has no lock: the thread alone touches it until the destructor has joined.
struct SilentServer::State {
    std::string reply;
    int listener = -1;
    std::atomic<bool> stop{false};
    std::vector<int> clients;
    std::thread thread;
};

SilentServer::SilentServer(std::string reply)
    : m_state(std::make_unique<State>())
{
    m_state->reply = std::move(reply);
    m_state->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_state->listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_state->listener, 8);
    socklen_t length = sizeof address;
    ::getsockname(m_state->listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Read before the thread starts; the socket is already listening, so clients can connect as
    // soon as the constructor returns.
    m_port = ntohs(address.sin_port);
    m_state->thread = std::thread([state = m_state.get()] {
        while (!state->stop) {
            pollfd entry{state->listener, POLLIN, 0};
            // The 50 ms timeout lets the loop look at `stop` regularly; a blocking accept would
            // keep the destructor waiting for another client.
            if (::poll(&entry, 1, 50) > 0) {
                const int client = ::accept4(state->listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    // The reply goes out right after the connection is accepted, without reading a
                    // request. MSG_NOSIGNAL keeps a client that has already hung up from ending
                    // the test process with SIGPIPE.
                    if (!state->reply.empty())
                        (void)::send(client, state->reply.data(), state->reply.size(),
                                     MSG_NOSIGNAL);
                    // The connection is kept open, so the client is left waiting instead of seeing
                    // the stream end.
                    state->clients.push_back(client);
                }
            }
        }
    });
}

SilentServer::~SilentServer()
{
    // The order matters: the thread must have ended before its descriptors are closed, or it could
    // poll a closed listener or add a client during the loop.
    m_state->stop = true;
    m_state->thread.join();
    for (int client : m_state->clients)
        ::close(client);
    ::close(m_state->listener);
}

} // namespace quorl::git_testing
