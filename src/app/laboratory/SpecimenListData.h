#pragma once

#include <memory>
#include <vector>

#include "app/foundation/BaseData.h"
#include "app/foundation/JSONExtensions.h"
#include "app/laboratory/SpecimenInfo.h"
#include "engine/core/Task.h"

namespace ktplox {

class UserInfo;

// One page of the user's specimen list.
class SpecimenListData : public BaseData {
public:
    static constexpr std::int32_t PAGE_SIZE = 100;
    // A server that always has a next page cannot keep the app paging.
    static constexpr std::int32_t MAX_PAGES = 100;

    // "hasNext" (1 for another page; absent counts as 0, null or a
    // non-integer fails the page) and the required array "list", whose
    // invalid elements are left out.
    explicit SpecimenListData(const JSON& data);

    // Every page of the user's list in server order; empty without a user.
    // Pages are asked for while one says it has a next and was not empty, up
    // to MAX_PAGES (an Error line says so; the pages so far are kept). A
    // specimen whose id came earlier is left out.
    static engine::Task<std::vector<std::shared_ptr<const SpecimenInfo>>> RequestAsync(std::shared_ptr<UserInfo> user);

    bool hasNext = false;
    std::vector<std::shared_ptr<const SpecimenInfo>> specimenList;
};

}  // namespace ktplox
