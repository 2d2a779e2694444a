#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/JSONExtensions.h"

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

    // One element of a "/userSpecimenList" page: "sid", "sname",
    // "smallImgUrl" and "bigImgUrl" required and not empty, "description"
    // required (null allowed), "material" optional but an array when present
    // (its invalid elements are left out). Throws the JSON helpers' exceptions.
    explicit SpecimenInfo(const JSON& data);

    // "<ID>-<name>".
    std::string ToString() const;

    std::string ID;
    std::string name;
    std::optional<std::string> description;
    std::string smallIconURL;
    std::string sliceImageURL;
    std::int32_t imageScale = DEFAULT_IMAGE_SCALE;
    std::vector<SpecimenMaterialInfo> materials;
};

}  // namespace ktplox
