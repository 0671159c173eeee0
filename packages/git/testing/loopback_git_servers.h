#pragma once

// Git servers on the loopback interface for tests: bare repositories served over file://, over HTTP
// by git's http-backend under lighttpd with basic authentication, and over SSH by an sshd with a
// throwaway host key that admits one throwaway client key; plus a server that accepts connections
// and never answers. Each server is started once per test suite and stopped by its destructor.
// Owned and used by one test thread.

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl::git_testing {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program by argument list in `dir` (empty: the current folder), stdin from /dev/null.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& dir = {},
                         const std::vector<std::string>& extraEnv = {});

// A free TCP port on 127.0.0.1 (bound and released; the caller binds it next).
int freeLoopbackPort();

// Bare repositories under one folder; each test makes its own.
class BareRepositories {
public:
    BareRepositories();
    const std::string& root() const { return m_root; }
    // A bare repository `name`.git with one commit of "README.md" on "main" (made by git).
    std::string create(const std::string& name);
    std::string fileUrl(const std::string& name) const
    {
        return "file://" + m_root + "/" + name + ".git";
    }
    std::string path(const std::string& name) const { return m_root + "/" + name + ".git"; }

private:
    QTemporaryDir m_dir;
    std::string m_root;
};

// lighttpd serving `repositories` at http://127.0.0.1:<port>/git/<name>.git, every request behind
// basic authentication as `user` with password `token`.
class HttpGitServer {
public:
    HttpGitServer(const BareRepositories& repositories, std::string user, std::string token);
    ~HttpGitServer();
    bool running() const { return m_pid > 0; }
    std::string url(const std::string& name) const;
    std::string startError() const { return m_error; }

private:
    QTemporaryDir m_dir;
    int m_pid = -1;
    int m_port = 0;
    std::string m_error;
};

// sshd on 127.0.0.1:<port> with a fresh host key, admitting the current user with the client key
// made here (or another key written with authorize()).
class SshGitServer {
public:
    SshGitServer();
    ~SshGitServer();
    bool running() const { return m_pid > 0; }
    int port() const { return m_port; }
    std::string user() const { return m_user; }
    // ssh://user@127.0.0.1:port/<absolute path>
    std::string url(const std::string& absolutePath) const;
    const std::string& clientKeyPath() const { return m_clientKey; }
    // Replaces the host key with a new one and restarts: clients that recorded the old key must
    // refuse.
    bool changeHostKey();
    std::string startError() const { return m_error; }

private:
    bool start();
    void stop();

    QTemporaryDir m_dir;
    int m_pid = -1;
    int m_port = 0;
    std::string m_user;
    std::string m_clientKey;
    std::string m_error;
};

// Writes an executable "fake-ssh" into `dir` that takes ssh's arguments, ignores the options and
// the host, and runs the remote command (the pack program) here; returns its path.
std::string writeFakeSsh(const std::string& dir);

// Accepts TCP connections on 127.0.0.1 until destroyed, and answers each with `reply` (nothing
// when empty: a stalled server).
class SilentServer {
public:
    explicit SilentServer(std::string reply = {});
    ~SilentServer();
    int port() const { return m_port; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    int m_port = 0;
};

// Waits until something accepts connections on 127.0.0.1:port.
bool waitForPort(int port, int milliseconds);

} // namespace quorl::git_testing
