/*
 * Fetches the campaign shown before login together with its materials, and tells callers whether
 * there is something to show. LoadAsync starts Load, which awaits SceneData::RequestAsync: it
 * posts the request, builds the record, downloads materials and yields the record or null. Load
 * publishes that pointer before the status turns finished, so RequestDataComplete implies the
 * pointer is settled. Failure ends in the finished status too, and LoadAsync does not repeat it.
 * Only materials that downloaded enter _materialList; the getters index that list and hand back
 * the server position beside the result.
 */
#include "app/startup/GuideSceneDataManager.h"

#include <exception>
#include <utility>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BussinessReport.h"
#include "app/foundation/CacheManager.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/PostJSONDataRequest.h"
#include "app/foundation/URLBuilder.h"
#include "engine/net/UrlParts.h"

namespace ktplox {
namespace {

constexpr std::int32_t MATERIAL_FAILED = 2;

// A list member: absent gives none; present, it must be an array (null is not).
std::vector<std::string> AddressList(const JSON& data, std::string_view name) {
    if (!data.contains(std::string(name))) {
        return {};
    }
    return JSONExtensions::ToStringList(JSONExtensions::GetArray(data, name));
}

// The search resumes behind the inserted value, so a value containing its own placeholder is not
// expanded again and the loop ends: a match at 3 replaced by 5 characters continues from 8. The
// placeholder must not be empty.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

// Material addresses go to the log without their query, which may carry signatures.
std::string Loggable(const std::string& address) { return engine::net::WithoutQuery(address); }

// The position is the place in the server's list, not an index into _materialList, which skips
// failed items.
void ReportFailedMaterial(std::size_t position) {
    BussinessReport::Reporter().SceneMateialAction(MATERIAL_FAILED, "", static_cast<std::int32_t>(position));
}

}  // namespace

GuideSceneDataManager::SceneData::SceneData(const JSON& data)
    : id(JSONExtensions::OptString(data, "id", "")),
      sid(JSONExtensions::OptString(data, "sid", "")),
      monitorURL(JSONExtensions::GetString(data, "monitorUrl").value_or("")),
      type(JSONExtensions::OptString(data, "type").value_or("")),
      _imageList(AddressList(data, "imgList")),
      _videoList(AddressList(data, "videoList")) {}

GuideSceneDataManager& GuideSceneDataManager::Manager() {
    static GuideSceneDataManager manager;
    return manager;
}

// A request still running would write its id, record and finished status over these cleared
// fields, hence the precondition.
void GuideSceneDataManager::ResetForTests() {
    GuideSceneDataManager& manager = Manager();
    manager._guideSceneData = nullptr;
    manager._sceneDataId.clear();
    manager._requestStatus = STATUS_NOT_REQUESTED;
    manager._startLoadTime = 0;
}

bool GuideSceneDataManager::NeedShow() { return UserManager::Manager().CurrentUser() == nullptr; }

// The status is not consulted because the record stays null until Load has ended. Login is checked
// on each call, so logging in after the download turns this false although the record is kept.
bool GuideSceneDataManager::Showable() const {
    return NeedShow() && _guideSceneData && _guideSceneData->type != TYPE_EMPTY && _guideSceneData->MaterialCount() > 0;
}

void GuideSceneDataManager::LoadAsync() {
    if (_requestStatus != STATUS_NOT_REQUESTED) {
        return;
    }
    _startLoadTime = AppInstance::CurrentTimestamp();
    // Set before Load is called: if Load ran to its end without suspending, a later assignment
    // would overwrite the finished status.
    _requestStatus = STATUS_REQUESTING;
    Load();
}

engine::Task<void> GuideSceneDataManager::Load() {
    auto requesting = SceneData::RequestAsync(*this);
    _guideSceneData = co_await std::move(requesting);
    _requestStatus = STATUS_FINISHED;
}

engine::Task<std::shared_ptr<GuideSceneDataManager::SceneData>> GuideSceneDataManager::SceneData::RequestAsync() {
    return RequestAsync(Manager());
}

engine::Task<std::shared_ptr<GuideSceneDataManager::SceneData>> GuideSceneDataManager::SceneData::RequestAsync(
    GuideSceneDataManager& manager) {
    std::shared_ptr<SceneData> result;
    // Holds only an exception from the request, the parsing or the downloads. A download that
    // merely returns false leaves it null, so the result report below carries no error in that
    // case.
    std::exception_ptr failure;
    try {
        PostJSONDataRequest<SceneData> request(REQUEST_PATH);
        request.Add("cid", AppInstance::ChannelId())
            .Add("client", AppInstance::Client)
            .Add("devId", AppInstance::Uid())
            .Add("ver", AppInstance::AppVersion());
        auto requesting = HTTPRequestManager::Manager().RequestDataAsync(request);
        // The record must be owned by a shared_ptr before the downloads start, because
        // DownloadLastVidoesAsync calls shared_from_this.
        auto data = std::make_shared<SceneData>(co_await std::move(requesting));
        // Stored ahead of the downloads, so the id survives when they fail and the record is
        // dropped.
        manager._sceneDataId = data->id.value_or("");
        // Videos take precedence: an answer with three images and one video downloads the video
        // alone.
        auto downloading = data->IsVideo() ? data->DownloadVideoAsync() : data->DownloadImageAsync();
        if (co_await std::move(downloading)) {
            result = std::move(data);
        } else {
            AppLogger::Default().Error("Download vimbo image failed");
        }
    } catch (const std::exception& error) {
        failure = std::current_exception();
        AppLogger::Default().Error(FormatText("request vimbo fail: {0}", error.what()));
    }
    BussinessReport::Reporter().ReportRequestResult(BussinessReport::CAMPAIGN_REQUEST_RESULT, failure);
    co_return result;
}

// Downloads run one after another, so materials keep the list order. With three images of which
// the second fails, position 1 is reported, the third is not requested and the result is false;
// RequestAsync then discards the record with the one picture already added.
engine::Task<bool> GuideSceneDataManager::SceneData::DownloadImageAsync() {
    if (_imageList.empty()) {
        co_return false;
    }
    AppLogger::Default().Verbose(FormatText("start download guide scene images: {0}", _imageList.size()));
    for (std::size_t position = 0; position < _imageList.size(); ++position) {
        const std::string address = _imageList[position];
        AppLogger::Default().Verbose("start download guide scene image: " + Loggable(address));
        std::shared_ptr<engine::Texture2D> picture;
        if (CacheManager::IsValidURL(address)) {
            auto caching = CacheManager::Manager().CacheImage(address);
            picture = co_await std::move(caching);
        }
        // An address rejected by IsValidURL leaves the picture null as well, so it is reported
        // like a failed download.
        if (!picture) {
            ReportFailedMaterial(position);
            co_return false;
        }
        _materialList.push_back({static_cast<std::int32_t>(position), "", std::move(picture)});
    }
    co_return true;
}

// With four videos where position 0 fails and 1 succeeds, this returns true after the second, and
// positions 2 and 3 continue in the background. The first material then has index 1. An empty list
// skips the loop and gives false.
engine::Task<bool> GuideSceneDataManager::SceneData::DownloadVideoAsync() {
    AppLogger::Default().Verbose(FormatText("start download guide scene videos: {0}", _videoList.size()));
    for (std::size_t position = 0; position < _videoList.size(); ++position) {
        auto fetching = DownloadVideoAt(position);
        if (co_await std::move(fetching)) {
            DownloadLastVidoesAsync(position + 1);
            co_return true;
        }
    }
    co_return false;
}

// The local shared_ptr lives in the coroutine frame and keeps the record alive across each await.
// A failed video is reported by DownloadVideoAt and does not stop the rest. When firstPosition
// equals the list size there is nothing to do.
engine::Task<void> GuideSceneDataManager::SceneData::DownloadLastVidoesAsync(std::size_t firstPosition) {
    // The campaign page may drop the record while these run.
    const std::shared_ptr<SceneData> self = shared_from_this();
    for (std::size_t position = firstPosition; position < self->_videoList.size(); ++position) {
        auto fetching = self->DownloadVideoAt(position);
        co_await std::move(fetching);
    }
}

// Shared by the awaited and the background downloads. The material is appended only after its file
// is cached, so MaterialCount can grow after RequestAsync has returned.
engine::Task<bool> GuideSceneDataManager::SceneData::DownloadVideoAt(std::size_t position) {
    const std::string address = _videoList[position];
    std::optional<std::string> path;
    if (CacheManager::IsValidURL(address)) {
        auto caching = CacheManager::Manager().CacheFile(address);
        path = co_await std::move(caching);
    }
    if (!path || path->empty()) {
        AppLogger::Default().Error("download video fail: " + Loggable(address));
        ReportFailedMaterial(position);
        co_return false;
    }
    _materialList.push_back({static_cast<std::int32_t>(position), *path, nullptr});
    co_return true;
}

// The index counts downloaded materials: if video 0 failed and 1 and 2 arrived, index 0 gives
// materialIndex 1. The pointer is valid only until the next push_back, which may move the vector's
// storage, so callers copy what they need at once.
const GuideSceneDataManager::Material* GuideSceneDataManager::SceneData::MaterialAt(
    std::int32_t index, std::int32_t& materialIndex) const {
    if (index < 0 || index >= MaterialCount()) {
        materialIndex = -1;
        return nullptr;
    }
    const Material& material = _materialList[static_cast<std::size_t>(index)];
    materialIndex = material.index;
    return &material;
}

// For a video material the result is null while materialIndex is still its server position; only
// -1 marks an index out of range.
std::shared_ptr<engine::Texture2D> GuideSceneDataManager::SceneData::GetImageAtIndex(
    std::int32_t index, std::int32_t& materialIndex) const {
    const Material* material = MaterialAt(index, materialIndex);
    return material ? material->imageTexture : nullptr;
}

// A picture material yields an empty path rather than nullopt, which is kept for an index out of
// range.
std::optional<std::string> GuideSceneDataManager::SceneData::GetVideoPathAtIndex(std::int32_t index,
                                                                                 std::int32_t& materialIndex) const {
    const Material* material = MaterialAt(index, materialIndex);
    return material ? std::optional<std::string>(material->videoFile) : std::nullopt;
}

// Works on a copy, so monitorURL stays a reusable template. Encoding keeps values inside their
// parameter: event "a&b" turns "e=__event__" into "e=a%26b". The timestamp is plain digits and
// needs none.
std::string GuideSceneDataManager::SceneData::MonitorAddress(std::string_view eventName,
                                                             std::string_view requestId) const {
    std::string address = monitorURL;
    ReplaceAll(address, "__event__", URLBuilder::FormEncode(eventName));
    ReplaceAll(address, "__id__", URLBuilder::FormEncode(id.value_or("")));
    ReplaceAll(address, "__ver__", URLBuilder::FormEncode(AppInstance::AppVersion()));
    ReplaceAll(address, "__cid__", URLBuilder::FormEncode(AppInstance::ChannelId()));
    ReplaceAll(address, "__cts__", std::to_string(AppInstance::CurrentTimestampInMillseconds()));
    ReplaceAll(address, "__reqid__", URLBuilder::FormEncode(requestId));
    return address;
}

}  // namespace ktplox
