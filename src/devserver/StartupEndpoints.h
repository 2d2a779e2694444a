#pragma once

#include <string>

namespace devserver {

class Server;

// What "/talmorith/init" hands out.
struct StartupData {
    std::string privacyVersion = "1.0.0";
    // Empty: the privacy page this server serves itself.
    std::string privacyUrl;
    int oaidFlag = 0;
};

// Envelope code for a request whose body lacks what the endpoint needs.
inline constexpr int INVALID_PARAMETERS_CODE = 4000;

// POST "/talmorith/init" (start-up data: privacy terms, the caller's address),
// POST "/talmorith/regId" (a push registration id, recorded only) and GET
// "/privacy.html".
void AddStartupEndpoints(Server& server);

}  // namespace devserver
