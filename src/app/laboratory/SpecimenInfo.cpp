#include "app/laboratory/SpecimenInfo.h"

namespace ktplox {

SpecimenInfo::SpecimenInfo(const JSON& data)
    : ID(JSONExtensions::GetNonEmptyString(data, "sid")),
      name(JSONExtensions::GetNonEmptyString(data, "sname")),
      description(JSONExtensions::GetString(data, "description")),
      smallIconURL(JSONExtensions::GetNonEmptyString(data, "smallImgUrl")),
      sliceImageURL(JSONExtensions::GetNonEmptyString(data, "bigImgUrl")) {}

std::string SpecimenInfo::ToString() const { return ID + "-" + name; }

}  // namespace ktplox
