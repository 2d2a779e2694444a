#pragma once

#include <memory>

namespace devserver {
class Server;
}

namespace ktplox {

// The API stand-in inside the app's own process, for runs without a
// configured API: when "api_host" is empty it serves on 127.0.0.1 (a free
// port) and the API, test API and analytics hosts point at it; a configured
// host is used as it is. Stops with this object.
class EmbeddedApi {
public:
    EmbeddedApi();
    ~EmbeddedApi();
    EmbeddedApi(const EmbeddedApi&) = delete;
    EmbeddedApi& operator=(const EmbeddedApi&) = delete;

    bool IsServing() const { return _server != nullptr; }

private:
    std::unique_ptr<devserver::Server> _server;
};

}  // namespace ktplox
