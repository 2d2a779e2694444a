#pragma once

#include <memory>

namespace devserver {

class AccountStore;
class Server;

// POST "/talmorith/userSpecimenList": the user's specimens page by page
// ("pageNo" from 1, "pageSize"), for a valid access token of that user.
void AddSpecimenEndpoints(Server& server, std::shared_ptr<const AccountStore> accounts);

}  // namespace devserver
