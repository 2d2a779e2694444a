#include "app/laboratory/SlicePostProcessingEffect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string_view>
#include <vector>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/FileUtils.h"
#include "app/foundation/FormatText.h"
#include "app/laboratory/EyepieceController.h"
#include "app/laboratory/SpecimenManager.h"
#include "engine/core/Log.h"

#include "engine/render/Graphics.h"
#include "engine/scene3d/Camera.h"

namespace ktplox {
namespace {

constexpr float PER_MILLE = 1000.0f;
constexpr int LARGEST_SETTING = 1000;

// floor(|value x 1000|) in single precision.
int PerMille(float value) { return static_cast<int>(std::floor(std::abs(value * PER_MILLE))); }

// A stage axis: -1 to 1 becomes 0 to 2000, 1000 at the centre.
int StagePerMille(float value) {
    float clamped = std::copysign(std::min(std::abs(value), 1.0f), value);
    return static_cast<int>(std::floor((clamped + 1.0f) * PER_MILLE));
}

std::string LocalTimeText(std::int64_t unixMilliseconds) {
    std::time_t seconds = static_cast<std::time_t>(unixMilliseconds / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y_%m_%d_%H_%M_%S", &local);
    return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

std::string NameWithoutExtension(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// ASCII digits with an optional "+", a 32-bit value from 0 to 1000, in its plain decimal form.
std::string SettingText(std::string_view rest) {
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
    }
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (rest.empty() || error != std::errc{} || end != rest.data() + rest.size() || value < 0 ||
        value > LARGEST_SETTING) {
        return "";
    }
    return std::to_string(value);
}

// "<x>x<y>", each 0 to 2000, as a place from -1 to 1.
std::optional<glm::vec2> StagePlace(std::string_view rest) {
    auto pieces = Split(rest, 'x');
    if (pieces.size() != 2) {
        return std::nullopt;
    }
    glm::vec2 place;
    for (int axis = 0; axis < 2; ++axis) {
        std::string_view piece = pieces[static_cast<std::size_t>(axis)];
        float value = 0.0f;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (piece.empty() || error != std::errc{} || end != piece.data() + piece.size() || !std::isfinite(value)) {
            return std::nullopt;
        }
        place[axis] = value / PER_MILLE - 1.0f;
        if (place[axis] < -1.0f || place[axis] > 1.0f) {
            return std::nullopt;
        }
    }
    return place;
}

}  // namespace

void SlicePostProcessingEffect::Start() {
    if (auto* camera = node().GetComponent<engine::scene3d::Camera>()) {
        constexpr auto side = static_cast<float>(SLICE_TEXTURE_SIDE);
        camera->SetPixelRect({0.0f, 0.0f, side, side});
    }
}

void SlicePostProcessingEffect::OnRenderImage(const engine::Texture2D& source, engine::Texture2D& destination) {
    using engine::render::Graphics;
    if (!PostprocessMaterial) {
        std::ranges::copy(source.Pixels(), destination.Pixels().begin());
        return;
    }
    auto between = Graphics::GetTemporary(source.Width(), source.Height());
    Graphics::Blit(source, *between, *PostprocessMaterial, 0);
    Graphics::Blit(*between, destination, *PostprocessMaterial, 1);
    Graphics::ReleaseTemporary(std::move(between));
}

std::uint64_t SlicePostProcessingEffect::SettingsVersion() const {
    return PostprocessMaterial ? PostprocessMaterial->Version() : 0;
}

}  // namespace ktplox

namespace ktplox {

engine::Task<std::string> SlicePostProcessingEffect::CaptureSliceImage(float blurAngle, glm::vec2 position,
                                                                       float distance, float light) {
    auto* camera = node().GetComponent<engine::scene3d::Camera>();
    std::shared_ptr<engine::RenderTexture> texture = camera ? camera->targetTexture() : nullptr;
    if (!texture || !PostprocessMaterial) {
        AppLogger::Default().Error("capture slice image failed: no slice texture");
        co_return "";
    }
    float blurShare = std::abs(PostprocessMaterial->GetFloat(BLUR_SIZE_PROPERTY) / EyepieceController::MAX_BLUR_SIZE);
    std::string path;
    std::exception_ptr failure;
    try {
        const auto& specimen = SpecimenManager::Manager().CurrentSpecimen();
        if (!specimen) {
            throw std::runtime_error("no current specimen");
        }
        FileUtils::CheckPathComponent(specimen->ID, "specimen id");
        std::string dir = FileUtils::CurrentUserSliceImagesDir();
        FileUtils::CreateDirectoryOrThrow(dir);
        path = (std::filesystem::path(dir) /
                ImageFileName(specimen->ID, texture->Width(), texture->Height(),
                              AppInstance::CurrentTimestampInMillseconds(), blurAngle, blurShare, position, distance,
                              light))
                   .string();
        auto saving = FileUtils::SaveTextureAsync(*texture, path);
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::Default().Error(
            FormatText("capture slice image failed: {0}", engine::Log::DescribeException(failure)));
        co_return "";
    }
    co_return path;
}

std::string SlicePostProcessingEffect::ImageFileName(const std::string& specimenId, int width, int height,
                                                     std::int64_t unixMilliseconds, float blurAngle,
                                                     float blurShare, glm::vec2 position, float distance,
                                                     float light) {
    return FormatText(IMAGE_NAME_FORMAT, specimenId, width, height, LocalTimeText(unixMilliseconds),
                      PerMille(blurAngle), PerMille(blurShare), PerMille(distance), PerMille(light),
                      StagePerMille(position.x), StagePerMille(position.y));
}

std::string SlicePostProcessingEffect::ParseImageSpecimentID(const std::string& imageFilePath) {
    std::string name = NameWithoutExtension(imageFilePath);
    auto pieces = Split(name, '-');
    return pieces.size() < 2 ? std::string() : std::string(pieces[1]);
}

SlicePostProcessingEffect::ImageParameters SlicePostProcessingEffect::ParseImageParameters(
    const std::string& imageFilePath) {
    std::string name = NameWithoutExtension(imageFilePath);
    ImageParameters parameters;
    // Later pieces win, so the settings, which come last, override an id starting with their letter.
    for (std::string_view piece : Split(name, '-')) {
        if (piece.empty()) {
            continue;
        }
        std::string_view rest = piece.substr(1);
        switch (piece.front()) {
            case 'a': parameters.a = SettingText(rest); break;
            case 'b': parameters.b = SettingText(rest); break;
            case 'd': parameters.d = SettingText(rest); break;
            case 'l': parameters.l = SettingText(rest); break;
            case 'p': parameters.p = StagePlace(rest); break;
            default: break;
        }
    }
    return parameters;
}

}  // namespace ktplox
