/*
 * Reads and writes go through the hook when it has both functions, otherwise through a string kept
 * in this process.
 */
#include "engine/core/Clipboard.h"

#include <utility>

namespace engine {
namespace {

Clipboard::Hook hook;
std::string processText;

bool HasHook() { return hook.read && hook.write; }

}  // namespace

void Clipboard::SetHook(Hook value) {
    hook = std::move(value);
    // Without this, removing a hook later would bring back text from before it.
    processText.clear();
}

std::string Clipboard::GetText() { return HasHook() ? hook.read() : processText; }

void Clipboard::SetText(const std::string& text) {
    if (HasHook()) {
        hook.write(text);
    } else {
        processText = text;
    }
}

}  // namespace engine
