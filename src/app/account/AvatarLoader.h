#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Image.h"

namespace ktplox {

// Shows a user's avatar from the resource pack in a page's image. Pictures
// arrive asynchronously; one asked for later wins even when an earlier one
// arrives after it. The owning page starts Load's task bound to itself, so
// nothing arrives once the page is gone.
class AvatarLoader {
public:
    // What an id without a picture shows: the previous picture, or none.
    enum class Missing { KeepPicture, ClearPicture };

    explicit AvatarLoader(Missing missing) : _missing(missing) {}

    engine::Task<void> Load(engine::Ref<engine::ui::Image> image, std::string avatarId);

private:
    Missing _missing;
    std::uint64_t _generation = 0;
};

}  // namespace ktplox
