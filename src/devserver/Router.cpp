/*
 * Picks the reply for a request from three tables under one mutex: queued one-time replies,
 * standing scripts, then handlers by method and path. Scripts are looked up by path alone, so they
 * hide the handlers for all methods.
 */
#include "devserver/Router.h"

namespace devserver {

void Router::Handle(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(_mutex);
    _handlers[{method, path}] = std::move(handler);
}

void Router::Script(const std::string& path, Reply reply) {
    std::lock_guard lock(_mutex);
    _scripts.insert_or_assign(path, std::move(reply));
}

void Router::ScriptOnce(const std::string& path, Reply reply) {
    std::lock_guard lock(_mutex);
    _onceScripts[path].push_back(std::move(reply));
}

void Router::ClearScripts() {
    std::lock_guard lock(_mutex);
    _scripts.clear();
    _onceScripts.clear();
}

Reply Router::Route(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(_mutex);
        // A drained queue stays in the map, so finding the path is not enough; front() on an empty
        // deque would be undefined.
        if (auto queued = _onceScripts.find(request.path); queued != _onceScripts.end() && !queued->second.empty()) {
            Reply reply = std::move(queued->second.front());
            queued->second.pop_front();
            return reply;
        }
        if (auto script = _scripts.find(request.path); script != _scripts.end()) {
            // Returned as a copy, so the script stays in place for later requests.
            return script->second;
        }
        auto found = _handlers.find({request.method, request.path});
        if (found == _handlers.end()) {
            return Reply::Status(404);
        }
        // Copied so the call happens after the lock is released: a handler may then script this
        // router without deadlock, and replacing it meanwhile does no harm.
        handler = found->second;
    }
    return handler(request);
}

}  // namespace devserver
