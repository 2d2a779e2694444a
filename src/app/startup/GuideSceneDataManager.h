#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/BaseData.h"
#include "app/foundation/JSONExtensions.h"
#include "engine/core/Task.h"
#include "engine/media/Texture2D.h"

namespace ktplox {

// The campaign shown before anybody logs in: asked of the server once per
// process ("/vimbo"), its pictures or videos fetched into the download
// cache before the start-up scene is told there is something to show.
// Main thread only.
class GuideSceneDataManager {
public:
    static constexpr const char* REQUEST_PATH = "/vimbo";
    static constexpr const char* TYPE_EMPTY = "empty";

    // One downloaded picture or video; index is its place in the server's list.
    struct Material {
        std::int32_t index = 0;
        std::string videoFile;  // "" for a picture
        std::shared_ptr<engine::Texture2D> imageTexture;
    };

    // The campaign of an answer's data object. Materials join the list in
    // the order their downloads finished: the server's order, failed items
    // left out. Videos after the first keep arriving once the request is
    // over; those downloads hold the record, so it lives while they run.
    class SceneData : public BaseData, public std::enable_shared_from_this<SceneData> {
    public:
        // Fails as JSONExtensions does: "monitorUrl" is required, and "imgList"
        // and "videoList", when present, must be arrays.
        explicit SceneData(const JSON& data);

        std::optional<std::string> id;
        std::optional<std::string> sid;
        std::string monitorURL;
        std::string type;

        bool IsVideo() const { return !_videoList.empty(); }
        std::int32_t MaterialCount() const { return static_cast<std::int32_t>(_materialList.size()); }

        // The campaign of the server, its materials fetched (the first video
        // at least); null on any failure, which is logged and reported.
        // Never fails.
        static engine::Task<std::shared_ptr<SceneData>> RequestAsync();

        // For index 0 to MaterialCount() - 1 the picture (the video path) of
        // that material and its server position; otherwise null (none) and -1.
        std::shared_ptr<engine::Texture2D> GetImageAtIndex(std::int32_t index, std::int32_t& materialIndex) const;
        std::optional<std::string> GetVideoPathAtIndex(std::int32_t index, std::int32_t& materialIndex) const;

        // The monitor address for an event: the template's placeholders
        // "__event__", "__id__", "__ver__", "__cid__", "__cts__" and
        // "__reqid__" replaced, in that order, by form-encoded values, so no
        // value can add pairs to the query.
        std::string MonitorAddress(std::string_view eventName, std::string_view requestId) const;

        // All pictures in list order; false at the first that fails (later
        // ones are not fetched) and for an empty list.
        engine::Task<bool> DownloadImageAsync();
        // Videos by position until one is cached, then the rest behind it
        // without waiting; false when none could be fetched.
        engine::Task<bool> DownloadVideoAsync();

    private:
        friend class GuideSceneDataManager;
        static engine::Task<std::shared_ptr<SceneData>> RequestAsync(GuideSceneDataManager& manager);
        engine::Task<bool> DownloadVideoAt(std::size_t position);
        engine::Task<void> DownloadLastVidoesAsync(std::size_t firstPosition);
        const Material* MaterialAt(std::int32_t index, std::int32_t& materialIndex) const;

        std::vector<std::string> _imageList;
        std::vector<std::string> _videoList;
        std::vector<Material> _materialList;
    };

    // The process's manager, made on first use and never torn down.
    static GuideSceneDataManager& Manager();
    // Tests only: the process's manager as before its first request, which
    // must have ended.
    static void ResetForTests();

    // A manager of its own, for tests; the app uses Manager().
    GuideSceneDataManager() = default;
    GuideSceneDataManager(const GuideSceneDataManager&) = delete;
    GuideSceneDataManager& operator=(const GuideSceneDataManager&) = delete;

    // Nobody is logged in.
    static bool NeedShow();
    // NeedShow, and a campaign with at least one material whose type is not "empty".
    bool Showable() const;
    bool RequestDataComplete() const { return _requestStatus == STATUS_FINISHED; }
    // Unix seconds when the request started; 0 before.
    std::int64_t StartLoadTime() const { return _startLoadTime; }
    // The campaign id of the answer, kept when its materials fail.
    const std::string& SceneDataId() const { return _sceneDataId; }
    const std::shared_ptr<SceneData>& GuideSceneData() const { return _guideSceneData; }

    // Starts the request and returns at once; only the first call has an effect.
    void LoadAsync();

private:
    static constexpr int STATUS_NOT_REQUESTED = 0;
    static constexpr int STATUS_REQUESTING = 1;
    static constexpr int STATUS_FINISHED = 2;

    engine::Task<void> Load();

    std::shared_ptr<SceneData> _guideSceneData;
    std::string _sceneDataId;
    int _requestStatus = STATUS_NOT_REQUESTED;
    std::int64_t _startLoadTime = 0;
};

}  // namespace ktplox
