#pragma once
// The store's review dialog as the window shows it: five stars and "Not now" over a dimmed screen.
// It survives scene loads and closes on the first choice.
#include <functional>

#include "engine/core/Engine.h"

namespace TovikKestrel {

struct ReviewDialog {
    static constexpr const char* NAME = "ReviewDialog";
    // chosen gets 1 to 5 for a star, 0 for "Not now".
    static void Show(kestrel::Engine& engine, std::function<void(int stars)> chosen);
};

}  // namespace TovikKestrel
