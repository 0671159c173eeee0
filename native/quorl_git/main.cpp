// quorl-git: the editor's git engine. JSON lines on standard input and output; see SEMANTICS.md.

#include "quorl_git/engine_server.h"
#include "quorl_git/network_setup.h"

#include <git2.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    using namespace quorl::git_engine;
    std::signal(SIGPIPE, SIG_IGN);
    git_libgit2_init();
    setUpNetwork();
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << helloLine().dump() << "\n";
        return 0;
    }
    if (argc > 1) {
        std::cerr << "usage: quorl-git [--version]\n";
        return 2;
    }
    // The server is never destroyed: pool threads may still be inside libgit2 when a shutdown
    // cancels them, and the process must end within the second the editor allows.
    auto* server =
        new EngineServer(std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
    server->writeLine(helloLine());
    const int code = server->run(stdin);
    server->waitIdle(std::chrono::milliseconds(800));
    std::fflush(stdout);
    std::_Exit(code);
}
