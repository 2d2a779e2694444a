#include "app/laboratory/SpecimenListData.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>

#include "app/account/UserInfo.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/PostJSONDataRequest.h"

namespace ktplox {

SpecimenListData::SpecimenListData(const JSON& data)
    : hasNext(JSONExtensions::OptInt(data, "hasNext", 0) == 1),
      specimenList(JSONExtensions::ToListCatch(JSONExtensions::GetArray(data, "list"), [](const JSON& element) {
          return std::make_shared<const SpecimenInfo>(element);
      })) {}

engine::Task<std::vector<std::shared_ptr<const SpecimenInfo>>> SpecimenListData::RequestAsync(
    std::shared_ptr<UserInfo> user) {
    std::vector<std::shared_ptr<const SpecimenInfo>> specimens;
    if (!user) {
        co_return specimens;
    }
    const std::string token = co_await user->GetAccessTokenAsync();
    std::unordered_set<std::string> ids;
    for (std::int32_t pageNo = 1;; ++pageNo) {
        if (pageNo > MAX_PAGES) {
            AppLogger::Default().Error(FormatText("specimen list stopped after {0} pages", MAX_PAGES));
            co_return specimens;
        }
        AppLogger::Default().VerboseFormat("start request speciment list: {0}", pageNo);
        PostJSONDataRequest<SpecimenListData> request("/userSpecimenList");
        request.Add("cid", AppInstance::ChannelId())
            .Add("userId", user->UserId)
            .Add("client", AppInstance::Client)
            .Add("devId", AppInstance::Uid())
            .Add("token", token)
            .Add("pageNo", pageNo)
            .Add("pageSize", PAGE_SIZE)
            .Add("ver", AppInstance::AppVersion());
        const SpecimenListData page = co_await HTTPRequestManager::Manager().RequestDataAsync(request);
        AppLogger::Default().VerboseFormat("loaded {0} for page: {1}", page.specimenList.size(), pageNo);
        // The first of one id is the one looked up by id.
        std::copy_if(page.specimenList.begin(), page.specimenList.end(), std::back_inserter(specimens),
                     [&ids](const auto& specimen) { return ids.insert(specimen->ID).second; });
        if (!page.hasNext || page.specimenList.empty()) {
            co_return specimens;
        }
    }
}

}  // namespace ktplox
