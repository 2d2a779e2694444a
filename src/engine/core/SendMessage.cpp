/*
 * Carries a message to the components of a named node. SendMessage moves the strings into a
 * main-thread job, and Deliver looks the node up only when that job runs, so the target may appear
 * or vanish in between.
 */
#include "engine/core/SendMessage.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Node.h"

namespace engine {
namespace {

// The text is never logged: host messages carry tokens and codes.
void Deliver(const std::string& nodeName, const std::string& method, const std::string& text) {
    Node* node = Node::FindActive(nodeName);
    if (!node) {
        Log::Warning("SendMessage " + method + ": no active node \"" + nodeName + "\"");
        return;
    }
    bool received = false;
    for (Component* component : node->GetComponents<Component>()) {
        if (component->IsDestroyed()) {
            continue;
        }
        try {
            // The call stands left of ||, so later components still get the message after one has
            // taken it.
            received = component->ReceiveMessage(method, text) || received;
        } catch (...) {
            // A handler that threw did receive it, so the missing-receiver warning is not logged
            // as well.
            received = true;
            Log::Exception(std::current_exception(), "message " + method + " to " + component->Describe());
        }
    }
    if (!received) {
        Log::Warning("SendMessage " + method + ": no receiver on \"" + nodeName + "\"");
    }
}

}  // namespace

void SendMessage(std::string nodeName, std::string method, std::string text) {
    MainThread::Post([nodeName = std::move(nodeName), method = std::move(method), text = std::move(text)] {
        Deliver(nodeName, method, text);
    });
}

}  // namespace engine
