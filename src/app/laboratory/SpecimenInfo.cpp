#include "app/laboratory/SpecimenInfo.h"

#include <algorithm>

#include "app/foundation/CacheManager.h"
#include "app/laboratory/SpecimenManager.h"

namespace ktplox {
namespace {

bool IsIdCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The id becomes part of photo file names, which are split on "-".
std::string CheckedId(std::string id) {
    if (id.size() > SpecimenInfo::MAX_ID_LENGTH || !std::all_of(id.begin(), id.end(), IsIdCharacter)) {
        throw JSONConversionException("invalid sid");
    }
    return id;
}

// The image caches refuse any other address.
std::string CheckedURL(std::string url, const char* name) {
    if (!CacheManager::IsValidURL(url)) {
        throw JSONConversionException(std::string("invalid ") + name);
    }
    return url;
}

std::vector<SpecimenMaterialInfo> MaterialsOf(const JSON& data) {
    const JSON* materials = JSONExtensions::OptArray(data, "material");
    if (materials == nullptr) {
        return {};
    }
    return JSONExtensions::ToListCatch(*materials, [](const JSON& material) { return SpecimenMaterialInfo(material); });
}

}  // namespace

SpecimenMaterialInfo::SpecimenMaterialInfo(const JSON& data)
    : magnification(JSONExtensions::GetString(data, "magnification")),
      package(JSONExtensions::GetString(data, "materialPackage")) {}

SpecimenInfo::SpecimenInfo(const JSON& data)
    : ID(CheckedId(JSONExtensions::GetNonEmptyString(data, "sid"))),
      name(JSONExtensions::GetNonEmptyString(data, "sname")),
      description(JSONExtensions::GetString(data, "description")),
      smallIconURL(CheckedURL(JSONExtensions::GetNonEmptyString(data, "smallImgUrl"), "smallImgUrl")),
      sliceImageURL(CheckedURL(JSONExtensions::GetNonEmptyString(data, "bigImgUrl"), "bigImgUrl")),
      materials(MaterialsOf(data)) {}

std::string SpecimenInfo::ToString() const { return ID + "-" + name; }

engine::Task<std::shared_ptr<engine::Sprite>> SpecimenInfo::GetSmallIconAsync() const {
    return SpecimenManager::Manager().LoadImageAsync(smallIconURL);
}

engine::Task<std::shared_ptr<engine::Sprite>> SpecimenInfo::GetSliceImageAsync() const {
    return SpecimenManager::Manager().LoadSliceImageAsync(sliceImageURL);
}

}  // namespace ktplox
