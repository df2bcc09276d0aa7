/*
 * Renders charts to SVG text and reads the coordinates back out with regular expressions, so the
 * checks rest on the written output alone. A table of point sets, each with its scale, runs
 * through one parameterised test, which takes the plot frame from the SVG and holds the dots and
 * grid lines against it. A separate test covers a series without points and a title that needs
 * escaping.
 */
#include "server/SvgChart.h"

#include <gtest/gtest.h>

#include <regex>

namespace kestrel::results {
namespace {

// The space before the name keeps "x" from matching the end of "cx". The pattern takes plain
// decimals only, so a coordinate written with an exponent fails the check.
double Attribute(const std::string& element, const std::string& name)
{
    std::smatch match;
    EXPECT_TRUE(std::regex_search(element, match, std::regex(" " + name + "=\"([-0-9.]+)\"")));
    return std::stod(match[1]);
}

// GoogleTest prints a failing case through the stream operator, so the report shows its name
// instead of raw bytes.
struct ChartCase {
    const char* name;
    ChartScale scale;
    std::vector<ChartPoint> points;
    friend std::ostream& operator<<(std::ostream& out, const ChartCase& c) { return out << c.name; }
};
class SvgChartTest : public ::testing::TestWithParam<ChartCase> {};

// Every dot and every grid line lies inside the plot frame, whatever the range of the values.
TEST_P(SvgChartTest, DrawsEverythingInsideTheFrame)
{
    Chart chart{"t", "level", "y", GetParam().scale, {{"a", "#000", GetParam().points}}};
    std::string svg = RenderSvgChart(chart);

    std::smatch frame;
    ASSERT_TRUE(std::regex_search(svg, frame, std::regex("<rect class=\"frame\"[^>]*>")));
    double left = Attribute(frame[0], "x"), top = Attribute(frame[0], "y");
    double right = left + Attribute(frame[0], "width"), bottom = top + Attribute(frame[0], "height");
    // Rounding to one decimal moves a coordinate by up to 0.05; the rest allows for floating-point
    // error.
    const double slack = 0.06;  // coordinates are written with one decimal

    std::regex dot("<circle[^>]*>"), grid("<line class=\"grid\"[^>]*>");
    std::size_t dots = 0;
    for (std::sregex_iterator it(svg.begin(), svg.end(), dot), end; it != end; ++it, ++dots) {
        EXPECT_GE(Attribute(it->str(), "cx"), left - slack);
        EXPECT_LE(Attribute(it->str(), "cx"), right + slack);
        EXPECT_GE(Attribute(it->str(), "cy"), top - slack);
        EXPECT_LE(Attribute(it->str(), "cy"), bottom + slack);
    }
    // Without this count a chart that drew no dots at all would pass the loop above.
    EXPECT_EQ(dots, GetParam().points.size());
    for (std::sregex_iterator it(svg.begin(), svg.end(), grid), end; it != end; ++it) {
        EXPECT_GE(Attribute(it->str(), "y1"), top - slack) << it->str();
        EXPECT_LE(Attribute(it->str(), "y1"), bottom + slack) << it->str();
        EXPECT_GE(Attribute(it->str(), "x1"), left - slack) << it->str();
        EXPECT_LE(Attribute(it->str(), "x1"), right + slack) << it->str();
    }
}

// "one point" and "flat log" hold values that do not differ, where a scale dividing by maximum
// minus minimum would divide by zero.
INSTANTIATE_TEST_SUITE_P(Ranges, SvgChartTest, ::testing::Values(
    ChartCase{"counts", ChartScale::Linear, {{1, 1, 1, 1, 1}, {2, 3, 2, 5, 3}, {200, 14, 9, 20, 3}}},
    ChartCase{"negatives", ChartScale::Linear, {{3, -40, -55, -2, 2}, {4, 7.5, 7.5, 7.5, 1}}},
    ChartCase{"millions", ChartScale::Linear, {{1, 1.2e6, 1.2e6, 1.2e6, 1}, {9, 3.7e7, 3.1e7, 4.4e7, 2}}},
    ChartCase{"one point", ChartScale::Linear, {{5, 0, 0, 0, 1}}},
    ChartCase{"powers of ten", ChartScale::Log10, {{1, 0.5, 0.5, 0.5, 1}, {60, 25.4, 24.9, 26.1, 3}}},
    ChartCase{"flat log", ChartScale::Log10, {{1, 3, 3, 3, 1}, {2, 3, 3, 3, 1}}}));

TEST(SvgChartEmptyTest, SaysSoAndEscapesItsTitle)
{
    std::string svg = RenderSvgChart(Chart{"a<b", "level", "y", ChartScale::Linear, {{"a", "#000", {}}}});
    EXPECT_NE(svg.find("no data to show"), std::string::npos);
    EXPECT_NE(svg.find("a&lt;b"), std::string::npos);
    // Finding the escaped title does not rule out a raw copy elsewhere, so that is checked too.
    EXPECT_EQ(svg.find("a<b"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::results
