/*
 * Builds a specimen story and its timed paragraphs from arguments taken by value and moved into
 * the members, so a caller passing temporaries causes no copy of their contents.
 */
#include "app/laboratory/SpecimenStoryInfo.h"

#include <utility>

namespace ktplox {

SpecimenStoryInfo::Detail::Detail(std::int32_t startPoint, std::string text, std::string image)
    : _startPoint(startPoint), _text(std::move(text)), _image(std::move(image)) {}

SpecimenStoryInfo::SpecimenStoryInfo(std::string id, std::string title, DetailList details,
                                     std::vector<std::string> soundFiles)
    : _id(std::move(id)), _title(std::move(title)), _details(std::move(details)), _soundFiles(std::move(soundFiles)) {}

}  // namespace ktplox
