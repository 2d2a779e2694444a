// ktplox-devserver: the API stand-in on its own, for local runs of the app.
//   ktplox-devserver [--port N]
// Serves plain HTTP on 127.0.0.1 until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "devserver/Server.h"

namespace {

int PortFromArguments(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--port") == 0) {
        return std::stoi(argv[2]);
    }
    if (argc != 1) {
        throw std::invalid_argument("usage: ktplox-devserver [--port N]");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Blocked before the server starts its threads, so only sigwait below sees them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        devserver::ServerOptions options;
        options.port = PortFromArguments(argc, argv);
        devserver::Server server(std::move(options));
        server.Start();
        std::printf("ktplox-devserver listening on %s\n", server.BaseUrl().c_str());
        std::printf("development SMS code: %s\n", devserver::DevelopmentSmsCode(server.Options().accounts).c_str());
        std::fflush(stdout);

        int received = 0;
        sigwait(&stopSignals, &received);
        server.Stop();
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ktplox-devserver: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
