#pragma once

#include <string>
#include <utility>

namespace ktplox {

// One part of a multipart body: a text, or a file given by its path.
class FormDataPart {
public:
    enum class PartType { StringValue = 0, File = 1 };

    FormDataPart(std::string name, std::string value, PartType type)
        : name(std::move(name)), value(std::move(value)), type(type) {}

    static const char* TypeName(PartType type) { return type == PartType::File ? "File" : "StringValue"; }

    // "Part(name={0}, value={1}, type={2})".
    std::string ToString() const { return ToString(value); }
    // The same with the value shown as given (the log shows a mask for credentials).
    std::string ToString(const std::string& shownValue) const {
        return "Part(name=" + name + ", value=" + shownValue + ", type=" + TypeName(type) + ")";
    }

    std::string name;
    std::string value;  // the text, or the file's path
    PartType type;
};

}  // namespace ktplox
