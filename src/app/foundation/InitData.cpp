/*
 * Fills a record from the answer's data object, failing as a whole when a required part is
 * unusable.
 */
#include "app/foundation/InitData.h"

namespace ktplox {
namespace {

const JSON& Privacy(const JSON& data) { return JSONExtensions::GetObject(data, "privacy"); }

}  // namespace

// An explicit null for "ip", "ver" or "url" becomes an empty text through value_or, while a null
// "oaidFlag" throws.
InitData::InitData(const JSON& data)
    : ip(JSONExtensions::OptString(data, "ip", "").value_or("")),
      readOAID(JSONExtensions::OptInt(data, "oaidFlag", 0) == 1),
      privacyVersion(JSONExtensions::GetString(Privacy(data), "ver").value_or("")),
      privacyURL(JSONExtensions::GetString(Privacy(data), "url").value_or("")) {}

std::string InitData::ToString() const {
    return "InitData(PrivacyVersion=" + privacyVersion + ", PrivacyURL=" + privacyURL + ")";
}

}  // namespace ktplox
