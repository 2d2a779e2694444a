#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/teaching/ITeachingDetail.h"
#include "app/teaching/ITeachingItem.h"

namespace ktplox {

// A story of a specimen, told by the teacher like an answer: timed
// paragraphs over the story's sound files. Not changed after construction.
class SpecimenStoryInfo : public ITeachingItem {
public:
    // One paragraph with the picture shown beside it.
    class Detail : public ITeachingDetail {
    public:
        Detail(std::int32_t startPoint, std::string text, std::string image);

        std::int32_t StartPoint() const override { return _startPoint; }
        const std::string& Text() const override { return _text; }
        const std::string& Image() const { return _image; }

    private:
        std::int32_t _startPoint;
        std::string _text;
        std::string _image;
    };

    SpecimenStoryInfo(std::string id, std::string title, DetailList details, std::vector<std::string> soundFiles);

    const std::string& ID() const override { return _id; }
    const std::string& Title() const override { return _title; }
    const DetailList& Details() const override { return _details; }
    const std::vector<std::string>& SoundFiles() const { return _soundFiles; }

private:
    std::string _id;
    std::string _title;
    DetailList _details;
    std::vector<std::string> _soundFiles;
};

}  // namespace ktplox
