/*
 * Serves a fixed list of nine slides as pages of JSON and their pictures as PNG. A list request
 * passes through body checks, a token check and page arithmetic before its entries are built. The
 * picture URLs in those entries come from the same path helper that the GET routes are registered
 * with, so the two stay in step. The picture handlers share one picture cache, which lives as long
 * as any of them does.
 */
#include "devserver/SpecimenEndpoints.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "devserver/AccountEndpoints.h"
#include "devserver/AccountStore.h"
#include "devserver/Server.h"
#include "devserver/SpecimenPictures.h"
#include "devserver/StartupEndpoints.h"

namespace devserver {
namespace {

using JSON = nlohmann::ordered_json;

struct Specimen {
    const char* id;
    const char* name;
    const char* description;
    // The colour the slide is stained in; each specimen has its own.
    engine::Color32 stain;
};

// Every user sees the same slides of a school biology course.
constexpr std::array<Specimen, 9> SPECIMENS{{
    {"1001", "洋葱表皮细胞", "洋葱鳞片叶内表皮的临时装片，碘液染色", {196, 150, 60, 255}},
    {"1002", "人口腔上皮细胞", "口腔内侧壁上皮细胞的临时装片，亚甲基蓝染色", {70, 110, 200, 255}},
    {"1003", "草履虫", "草履虫的永久装片", {120, 170, 90, 255}},
    {"1004", "蚕豆叶下表皮", "蚕豆叶下表皮的气孔和保卫细胞", {60, 160, 110, 255}},
    {"1005", "人血涂片", "人血液中的红细胞、白细胞和血小板", {200, 70, 90, 255}},
    {"1006", "番茄果肉细胞", "番茄果肉细胞的临时装片", {220, 100, 50, 255}},
    {"1007", "黑藻叶片细胞", "黑藻叶片细胞中的叶绿体", {40, 130, 50, 255}},
    {"1008", "洋葱根尖分生区", "洋葱根尖分生区细胞的有丝分裂，龙胆紫染色", {140, 70, 170, 255}},
    {"1009", "水绵", "水绵细胞中螺旋带状的叶绿体", {90, 180, 170, 255}},
}};

std::string SpecimenPath(const Specimen& specimen) { return std::string("/specimens/") + specimen.id; }

// A body that is valid JSON but not an object fails here too, because find then returns end().
bool IsText(const JSON& body, const char* name) {
    const auto member = body.find(name);
    return member != body.end() && member->is_string();
}

// Accepts only JSON integers from 1 up: "2" as text and 2.0 are both refused. An unsigned value
// too large for int64 turns negative in the conversion and is refused as well.
std::optional<std::int64_t> PositiveInteger(const JSON& body, const char* name) {
    const auto member = body.find(name);
    if (member == body.end() || !member->is_number_integer() || member->get<std::int64_t>() < 1) {
        return std::nullopt;
    }
    return member->get<std::int64_t>();
}

JSON SpecimenJSON(const Server& server, const Specimen& specimen) {
    const std::string base = server.BaseUrl() + SpecimenPath(specimen);
    return {{"sid", specimen.id},
            {"sname", specimen.name},
            {"description", specimen.description},
            {"smallImgUrl", base + "/icon.png"},
            {"bigImgUrl", base + "/slice.png"}};
}

Reply SpecimenList(const Server& server, const AccountStore& accounts, const RecordedRequest& request) {
    const std::optional<JSON> body = request.JsonBody();
    if (!body || !IsText(*body, "userId") || !IsText(*body, "token")) {
        return Reply::Api(INVALID_PARAMETERS_CODE, "参数错误");
    }
    const std::optional<std::int64_t> pageNo = PositiveInteger(*body, "pageNo");
    const std::optional<std::int64_t> pageSize = PositiveInteger(*body, "pageSize");
    if (!pageNo || !pageSize) {
        return Reply::Api(INVALID_PARAMETERS_CODE, "参数错误");
    }
    // The token decides who the user is and the body's userId must agree, so a valid token of
    // another account also gets the relogin answer.
    const std::optional<std::string> userId = accounts.UserOfAccessToken((*body)["token"].get<std::string>());
    if (!userId || *userId != (*body)["userId"].get<std::string>()) {
        return Reply::Api(RELOGIN_CODE, "登录已过期，请重新登录");
    }
    const auto total = static_cast<std::int64_t>(SPECIMENS.size());
    // Any page number and size a client sends: compared before multiplying.
    const std::int64_t first = *pageNo - 1 > total / *pageSize ? total : std::min(total, (*pageNo - 1) * *pageSize);
    // Adding only what is left, not the page size, keeps a huge page size from overflowing. With 9
    // slides and pageSize 4, page 2 covers indexes 4 to 7 and has a next page, page 3 covers only
    // index 8, and page 4 is an empty list that still counts as success.
    const std::int64_t end = first + std::min(*pageSize, total - first);
    JSON list = JSON::array();
    for (std::int64_t index = first; index < end; ++index) {
        list.push_back(SpecimenJSON(server, SPECIMENS[static_cast<std::size_t>(index)]));
    }
    return Reply::Success({{"hasNext", end < total ? 1 : 0}, {"list", list}});
}

}  // namespace

void AddSpecimenEndpoints(Server& server, std::shared_ptr<const AccountStore> accounts) {
    // The handler holds the server by reference, so the server must outlive it; the account store
    // is kept alive by the captured pointer.
    server.Handle("POST", std::string(API_BASE_PATH) + "/userSpecimenList",
                  [&server, accounts](const RecordedRequest& request) {
                      return SpecimenList(server, *accounts, request);
                  });
    auto pictures = std::make_shared<SpecimenPictures>();
    for (const Specimen& specimen : SPECIMENS) {
        // Capturing the specimen by reference is sound because SPECIMENS has static storage; a
        // reference to a local copy would dangle once this function returns.
        server.Handle("GET", SpecimenPath(specimen) + "/icon.png", [pictures, &specimen](const RecordedRequest&) {
            return Reply::Raw(pictures->Icon(specimen.id, specimen.stain), "image/png");
        });
        server.Handle("GET", SpecimenPath(specimen) + "/slice.png", [pictures, &specimen](const RecordedRequest&) {
            return Reply::Raw(pictures->Slice(specimen.id, specimen.stain), "image/png");
        });
    }
}

}  // namespace devserver
