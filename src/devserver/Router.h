#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "devserver/RecordedRequest.h"
#include "devserver/Reply.h"

namespace devserver {

// Decides the reply for each request: a scripted reply queued for one
// request wins, then a standing script for the path (any method), then the
// endpoint handler registered for method and path, else 404.
// Thread-safe; handlers run outside the lock.
class Router {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    // A second handler for the same method and path replaces the first.
    void Handle(const std::string& method, const std::string& path, Handler handler);

    void Script(const std::string& path, Reply reply);
    void ScriptOnce(const std::string& path, Reply reply);
    // Drops every script; the endpoint handlers answer again.
    void ClearScripts();

    // Throws whatever the handler throws.
    Reply Route(const RecordedRequest& request);

private:
    std::mutex _mutex;
    std::map<std::pair<std::string, std::string>, Handler> _handlers;
    std::map<std::string, Reply> _scripts;
    std::map<std::string, std::deque<Reply>> _onceScripts;
};

}  // namespace devserver
