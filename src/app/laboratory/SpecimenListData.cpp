#include "app/laboratory/SpecimenListData.h"

#include <string>

#include "app/account/UserInfo.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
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
    for (std::int32_t pageNo = 1;; ++pageNo) {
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
        specimens.insert(specimens.end(), page.specimenList.begin(), page.specimenList.end());
        if (!page.hasNext || page.specimenList.empty()) {
            co_return specimens;
        }
    }
}

}  // namespace ktplox
