/*
 * Converts between bytes and Base64 text with OpenSSL's block functions, fed in pieces that fit an
 * int. Decode checks length and digits first, lets OpenSSL decode, then cuts off the bytes that
 * stand for padding. DecodeUrlSafe only rewrites its text to the standard form and passes it to
 * Decode.
 */
#include "engine/crypto/Base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace engine::crypto {
namespace {

// EVP counts in int; long inputs go in pieces that end on group boundaries.
constexpr std::size_t ENCODE_PIECE = std::size_t{3} << 28;
// A multiple of 4, so padding can occur only in the last piece and one subtraction at the end is
// enough.
constexpr std::size_t DECODE_PIECE = std::size_t{4} << 28;

bool IsStandardDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Expects a length that is a multiple of 4: a text that is not empty then has a second-last
// character to read.
std::size_t PaddingOf(std::string_view text) {
    if (text.empty() || text.back() != '=') {
        return 0;
    }
    return text[text.size() - 2] == '=' ? 2 : 1;
}

}  // namespace

std::string Base64::Encode(ByteView data) {
    // The extra character takes the NUL that EVP_EncodeBlock appends: 4 bytes need 8 digits, so 9
    // are reserved and the resize drops the last.
    std::string text((data.size() + 2) / 3 * 4 + 1, '\0');
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < data.size(); offset += ENCODE_PIECE) {
        const int piece = static_cast<int>(std::min(ENCODE_PIECE, data.size() - offset));
        written += static_cast<std::size_t>(
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()) + written, data.data() + offset, piece));
    }
    text.resize(written);
    return text;
}

std::string Base64::Encode(std::string_view text) {
    return Encode(AsBytes(text));
}

std::optional<Bytes> Base64::Decode(std::string_view text) {
    // OpenSSL's block decoder skips surrounding whitespace and keeps the
    // padding's zero bytes, so the strict checks and the trimming are ours.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    const std::size_t padding = PaddingOf(text);
    // Only the one or two final "=" are exempt, so "=" anywhere earlier fails as a non-digit.
    if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), IsStandardDigit)) {
        return std::nullopt;
    }
    Bytes data(text.size() / 4 * 3);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += DECODE_PIECE) {
        const int piece = static_cast<int>(std::min(DECODE_PIECE, text.size() - offset));
        const int count = EVP_DecodeBlock(data.data() + written,
                                          reinterpret_cast<const unsigned char*>(text.data()) + offset, piece);
        if (count < 0) {
            return std::nullopt;
        }
        written += static_cast<std::size_t>(count);
    }
    // "TQ==" decodes to 3 bytes, of which 2 are padding, leaving 1.
    data.resize(written - padding);
    return data;
}

std::optional<Bytes> Base64::DecodeUrlSafe(std::string_view text) {
    std::string standard(text);
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
    switch (standard.size() % 4) {
        case 1:
            // One leftover digit carries 6 bits, too few for a byte.
            return std::nullopt;
        case 2:
            standard += "==";
            break;
        case 3:
            standard += "=";
            break;
        default:
            break;
    }
    return Decode(standard);
}

}  // namespace engine::crypto
