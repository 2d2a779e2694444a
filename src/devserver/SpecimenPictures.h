#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/media/Texture2D.h"

namespace devserver {

// The pictures of the stand-in's specimens: a stained cell tissue, drawn
// from the specimen's id and stain colour so every run serves the same
// bytes. The slice has fine grain and sharp membranes, so a blur or a
// magnification shows; the icon is the same tissue at a coarser scale.
// Thread-safe; each picture is drawn once and kept.
class SpecimenPictures {
public:
    static constexpr int ICON_SIDE = 160;
    static constexpr int SLICE_SIDE = 1024;

    // PNG bytes.
    std::string Icon(const std::string& id, engine::Color32 stain);
    std::string Slice(const std::string& id, engine::Color32 stain);

private:
    std::string Picture(const std::string& key, const std::string& id, engine::Color32 stain, int side, int cellSide);

    std::mutex _mutex;
    std::map<std::string, std::string> _pictures;
};

}  // namespace devserver
