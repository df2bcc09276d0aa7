#pragma once
// A surface's look as we draw it: a named flat colour.
#include <string>

#include "engine/core/Color.h"

namespace kestrel {

struct Material {
    std::string name;
    Color color;
};

}  // namespace kestrel
