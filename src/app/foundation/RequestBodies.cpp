/*
 * Encodes request parameters as a JSON or multipart body and, separately, renders them as readable
 * text. The two paths share no state: the content methods put the real values into the body, while
 * the describe methods go through LogMasking. For multipart, each part becomes a delimiter, its
 * headers and its value, all appended to one buffer in memory.
 */
#include "app/foundation/RequestBodies.h"

#include <filesystem>
#include <optional>

#include "app/foundation/LogMasking.h"
#include "engine/crypto/Guid.h"
#include "engine/io/Files.h"

namespace ktplox {

namespace {

constexpr const char* CRLF = "\r\n";

// Names go into quoted header parameters; quotes and line breaks would
// break the header, so they are percent-encoded as browsers do.
std::string QuotedParameter(const std::string& text) {
    // The surrounding quotes are added here, so callers pass bare text: a"b becomes "a%22b".
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '"': quoted += "%22"; break;
            case '\r': quoted += "%0D"; break;
            case '\n': quoted += "%0A"; break;
            default: quoted += c;
        }
    }
    return quoted + "\"";
}

void Append(engine::net::Bytes& body, std::string_view text) {
    body.insert(body.end(), text.begin(), text.end());
}

void AppendPartHeaders(engine::net::Bytes& body, const FormDataPart& part) {
    const bool isFile = part.type == FormDataPart::PartType::File;
    std::string headers = "Content-Type: ";
    headers += isFile ? RequestBodies::FILE_PART_CONTENT_TYPE : RequestBodies::TEXT_PART_CONTENT_TYPE;
    headers += CRLF;
    headers += "Content-Disposition: form-data; name=" + QuotedParameter(part.name);
    if (isFile) {
        // Only the last path component is sent: /data/img/cell.png gives filename="cell.png".
        headers += "; filename=" + QuotedParameter(std::filesystem::path(part.value).filename().string());
    }
    headers += CRLF;
    // This second CRLF makes the empty line that separates the headers from the value.
    headers += CRLF;
    Append(body, headers);
}

void AppendPartValue(engine::net::Bytes& body, const FormDataPart& part) {
    if (part.type == FormDataPart::PartType::StringValue) {
        Append(body, part.value);
        return;
    }
    // The whole file is loaded into memory; a failed read throws, so no partly built body is
    // returned.
    std::optional<std::vector<std::uint8_t>> bytes = engine::Files::ReadBytes(part.value);
    if (!bytes) {
        throw engine::IOException("cannot read the file of part \"" + part.name + "\": " + part.value);
    }
    body.insert(body.end(), bytes->begin(), bytes->end());
}

}  // namespace

HttpContent RequestBodies::JSONContent(const JSON& parameters) {
    const std::string text = parameters.dump();
    return {JSON_CONTENT_TYPE, engine::net::Bytes(text.begin(), text.end())};
}

HttpContent RequestBodies::MultipartContent(const std::vector<FormDataPart>& parts) {
    // The delimiters and the returned content type must carry the same boundary, hence one value
    // for both.
    const std::string boundary = engine::crypto::Guid::NewGuid().ToStringD();
    engine::net::Bytes body;
    for (const FormDataPart& part : parts) {
        Append(body, "--" + boundary + CRLF);
        AppendPartHeaders(body, part);
        AppendPartValue(body, part);
        Append(body, CRLF);
    }
    // The two trailing hyphens mark the end of the body, written even when there are no parts.
    Append(body, "--" + boundary + "--" + CRLF);
    return {"multipart/form-data; boundary=" + boundary, std::move(body)};
}

std::string RequestBodies::DescribeJSON(const std::string& url, const JSON& parameters) {
    return "POST: " + url + ", parameters: " + LogMasking::MaskedText(parameters, LogMasking::Source::RequestBody);
}

std::string RequestBodies::DescribeMultipart(const std::string& url, const std::vector<FormDataPart>& parts) {
    std::string text = "POST: " + url + ", parameters: ";
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const FormDataPart& part = parts[index];
        // Masking goes by part name, for text and file parts alike; only the value is replaced.
        const bool masked = LogMasking::IsCredential(part.name, LogMasking::Source::RequestBody);
        text += (index > 0 ? "," : "") + part.ToString(masked ? LogMasking::MASK : part.value);
    }
    return text;
}

}  // namespace ktplox
