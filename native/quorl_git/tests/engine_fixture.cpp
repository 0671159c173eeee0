/*
 * Drives the engine program and the git command line for tests. An EngineProcess starts the engine
 * with pipes on its standard input and output, sends requests as one JSON object a line and sorts
 * what comes back: while one reply is awaited, events are set aside in m_events and replies to
 * other requests in m_held. The free functions build repositories and files for it to work on.
 * useTestHome belongs before the first started process, because its settings travel in the
 * environment.
 */
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace quorl::git_engine::testing {

namespace {

// The pointers lead into texts, which must outlive the spawn call and stay unchanged until then.
std::vector<char*> cStrings(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int g_commitClock = 0;

} // namespace

std::string git(const std::string& dir, const std::vector<std::string>& args, bool allowFailure)
{
    std::vector<std::string> argv{"git"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Distinct, increasing commit times keep history order the same for git and the engine.
    ++g_commitClock;
    // Each call of git moves the clock on by a minute, commit or not: the first call in a process
    // gets 1700000060, the second 1700000120.
    const std::string date = "@" + std::to_string(1700000000 + g_commitClock * 60) + " +0000";
    ProcessResult result =
        runProgram(argv, dir, {"GIT_AUTHOR_DATE=" + date, "GIT_COMMITTER_DATE=" + date});
    if (!allowFailure) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        // A failed expectation does not stop the test, so the output is returned either way.
        EXPECT_EQ(result.exitCode, 0) << "git " << joined << "\n" << result.err;
    }
    return result.out;
}

EngineProcess::EngineProcess()
{
    int in[2], out[2];
    // Close-on-exec keeps m_in out of other programs the test starts; a copy held there would keep
    // the engine from seeing its input end.
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> args{QUORL_GIT_PROGRAM};
    auto argp = cStrings(args);
    EXPECT_EQ(::posix_spawn(&m_pid, argp[0], &actions, nullptr, argp.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
    // The engine speaks first. Its greeting is taken here, before any request, or it would later
    // be mistaken for a reply.
    auto hello = readLine(std::chrono::seconds(10));
    EXPECT_TRUE(hello.has_value()) << "the engine said nothing";
    if (hello)
        m_hello = *hello;
}

// Closing the input asks the engine to finish; one that still runs after three seconds is killed
// and reaped.
EngineProcess::~EngineProcess()
{
    closeInput();
    if (m_pid > 0 && !waitExit(std::chrono::seconds(3))) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        ::close(m_out);
}

void EngineProcess::closeInput()
{
    if (m_in >= 0)
        ::close(m_in);
    m_in = -1;
}

// An exit code comes back for a normal exit, -1 for death by a signal and nullopt when the limit
// passes first.
std::optional<int> EngineProcess::waitExit(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        ::usleep(5000);
    }
    return std::nullopt;
}

// Sends the text as it is and adds no newline, which leaves line ends to the caller.
void EngineProcess::writeRaw(const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(m_in, text.data() + written, text.size() - written);
        ASSERT_GT(n, 0);
        written += std::size_t(n);
    }
}

// Does not wait for an answer, so several requests can be under way at once; the returned id is
// what replyFor looks for.
std::int64_t EngineProcess::send(const std::string& op, const std::optional<std::string>& repo,
                                 Json args)
{
    const std::int64_t id = m_nextId++;
    Json line = Json{{"id", id}, {"op", op}};
    if (repo)
        line["repo"] = *repo;
    line["args"] = std::move(args);
    writeRaw(line.dump() + "\n");
    return id;
}

// One read can bring several lines or part of one, so the rest stays in m_buffer for the next
// call. The buffer is searched before the time is checked: a complete line already there is
// returned even with a limit of 0.
std::optional<Json> EngineProcess::readLine(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::size_t newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            Json parsed = Json::parse(line, nullptr, false);
            EXPECT_FALSE(parsed.is_discarded()) << "unreadable engine line: " << line;
            return parsed;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd entry{m_out, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the remaining time decides.
        if (::poll(&entry, 1, int(left.count())) <= 0)
            continue;
        char buffer[65536];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;
        m_buffer.append(buffer, std::size_t(n));
    }
}

// Replies held back by replyFor come first, oldest first. The limit applies to each line read, so
// an event starts it anew.
std::optional<Json> EngineProcess::nextReply(std::chrono::milliseconds limit)
{
    if (!m_held.empty()) {
        Json first = m_held.front();
        m_held.erase(m_held.begin());
        return first;
    }
    for (;;) {
        auto line = readLine(limit);
        if (!line)
            return std::nullopt;
        if (line->contains("event")) {
            m_events.push_back(*line);
            continue;
        }
        return line;
    }
}

Json EngineProcess::replyFor(std::int64_t id, std::chrono::milliseconds limit)
{
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        if ((*it)["id"] == id) {
            Json found = *it;
            m_held.erase(it);
            return found;
        }
    }
    for (;;) {
        auto line = readLine(limit);
        if (!line) {
            // The empty object lets the caller go on reading fields with defaults after the
            // failure is recorded.
            ADD_FAILURE() << "no reply for request " << id;
            return Json::object();
        }
        if (line->contains("event")) {
            m_events.push_back(*line);
            continue;
        }
        if ((*line)["id"] == id)
            return *line;
        m_held.push_back(*line);
    }
}

Json EngineProcess::call(const std::string& op, const std::optional<std::string>& repo, Json args)
{
    return replyFor(send(op, repo, std::move(args)));
}

Json EngineProcess::ok(const std::string& op, const std::optional<std::string>& repo, Json args)
{
    Json reply = call(op, repo, std::move(args));
    // A reply without "ok" counts as failed here and as succeeded in failCode, so either check
    // reports it.
    EXPECT_EQ(reply.value("ok", false), true) << op << ": " << reply.dump();
    return reply.value("result", Json::object());
}

std::string EngineProcess::failCode(const std::string& op, const std::optional<std::string>& repo,
                                    Json args)
{
    Json reply = call(op, repo, std::move(args));
    EXPECT_EQ(reply.value("ok", true), false) << op << " succeeded: " << reply.dump();
    if (!reply.contains("error") || !reply["error"].is_object())
        return "";
    return reply["error"].value("code", "");
}

// Empty until useTestHome has run.
const std::string& testHome()
{
    static std::string home;
    return home;
}

void useTestHome()
{
    // The folder object is never deleted, so the home lasts for the whole test process; later
    // calls return at once.
    static QTemporaryDir* dir = nullptr;
    if (dir)
        return;
    dir = new QTemporaryDir;
    const std::string home = dir->path().toStdString();
    const_cast<std::string&>(testHome()) = home;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    ::setenv("LC_ALL", "C", 1);
    writeFile(
        home, ".gitconfig",
        "[user]\n\tname = Test Person\n\temail = test@example.com\n[init]\n\tdefaultBranch = main\n"
        "[advice]\n\tdetachedHead = false\n");
}

// Creates missing parent folders and replaces an existing file. Binary mode keeps the bytes as
// given, and the temporary stream is closed when the statement ends.
void writeFile(const std::string& dir, const std::string& path, const std::string& text)
{
    const std::filesystem::path full = std::filesystem::path(dir) / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty text.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Leaves one commit on main with a three-line a.txt. The commit needs an identity, which the
// .gitconfig of useTestHome supplies.
std::string makeRepo(QTemporaryDir& tmp, const std::string& name)
{
    const std::string dir = tmp.path().toStdString() + "/" + name;
    std::filesystem::create_directories(dir);
    git(dir, {"init", "-q", "-b", "main"});
    writeFile(dir, "a.txt", "one\ntwo\nthree\n");
    git(dir, {"add", "a.txt"});
    git(dir, {"commit", "-q", "-m", "first"});
    return dir;
}

} // namespace quorl::git_engine::testing
