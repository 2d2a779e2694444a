#pragma once

namespace devserver {

class Server;

// GET "/action/talmorith" (actions and heartbeat), "/action/bussiness" (the
// start-up and login funnel) and "/action/tovuerror" (error reports). A
// report whose query names are exactly that report's names in their fixed
// order is answered 200 {"code": 2000}; any other query 400. The server's
// record keeps each query as sent, in order.
void AddAnalyticsEndpoints(Server& server);

}  // namespace devserver
