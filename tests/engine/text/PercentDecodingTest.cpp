// Percent escapes: two hex digits of either case make a byte; anything short of that stays as written.
#include "engine/text/PercentDecoding.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(PercentDecoded, DecodesWholeEscapesAndKeepsMalformedOnesAsWritten)
{
    struct Case {
        std::string_view text;
        std::string_view path;   // PlusSign::Kept
        std::string_view form;   // PlusSign::Space
    };
    for (const Case& c : {Case{"", "", ""},
                          {"a+b%20c", "a+b c", "a b c"},
                          {"%2F%2f..%5C", "//..\\", "//..\\"},
                          {"%41", "A", "A"},                  // an escape that ends the text
                          {"100%", "100%", "100%"},           // a bare percent at the end
                          {"%4", "%4", "%4"},                 // one digit short
                          {"%G1%4x%%41", "%G1%4x%A", "%G1%4x%A"},
                          {"%2B+", "++", "+ "},               // an escaped plus is a plus in a form too
                          {"%00.mp4", std::string_view("\0.mp4", 5), std::string_view("\0.mp4", 5)}}) {
        EXPECT_EQ(PercentDecoded(c.text, PlusSign::Kept), c.path) << '"' << c.text << '"';
        EXPECT_EQ(PercentDecoded(c.text, PlusSign::Space), c.form) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace kestrel
