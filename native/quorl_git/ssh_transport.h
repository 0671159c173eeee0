#pragma once

// The "ssh://" and "user@host:path" transport: libgit2's smart protocol over the standard input and
// output of the configured ssh program, started with an argument list (never a shell on this side)
// that names the editor's key, its known-hosts file and batch mode. What ssh reports on exit and on
// its standard error (read in the C locale) becomes host_key_rejected, auth_failed,
// remote_not_found or network.

#include <optional>
#include <string>
#include <vector>

namespace quorl::git_engine {

void registerSshTransport();

struct SshAddress {
    std::string user; // empty when the address names none
    std::string host;
    std::string port; // empty for ssh's default
    std::string path;
};

// Reads "ssh://[user@]host[:port]/path" and "[user@]host:path"; nothing for anything else, and
// for a host or user that begins with "-" (which ssh would take for an option).
std::optional<SshAddress> parseSshAddress(const std::string& url);

// The argument list ssh is started with, the program first.
std::vector<std::string> sshArguments(const std::string& program,
                                      const std::optional<std::string>& keyPath,
                                      const std::optional<std::string>& knownHostsPath,
                                      const SshAddress& address, const std::string& remoteCommand);

// The wire code for ssh's exit status and standard error.
std::string sshFailureCode(int exitStatus, const std::string& stderrText);

} // namespace quorl::git_engine
