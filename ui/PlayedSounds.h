#pragma once
// The one-shot sounds the sound manager has played, in order, by the manager's field and the clip's
// name: what the automation dump reports. The app owns it and sets it as an engine service; with no
// such service nothing is kept.
#include <string>
#include <utility>
#include <vector>

namespace TovikKestrel {

struct PlayedSounds {
    struct Entry {
        std::string field;   // the SoundManager field the clip was set on ("winSound"); "" for another clip
        std::string clip;
    };
    std::vector<Entry> entries;

    // What was played since the last call.
    std::vector<Entry> Take() { return std::exchange(entries, {}); }
};

}  // namespace TovikKestrel
