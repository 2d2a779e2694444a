#pragma once

namespace devserver {

class Server;

// Registers every endpoint group; a new group adds its line in Endpoints.cpp.
void AddStandardEndpoints(Server& server);

}  // namespace devserver
