#include "devserver/Endpoints.h"

#include "devserver/AnalyticsEndpoints.h"
#include "devserver/StartupEndpoints.h"

namespace devserver {

void AddStandardEndpoints(Server& server) {
    AddStartupEndpoints(server);
    AddAnalyticsEndpoints(server);
}

}  // namespace devserver
