#pragma once
// A line chart drawn as inline SVG: one line per series through the mean of each x, a pale band
// from the lowest to the highest value at that x (so repeated test runs read as one spread), grid
// lines at round values and a legend. No scripts, fonts or outside images.
#include <string>
#include <vector>

namespace kestrel::results {

struct ChartPoint {
    double x = 0;
    double mean = 0;
    double low = 0;   // lowest value at x; equals mean when there was one value
    double high = 0;  // highest value at x
    int samples = 1;
};

struct ChartSeries {
    std::string name;
    std::string color;  // a CSS colour of our own, never text from a record
    std::vector<ChartPoint> points;  // by increasing x
};

enum class ChartScale {
    Linear,
    Log10,  // y values are already base-10 logarithms; the axis is labelled in powers of ten
};

struct Chart {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    ChartScale scale = ChartScale::Linear;
    std::vector<ChartSeries> series;
};

// The chart as an <svg> element, every text escaped. A chart with no points says so.
std::string RenderSvgChart(const Chart& chart);

}  // namespace kestrel::results
