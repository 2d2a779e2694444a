#pragma once

#include <string>

namespace engine {

// Queues a message from any thread. On the main thread it is delivered to the
// first active node named nodeName in the loaded scenes, to every component
// on it that registered a handler for method (Component::RegisterMessageHandler).
// A message nobody receives is logged (without its text) and dropped.
void SendMessage(std::string nodeName, std::string method, std::string text);

}  // namespace engine
