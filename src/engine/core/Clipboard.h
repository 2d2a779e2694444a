#pragma once

#include <functional>
#include <string>

namespace engine {

// The clipboard text fields copy to and paste from. The engine cannot reach
// the system clipboard itself: the window (or host) sets a hook that reads
// and writes it. Without a hook the text stays within this process. The
// text is never logged. Main thread.
class Clipboard {
public:
    struct Hook {
        std::function<std::string()> read;
        std::function<void(const std::string&)> write;
    };

    // A hook missing either function stands for none; setting any hook
    // forgets the text kept in the process.
    static void SetHook(Hook hook);

    static std::string GetText();
    static void SetText(const std::string& text);
};

}  // namespace engine
