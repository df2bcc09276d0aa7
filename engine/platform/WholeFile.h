#pragma once
// A file replaced whole: written beside its target under a temporary name, flushed to the disk and
// renamed over the target, so that a reader, or the next start after a crash, finds the old file or
// the new one, never a part of either.
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel {

// The temporary name is the target's name with this suffix; a name must leave room for it.
inline constexpr std::string_view WHOLE_FILE_SUFFIX = ".part";

// Synced waits until the file and its name are on the disk, so that a power cut keeps it too: for
// data that cannot be fetched again. Cached leaves that to the system and returns at once: for a
// copy of something fetched (a kill of the process loses neither).
enum class Durability { Synced, Cached };

// Creates the target's folder when it is missing. Returns why the write failed (naming the file),
// empty on success; a failure leaves the old file as it was and no temporary file behind.
std::string WriteFileWhole(const std::filesystem::path& target, std::string_view bytes, Durability durability);

}  // namespace kestrel
