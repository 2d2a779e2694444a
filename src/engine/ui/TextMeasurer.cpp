/*
 * Keeps the one installed measurer and a count of installs for the whole program, with a
 * fixed-advance fallback while none is installed.
 */
#include "engine/ui/TextMeasurer.h"

#include <utility>

#include "engine/ui/FixedAdvanceTextMeasurer.h"

namespace engine {
namespace {

std::shared_ptr<const TextMeasurer>& Installed() {
    static std::shared_ptr<const TextMeasurer> measurer;
    return measurer;
}

std::uint64_t& Installs() {
    static std::uint64_t installs = 0;
    return installs;
}

}  // namespace

const TextMeasurer& TextMeasurer::Current() {
    static const FixedAdvanceTextMeasurer fallback;
    const auto& installed = Installed();
    return installed ? *installed : fallback;
}

// May destroy the previous measurer, so a reference from Current should not be held across this
// call.
void TextMeasurer::Install(std::shared_ptr<const TextMeasurer> measurer) {
    Installed() = std::move(measurer);
    ++Installs();
}

std::uint64_t TextMeasurer::InstallCount() { return Installs(); }

}  // namespace engine
