/*
 * Checks an address, starts the opener program on it directly and leaves a detached thread to
 * collect the finished process.
 */
#include "host/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "host/HostBridge.h"

extern char** environ;

namespace host {
namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char expected, char actual) {
                          return std::tolower(static_cast<unsigned char>(actual)) == expected;
                      });
}

bool IsControlOrSpace(char c) {
    // The unsigned cast keeps UTF-8 bytes from 0x80 up from comparing as negative and being taken
    // for control characters.
    const auto code = static_cast<unsigned char>(c);
    return code <= 0x20 || code == 0x7f;
}

// The opener keeps running after we return; someone has to collect it.
void ReapInBackground(pid_t pid) {
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

UrlOpener::UrlOpener(std::string program) : _program(std::move(program)) {}

bool UrlOpener::IsOpenable(const std::string& url) {
    const bool webScheme = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
    return webScheme && std::none_of(url.begin(), url.end(), IsControlOrSpace);
}

void UrlOpener::Open(const std::string& url) const {
    if (!IsOpenable(url)) {
        throw HostError("only http and https pages can be opened");
    }
    // The argument list needs writable characters, so both strings are copied; the null pointer
    // ends the list.
    std::string program = _program;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so strerror takes it without errno.
    if (error != 0) {
        throw HostError("cannot start " + _program + ": " + std::strerror(error));
    }
    ReapInBackground(pid);
}

}  // namespace host
