/*
 * Replaces a file by writing all bytes to a sibling temporary and renaming that over the target.
 * The temporary's name is fixed per target, so two writes to one target must not overlap.
 */
#include "engine/platform/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrel {
namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // A write may take fewer bytes than offered: if 4 of 10 go out, the loop comes back with
        // the other 6. An interrupted call is repeated with the same bytes.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace

std::string WriteFileWhole(const std::filesystem::path& target, std::string_view bytes, Durability durability)
{
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
    std::filesystem::path temporary = target;
    temporary += std::string(WHOLE_FILE_SUFFIX);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot create " + temporary.string() + ": " + std::strerror(errno);
    const bool synced = durability == Durability::Synced;
    bool ok = WriteAll(fd, bytes) && (!synced || ::fsync(fd) == 0);
    // Kept before close(), which may put its own error in errno.
    const int writeErrno = errno;
    // close() stands first so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string why = "cannot write " + target.string() + ": " + std::strerror(ok ? errno : writeErrno);
        ::unlink(temporary.c_str());
        return why;
    }
    if (!synced)
        return {};
    // The rename itself reaches the disk only with the folder.
    if (const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace kestrel
