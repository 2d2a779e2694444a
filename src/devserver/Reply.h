#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/RecordedRequest.h"

namespace devserver {

// What the server sends back for one request. Endpoint handlers and test
// scripts build one with the factories and adjust it with the With* calls:
//   Reply::Api(2000, "", data).WithDelay(std::chrono::seconds(11))
struct Reply {
    static constexpr int SUCCESS_CODE = 2000;

    int status = 200;
    // The plain answer; sealed in the cipher envelope on the way out when enciphered is set.
    std::string body;
    bool enciphered = false;
    std::string contentType = "application/octet-stream";
    NameValues headers;
    // Held on the server thread before anything is sent.
    std::chrono::milliseconds delay{0};
    // Announce the whole length but send only this many bytes, then drop the connection.
    std::optional<std::size_t> cutAfter;
    // Held after the last byte of a cut-short answer before the connection
    // drops: a body that stalls after its headers.
    std::chrono::milliseconds stallAtCut{0};
    // False: chunked transfer without Content-Length.
    bool announceLength = true;

    // The response envelope {"code", "msg", "data"} as enciphered JSON; a
    // null data leaves the member out.
    static Reply Api(int code, const std::string& msg, const nlohmann::ordered_json& data = nullptr);
    static Reply Success(const nlohmann::ordered_json& data) { return Api(SUCCESS_CODE, "", data); }
    // JSON sent as it is.
    static Reply Json(const nlohmann::ordered_json& json);
    static Reply Raw(std::string bytes, std::string contentType = "application/octet-stream");
    static Reply Status(int status);
    // Bytes that are neither JSON nor a cipher envelope.
    static Reply Garbage(std::size_t size = 64);
    // The file's bytes, read now; throws std::runtime_error when it cannot be read.
    static Reply File(const std::string& path, std::string contentType = "application/octet-stream");

    Reply& WithStatus(int value);
    Reply& WithDelay(std::chrono::milliseconds value);
    Reply& WithCutAfter(std::size_t bytes);
    Reply& WithStallAtCut(std::chrono::milliseconds value);
    Reply& WithoutLength();
    Reply& WithHeader(std::string name, std::string value);
};

// Compact JSON as the API writes it: UTF-8 kept as is, invalid bytes replaced.
std::string CompactJson(const nlohmann::ordered_json& json);

}  // namespace devserver
