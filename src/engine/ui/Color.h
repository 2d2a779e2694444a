#pragma once

#include "engine/core/Color.h"

namespace engine::ui {

using engine::Color;

}  // namespace engine::ui
