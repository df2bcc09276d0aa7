// Trimming blanks: the ends only, every ASCII blank, and a text with nothing else left empty.
#include "engine/text/Trim.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(TrimBlanks, DropsEveryAsciiBlankAtEitherEndAndKeepsTheInside)
{
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    for (const Case& c : {Case{"", ""}, {" \t\r\n\v\f", ""}, {"x", "x"}, {"\t set  a b \r", "set  a b"},
                          {"\f1,5\v", "1,5"}, {std::string_view(" \0 ", 3), std::string_view("\0", 1)}})
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kestrel
