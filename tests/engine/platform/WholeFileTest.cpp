// A file replaced whole: the new bytes in place of the old, and on a failure the old file as it was,
// a reason that names the file, and no temporary file left in the folder.
#include "engine/platform/WholeFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kestrel-whole-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(WholeFile, ReplacesTheOldFileOrLeavesItAsItWas)
{
    for (Durability durability : {Durability::Synced, Durability::Cached}) {
        const std::string kind = durability == Durability::Synced ? "synced" : "cached";
        const fs::path target = folder / kind / "active.json";   // the folder is made
        EXPECT_EQ(WriteFileWhole(target, "old", durability), "");
        EXPECT_EQ(WriteFileWhole(target, std::string("new\0bytes", 9), durability), "");
        EXPECT_EQ(Contents(target), std::string("new\0bytes", 9)) << kind;
        EXPECT_FALSE(fs::exists(target.string() + std::string(WHOLE_FILE_SUFFIX))) << kind;

        // A folder in the target's place cannot be renamed over: the write fails, and says where.
        const fs::path blocked = folder / kind / "blocked";
        fs::create_directories(blocked / "inside");
        const std::string why = WriteFileWhole(blocked, "bytes", durability);
        EXPECT_NE(why.find(blocked.string()), std::string::npos) << kind << ": " << why;
        EXPECT_TRUE(fs::is_directory(blocked / "inside")) << kind;
        EXPECT_FALSE(fs::exists(blocked.string() + std::string(WHOLE_FILE_SUFFIX))) << kind;
    }
}

}  // namespace
}  // namespace kestrel
