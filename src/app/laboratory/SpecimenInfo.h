#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/JSONExtensions.h"
#include "engine/core/Task.h"
#include "engine/media/Sprite.h"

namespace ktplox {

// Extra material of a specimen at one magnification: "magnification" and
// "materialPackage", both required, either may be null.
struct SpecimenMaterialInfo {
    explicit SpecimenMaterialInfo(const JSON& data);

    std::optional<std::string> magnification;
    std::optional<std::string> package;
};

// One specimen of the user's list. Not changed after construction; shared
// by reference, never copied.
class SpecimenInfo {
public:
    static constexpr std::int32_t DEFAULT_IMAGE_SCALE = 80;
    static constexpr std::size_t MAX_ID_LENGTH = 64;

    // One element of a "/userSpecimenList" page: "sid", "sname",
    // "smallImgUrl" and "bigImgUrl" required and not empty, "description"
    // required (null allowed), "material" optional but an array when present
    // (its invalid elements are left out). The id must be at most
    // MAX_ID_LENGTH ASCII letters, digits and "_", both image addresses
    // absolute http(s) URLs. Throws the JSON helpers' exceptions.
    explicit SpecimenInfo(const JSON& data);

    // "<ID>-<name>".
    std::string ToString() const;

    // The icon through the specimen service's icon cache, the slice image
    // through its slice cache; null when the cache cannot deliver it.
    engine::Task<std::shared_ptr<engine::Sprite>> GetSmallIconAsync() const;
    engine::Task<std::shared_ptr<engine::Sprite>> GetSliceImageAsync() const;

    std::string ID;
    std::string name;
    std::optional<std::string> description;
    std::string smallIconURL;
    std::string sliceImageURL;
    // Story ids; the list brings none.
    std::vector<std::string> stories;
    std::int32_t imageScale = DEFAULT_IMAGE_SCALE;
    std::vector<SpecimenMaterialInfo> materials;
};

}  // namespace ktplox
