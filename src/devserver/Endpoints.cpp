/*
 * Registers the endpoint groups on a server, one call per group; the specimen group takes what the
 * account group returns, so accounts are set up first.
 */
#include "devserver/Endpoints.h"

#include "devserver/AccountEndpoints.h"
#include "devserver/AnalyticsEndpoints.h"
#include "devserver/CampaignEndpoints.h"
#include "devserver/SpecimenEndpoints.h"
#include "devserver/StartupEndpoints.h"

namespace devserver {

void AddStandardEndpoints(Server& server) {
    AddStartupEndpoints(server);
    AddAnalyticsEndpoints(server);
    AddCampaignEndpoints(server);
    AddSpecimenEndpoints(server, AddAccountEndpoints(server));
}

}  // namespace devserver
