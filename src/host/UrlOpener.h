#pragma once

#include <string>

namespace host {

// Opens web pages with the desktop's opener program. Only http and https
// addresses are handed over, each as one argument of the program (no shell
// ever sees it), so an address cannot become a command or an option.
class UrlOpener {
public:
    explicit UrlOpener(std::string program = "xdg-open");

    static bool IsOpenable(const std::string& url);

    // Throws HostError for a refused address or when the program cannot start.
    // Does not wait for the program.
    void Open(const std::string& url) const;

private:
    std::string _program;
};

}  // namespace host
