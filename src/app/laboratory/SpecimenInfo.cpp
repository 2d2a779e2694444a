#include "app/laboratory/SpecimenInfo.h"

namespace ktplox {
namespace {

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
    : ID(JSONExtensions::GetNonEmptyString(data, "sid")),
      name(JSONExtensions::GetNonEmptyString(data, "sname")),
      description(JSONExtensions::GetString(data, "description")),
      smallIconURL(JSONExtensions::GetNonEmptyString(data, "smallImgUrl")),
      sliceImageURL(JSONExtensions::GetNonEmptyString(data, "bigImgUrl")),
      materials(MaterialsOf(data)) {}

std::string SpecimenInfo::ToString() const { return ID + "-" + name; }

}  // namespace ktplox
