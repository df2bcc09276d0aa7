/*
 * Builds a chart as one SVG string of fixed proportions, appended piece by piece. A first pass
 * over the points finds their extent, from which the two axes are rounded out to whole steps; two
 * small functions then map data to drawing units for all that follows. Later elements paint over
 * earlier ones, so the order is grid, frame, bands, lines with their dots, legend. Titles, axis
 * names, series names and colours are escaped as they are inserted.
 */
#include "server/SvgChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "server/HtmlText.h"

namespace kestrel::results {

namespace {

constexpr double WIDTH = 640;
constexpr double HEIGHT = 280;
constexpr double LEFT = 64;    // room for the y tick labels and the y label
constexpr double RIGHT = 16;
constexpr double TOP = 36;     // room for the title and the legend
constexpr double BOTTOM = 44;  // room for the x tick labels and the x label
constexpr std::size_t VISIBLE_DOTS_MAX = 80;     // a longer series keeps its hover dots but hides them
constexpr std::size_t HOVER_POINTS_MAX = 2000;   // beyond this a chart has no hover texts at all

// high is above low by a whole number of steps: the tick loops count those steps, and the scaling
// divides by the difference.
struct Axis {
    double low = 0;
    double high = 1;
    double step = 1;
};

std::string Fixed(double value, int decimals = 1)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// 1, 2 or 5 times a power of ten, near span / count.
double NiceStep(double span, int count)
{
    // The span must be above zero, as its logarithm is taken. For 44 over 8 steps raw is 5.5 and
    // magnitude 1, so the ratio 5.5 picks a step of 5; the count is a target, not a limit.
    double raw = span / count;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double ratio = raw / magnitude;
    double nice = ratio < 1.5 ? 1 : ratio < 3 ? 2 : ratio < 7 ? 5 : 10;
    return nice * magnitude;
}

// Widens [low, high] to whole steps. A flat range is given some height first.
Axis NiceAxis(double low, double high, int count, double minimumStep)
{
    // A chart of level 7 alone becomes 6 to 8; a span of zero would give NiceStep no logarithm to
    // take.
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    Axis axis;
    // Levels 3 to 47 with a step of 5 become 0 to 50. The minimum wins where the step would be
    // finer: for 6 to 8 in 8 parts NiceStep gives 0.2, which a minimum of 1 raises to 1.
    axis.step = std::max(NiceStep(high - low, count), minimumStep);
    axis.low = std::floor(low / axis.step) * axis.step;
    axis.high = std::ceil(high / axis.step) * axis.step;
    if (axis.high <= axis.low)
        axis.high = axis.low + axis.step;
    return axis;
}

// Tick text with as many decimals as the step needs; large values in thousands, millions, ...
std::string TickLabel(double value, const Axis& axis)
{
    static constexpr struct { double unit; const char* suffix; } UNITS[] = {
        {1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
    // The unit comes from the axis ends, not from the value, so the labels of an axis share it. It
    // is taken only from ten of it upwards: an axis up to 20000000 reads in M, one up to 5000000
    // in K, with 5000K at the top.
    double largest = std::max(std::abs(axis.low), std::abs(axis.high));
    double unit = 1;
    const char* suffix = "";
    if (largest >= 1e4) {
        for (const auto& candidate : UNITS) {
            if (largest >= candidate.unit * 10) {
                unit = candidate.unit;
                suffix = candidate.suffix;
                break;
            }
        }
    }
    double scaledStep = axis.step / unit;
    // A step of 0.2 needs one decimal. The small subtraction keeps a step such as 0.01, whose
    // logarithm may come out a hair beyond 2, from gaining a third.
    int decimals = scaledStep >= 1 ? 0 : int(std::ceil(-std::log10(scaledStep) - 1e-9));
    if (std::abs(value) < axis.step * 1e-9)
        return "0";  // neither "-0" nor "0K"
    return Fixed(value / unit, decimals) + suffix;
}

// A power of ten for the log axis: plain for small exponents, otherwise 10 with a raised exponent.
std::string PowerLabel(int exponent)
{
    if (exponent >= 0 && exponent <= 3)
        return Fixed(std::pow(10.0, exponent), 0);
    if (exponent < 0 && exponent >= -2)
        return Fixed(std::pow(10.0, exponent), -exponent);
    // This is markup, so the label goes into the chart without escaping.
    return "10<tspan dy=\"-6\" font-size=\"9\">" + std::to_string(exponent) + "</tspan>";
}

// Under Log10 the value is an exponent and is turned back: 3 reads 1000, and from a million up
// three significant digits are kept, so 6 reads 1e+06.
std::string ValueText(double value, ChartScale scale)
{
    if (scale == ChartScale::Log10) {
        double plain = std::pow(10.0, value);
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, plain >= 1e6 ? "%.3g" : "%.0f", plain);
        return buffer;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

}  // namespace

std::string RenderSvgChart(const Chart& chart)
{
    const double plotWidth = WIDTH - LEFT - RIGHT;
    const double plotHeight = HEIGHT - TOP - BOTTOM;

    // Starting from the opposite infinities lets the first point set all four bounds. The y bounds
    // come from low and high alone, so the mean has to lie between them to stay inside the frame.
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = -minX;
    std::size_t pointCount = 0;
    for (const ChartSeries& series : chart.series) {
        for (const ChartPoint& point : series.points) {
            minX = std::min(minX, point.x);
            maxX = std::max(maxX, point.x);
            minY = std::min(minY, point.low);
            maxY = std::max(maxY, point.high);
            ++pointCount;
        }
    }

    std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + Fixed(WIDTH, 0) + " " + Fixed(HEIGHT, 0) +
        "\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">";
    svg += "<title>" + EscapeHtml(chart.title) + "</title>";
    svg += "<text class=\"title\" x=\"" + Fixed(LEFT) + "\" y=\"18\">" + EscapeHtml(chart.title) + "</text>";

    // Must come before the axes: without points the bounds are still infinite.
    if (pointCount == 0) {
        svg += "<text class=\"empty\" x=\"" + Fixed(WIDTH / 2) + "\" y=\"" + Fixed(HEIGHT / 2) +
            "\" text-anchor=\"middle\">no data to show</text></svg>";
        return svg;
    }

    Axis xAxis = NiceAxis(minX, maxX, 8, 1);  // levels are whole numbers
    Axis yAxis;
    if (chart.scale == ChartScale::Log10) {
        // Whole powers of ten, at most about eight of them labelled.
        yAxis.low = std::floor(minY);
        // For exponents from 2.3 to 13.1 low is 2, the span 12 and the step 2, giving ticks from 2
        // to 14. When every value is the same whole power the difference is 0, hence at least 1.
        double span = std::max(std::ceil(maxY) - yAxis.low, 1.0);
        yAxis.step = std::ceil(span / 8);
        yAxis.high = yAxis.low + std::ceil(span / yAxis.step) * yAxis.step;
    } else {
        // Zero stays in view: values from 40 to 47 get an axis from 0 to 50.
        yAxis = NiceAxis(std::min(minY, 0.0), std::max(maxY, 0.0), 5, 0);
    }
    auto px = [&](double x) { return LEFT + (x - xAxis.low) / (xAxis.high - xAxis.low) * plotWidth; };
    auto py = [&](double y) { return TOP + plotHeight - (y - yAxis.low) / (yAxis.high - yAxis.low) * plotHeight; };

    // Grid and tick labels. Ticks are counted rather than accumulated so rounding cannot skip the last.
    int yTicks = int(std::lround((yAxis.high - yAxis.low) / yAxis.step));
    for (int i = 0; i <= yTicks; ++i) {
        double y = yAxis.low + i * yAxis.step;
        std::string at = Fixed(py(y));
        svg += "<line class=\"grid\" x1=\"" + Fixed(LEFT) + "\" x2=\"" + Fixed(LEFT + plotWidth) + "\" y1=\"" + at +
            "\" y2=\"" + at + "\"/>";
        std::string label = chart.scale == ChartScale::Log10 ? PowerLabel(int(std::lround(y))) : TickLabel(y, yAxis);
        svg += "<text class=\"tick\" x=\"" + Fixed(LEFT - 6) + "\" y=\"" + Fixed(py(y) + 4) + "\" text-anchor=\"end\">" +
            label + "</text>";
    }
    int xTicks = int(std::lround((xAxis.high - xAxis.low) / xAxis.step));
    for (int i = 0; i <= xTicks; ++i) {
        double x = xAxis.low + i * xAxis.step;
        std::string at = Fixed(px(x));
        svg += "<line class=\"grid\" x1=\"" + at + "\" x2=\"" + at + "\" y1=\"" + Fixed(TOP) + "\" y2=\"" +
            Fixed(TOP + plotHeight) + "\"/>";
        svg += "<text class=\"tick\" x=\"" + at + "\" y=\"" + Fixed(TOP + plotHeight + 16) + "\" text-anchor=\"middle\">" +
            TickLabel(x, xAxis) + "</text>";
    }
    svg += "<rect class=\"frame\" x=\"" + Fixed(LEFT) + "\" y=\"" + Fixed(TOP) + "\" width=\"" + Fixed(plotWidth) +
        "\" height=\"" + Fixed(plotHeight) + "\"/>";
    svg += "<text class=\"label\" x=\"" + Fixed(LEFT + plotWidth / 2) + "\" y=\"" + Fixed(HEIGHT - 6) +
        "\" text-anchor=\"middle\">" + EscapeHtml(chart.xLabel) + "</text>";
    svg += "<text class=\"label\" transform=\"translate(14 " + Fixed(TOP + plotHeight / 2) +
        ") rotate(-90)\" text-anchor=\"middle\">" + EscapeHtml(chart.yLabel) + "</text>";

    // Bands first, so that every line stays on top of every band.
    for (const ChartSeries& series : chart.series) {
        bool spread = std::any_of(series.points.begin(), series.points.end(),
            [](const ChartPoint& point) { return point.high > point.low; });
        if (!spread)
            continue;
        // The outline runs along the highs from left to right and back along the lows, which
        // encloses the band only if the points are ordered by x.
        std::string outline;
        for (const ChartPoint& point : series.points)
            outline += Fixed(px(point.x)) + "," + Fixed(py(point.high)) + " ";
        for (auto point = series.points.rbegin(); point != series.points.rend(); ++point)
            outline += Fixed(px(point->x)) + "," + Fixed(py(point->low)) + " ";
        svg += "<polygon class=\"band\" fill=\"" + EscapeHtml(series.color) + "\" points=\"" + outline + "\"/>";
    }
    // This limit counts the points of the whole chart, while the one for visible dots applies to
    // each series: three series of 700 points lose all hover texts.
    bool hover = pointCount <= HOVER_POINTS_MAX;
    for (const ChartSeries& series : chart.series) {
        std::string color = EscapeHtml(series.color);
        std::string line;
        for (const ChartPoint& point : series.points)
            line += Fixed(px(point.x)) + "," + Fixed(py(point.mean)) + " ";
        svg += "<polyline class=\"line\" stroke=\"" + color + "\" points=\"" + line + "\"/>";
        if (!hover)
            continue;
        const char* dotClass = series.points.size() <= VISIBLE_DOTS_MAX ? "dot" : "dot hidden";
        for (const ChartPoint& point : series.points) {
            std::string tip = series.name + ", level " + ValueText(point.x, ChartScale::Linear) + ": " +
                ValueText(point.mean, chart.scale);
            if (point.samples > 1)
                tip += " (mean of " + std::to_string(point.samples) + "; " + ValueText(point.low, chart.scale) + " to " +
                    ValueText(point.high, chart.scale) + ")";
            svg += std::string("<circle class=\"") + dotClass + "\" fill=\"" + color + "\" cx=\"" + Fixed(px(point.x)) +
                "\" cy=\"" + Fixed(py(point.mean)) + "\" r=\"2.5\"><title>" + EscapeHtml(tip) + "</title></circle>";
        }
    }

    // Legend, right-aligned on the title line; a lone series is named by the title.
    double legendX = WIDTH - RIGHT;
    for (auto series = chart.series.rbegin(); chart.series.size() > 1 && series != chart.series.rend(); ++series) {
        // Text width is estimated at 7 units per byte. Going backwards from the right edge keeps
        // the series order: a last name of 4 bytes starts at 596 with its swatch at 580, and the
        // entry before it ends at 566.
        double textWidth = 7.0 * double(series->name.size());
        legendX -= textWidth;
        svg += "<text class=\"legend\" x=\"" + Fixed(legendX) + "\" y=\"18\">" + EscapeHtml(series->name) + "</text>";
        legendX -= 16;
        svg += "<rect x=\"" + Fixed(legendX) + "\" y=\"9\" width=\"11\" height=\"11\" rx=\"2\" fill=\"" +
            EscapeHtml(series->color) + "\"/>";
        legendX -= 14;
    }
    return svg + "</svg>";
}

}  // namespace kestrel::results
