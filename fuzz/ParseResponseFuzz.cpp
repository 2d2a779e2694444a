// Any answer bytes given to the envelope parser under every request shape:
// it must build the result or throw one of its failures, never crash.
// The first byte picks the shape; the rest is the answer.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "app/foundation/BaseData.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/JSONExtensions.h"
#include "engine/core/MainThread.h"

namespace {

using ktplox::JSON;
using ktplox::JSONExtensions;

// A record as the app's records read their data: required and optional
// members, nested lists with bad elements skipped.
struct Record : ktplox::BaseData {
    explicit Record(const JSON& data) {
        if (data.is_array()) {
            items = JSONExtensions::ToListCatch(data, [](const JSON& item) { return JSONExtensions::GetLong(item, "id"); });
            return;
        }
        name = JSONExtensions::GetString(data, "name").value_or("");
        count = JSONExtensions::OptInt(data, "count", 0);
        scale = JSONExtensions::OptFloat(data, "scale", 1.0f);
        if (const JSON* list = JSONExtensions::OptArray(data, "list")) {
            texts = JSONExtensions::ToStringList(*list);
        }
    }

    std::string name;
    std::int32_t count = 0;
    float scale = 1.0f;
    std::vector<std::string> texts;
    std::vector<std::int64_t> items;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::MainThread::BindToCurrentThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    ktplox::ResponseFormat format;
    format.url = "https://fuzz.invalid/talmorith/x";
    format.needDecrypt = (data[0] & 1) != 0;
    format.dataType = (data[0] & 2) != 0 ? ktplox::BaseData::ResponseJSONDataType::Array
                                         : ktplox::BaseData::ResponseJSONDataType::Object;
    const std::span<const std::uint8_t> answer(data + 1, size - 1);
    try {
        if ((data[0] & 4) != 0) {
            ktplox::HTTPRequestManager::ParseResponseData<ktplox::BaseData>(format, answer);
        } else {
            ktplox::HTTPRequestManager::ParseResponseData<Record>(format, answer);
        }
    } catch (const std::exception&) {
        // Every failure of the parser is an exception the caller handles.
    }
    return 0;
}
