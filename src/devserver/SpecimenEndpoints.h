#pragma once

#include <memory>

namespace devserver {

class AccountStore;
class Server;

// POST "/talmorith/userSpecimenList": the user's specimens page by page
// ("pageNo" from 1, "pageSize"), for a valid access token of that user; GET
// "/specimens/<id>/icon.png" (160 x 160) and "/specimens/<id>/slice.png"
// (1024 x 1024) for each of them, 404 for any other id.
void AddSpecimenEndpoints(Server& server, std::shared_ptr<const AccountStore> accounts);

}  // namespace devserver
