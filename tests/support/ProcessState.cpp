/*
 * Puts the engine's process-wide settings back to fixed defaults, so that one test's changes don't
 * reach the next.
 */
#include "support/ProcessState.h"

#include "engine/core/Application.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Screen.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/Settings.h"
#include "engine/ui/TextMeasurer.h"

namespace engine::testing {

// The values a process starts with.
void ProcessState::Reset() {
    Screen::SetSize(1080, 1920);
    Screen::SetDpi(0);
    Screen::ClearSafeArea();
    Application::SetPlatform(RuntimePlatform::Device);
    Application::SetTextureRenderer(nullptr);
    Application::LogMessageReceived().Clear();
    // Drops the measurer that a UiTestCanvas installed; an empty hook does the same for the
    // clipboard below.
    TextMeasurer::Install(nullptr);
    Clipboard::SetHook({});
    Settings::Reset();
    PreferenceStore::ResetForTests();
}

}  // namespace engine::testing
