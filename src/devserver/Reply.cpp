/*
 * Builds replies as plain values: the factories fill in body, type and status, and the With calls
 * change one field each and return the same object for chaining. Nothing is sent, delayed or
 * enciphered here; the fields only tell the server what to do.
 */
#include "devserver/Reply.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace devserver {

std::string CompactJson(const nlohmann::ordered_json& json) {
    // Indent -1 keeps everything on one line. The replace handler matters because dump would
    // otherwise throw on invalid UTF-8.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Reply Reply::Api(int code, const std::string& msg, const nlohmann::ordered_json& data) {
    nlohmann::ordered_json answer{{"code", code}, {"msg", msg}};
    // Only null drops the member; an empty object or array is still written.
    if (!data.is_null()) {
        answer["data"] = data;
    }
    Reply reply;
    reply.body = CompactJson(answer);
    // The body stays readable JSON here; the flag has the server seal it when sending.
    reply.enciphered = true;
    return reply;
}

Reply Reply::Json(const nlohmann::ordered_json& json) {
    return Raw(CompactJson(json), "application/json; charset=utf-8");
}

Reply Reply::Raw(std::string bytes, std::string contentType) {
    Reply reply;
    reply.body = std::move(bytes);
    reply.contentType = std::move(contentType);
    return reply;
}

Reply Reply::Status(int status) {
    Reply reply;
    reply.status = status;
    return reply;
}

Reply Reply::Garbage(std::size_t size) {
    // A fixed pattern, so a failing test fails the same way every run.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Gives 11, 48, 85 and so on, wrapping at 256: index 7 makes 270, stored as 14. The first
        // byte, 11, matches neither the envelope's magic nor the start of a JSON text.
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    }
    return Raw(std::move(bytes));
}

Reply Reply::File(const std::string& path, std::string contentType) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return Raw(std::string(std::istreambuf_iterator<char>(file), {}), std::move(contentType));
}

Reply& Reply::WithStatus(int value) {
    status = value;
    return *this;
}

Reply& Reply::WithDelay(std::chrono::milliseconds value) {
    delay = value;
    return *this;
}

Reply& Reply::WithCutAfter(std::size_t bytes) {
    cutAfter = bytes;
    return *this;
}

Reply& Reply::WithStallAtCut(std::chrono::milliseconds value) {
    stallAtCut = value;
    return *this;
}

Reply& Reply::WithoutLength() {
    announceLength = false;
    return *this;
}

Reply& Reply::WithHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

}  // namespace devserver
