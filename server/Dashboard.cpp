/*
 * Builds the results page as one HTML string. RenderDashboard writes the frame, then RunDetail for
 * the chosen run and RunList for the runs there are. RunDetail sums up the records, has Series
 * group them by level for the charts that RenderSvgChart draws, and ends with two SettingsTable
 * calls. The functions share no mutable state and pass HTML back by value. Records must be in
 * order of arrival, because the first and last ones supply the received times and the latest
 * settings.
 */
#include "server/Dashboard.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "server/HtmlText.h"
#include "server/SvgChart.h"

namespace kestrel::results {

namespace {

// These positions are worked out at compile time and index the values of a record, so the
// functions below do no lookup by name while they run.
constexpr std::size_t TEST_RUN = FieldIndex("testRun");
constexpr std::size_t LEVEL = FieldIndex("level");
constexpr std::size_t FRIEND_HEALTH = FieldIndex("FriendHealth");
constexpr std::size_t ENEMY_HEALTH = FieldIndex("EnemyHealth");
constexpr std::size_t TRIAL_NUMBER = FieldIndex("trialNumber");
constexpr std::size_t LEVEL_DURATION = FieldIndex("levelDuration");
constexpr std::size_t UNLOCKED_PLAYERS = FieldIndex("UnlockedPlayers");
constexpr std::size_t PLAYER_COINS = FieldIndex("PlayerCoins");
constexpr std::size_t PLAYER_UNIT = FieldIndex("PlayerUnit");

// This goes into the style element unescaped. Class names such as chosen, note, settings and
// varied are written out again in the functions below, so renaming one means changing both places.
constexpr const char* STYLE = R"CSS(
body{font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;margin:0;background:#f4f5f7;color:#1d2330}
header{background:#1d2330;color:#fff;padding:14px 24px;display:flex;align-items:baseline;gap:24px}
header h1{font-size:18px;margin:0;font-weight:600}
header a{color:#9cc3ff}
main{padding:16px 24px;max-width:1400px}
section{background:#fff;border-radius:8px;box-shadow:0 1px 3px rgba(0,0,0,.08);padding:14px 18px;margin-bottom:16px}
h2{font-size:16px;margin:0 0 10px}
h3{font-size:14px;margin:0 0 6px}
table{border-collapse:collapse}
th,td{padding:4px 10px;text-align:left;border-bottom:1px solid #e6e8ec}
th{font-weight:600;color:#4a5263;background:#fafbfc}
td.n{text-align:right;font-variant-numeric:tabular-nums}
tr.chosen td{background:#eaf2ff;font-weight:600}
.runs{max-height:320px;overflow:auto}
.note{color:#5d6575;margin:4px 0 10px}
.message{font-size:15px;color:#5d6575}
.charts{display:grid;grid-template-columns:repeat(auto-fill,minmax(520px,1fr));gap:12px}
.chart{width:100%;height:auto;background:#fff}
.chart .title{font-size:13px;font-weight:600;fill:#1d2330}
.chart .tick{font-size:10px;fill:#5d6575}
.chart .label{font-size:11px;fill:#4a5263}
.chart .legend{font-size:11px;fill:#1d2330}
.chart .empty{font-size:13px;fill:#8a91a0}
.chart .grid{stroke:#e6e8ec;stroke-width:1}
.chart .frame{fill:none;stroke:#c3c8d1}
.chart .band{opacity:.18;stroke:none}
.chart .line{fill:none;stroke-width:1.8;stroke-linejoin:round}
.chart .dot.hidden{fill-opacity:0}
.chart .dot:hover{fill-opacity:1;stroke:#1d2330}
.settings{display:flex;flex-wrap:wrap;gap:28px}
.varied{color:#b5540b;font-size:12px}
)CSS";

// Shown as "2024-05-01 12:34:56 UTC" from the stored "2024-05-01T12:34:56.789Z".
std::string ShortTime(const std::string& stamp)
{
    // The length test comes first, so that index 10 exists and both substrings are complete: 19
    // characters reach to the end of the seconds. Text of another shape is shown as it was stored.
    if (stamp.size() < 19 || stamp[10] != 'T')
        return stamp;
    return stamp.substr(0, 10) + " " + stamp.substr(11, 8) + " UTC";
}

// The string is what remains once both number types are ruled out; std::get would throw for
// anything else. The result is not HTML-escaped, which is left to the caller.
std::string ValueText(const FieldValue& value)
{
    if (auto* whole = std::get_if<std::int64_t>(&value))
        return std::to_string(*whole);
    if (auto* decimal = std::get_if<double>(&value))
        return FormatDecimal(*decimal);
    return std::get<std::string>(value);
}

std::string Range(std::int64_t low, std::int64_t high)
{
    // Equal ends collapse to one number: 3 and 3 give 3, while 1 and 12 give 1–12. The three bytes
    // are the en dash in UTF-8, the charset the page declares.
    return low == high ? std::to_string(low) : std::to_string(low) + "\xE2\x80\x93" + std::to_string(high);
}

// A series' value of one record; none leaves the record out of that series.
using Measure = std::function<std::optional<double>(const ResultRecord&)>;

Measure FieldMeasure(std::size_t field)
{
    // The field index is captured by value, because the measure is called after this function has
    // returned. It yields a value for each record, so none is left out.
    return [field](const ResultRecord& record) { return std::optional<double>(record.Number(field)); };
}

// Held coins are PlayerCoins in the scale 10^PlayerUnit; plotted as their logarithm, since they
// grow by orders of magnitude over a run. Nothing to plot for none at all.
std::optional<double> CoinsLog10(const ResultRecord& record)
{
    double coins = record.Decimal(PLAYER_COINS);
    // Written as a negated comparison so that a NaN is left out too, along with zero and negative
    // amounts, which have no logarithm.
    if (!(coins > 0))
        return std::nullopt;
    // Adding the exponent gives the logarithm of the product without forming the product, which
    // could overflow a double. For example, 2.5 coins with unit 6 give about 0.398 + 6 = 6.398.
    return std::log10(coins) + double(record.Whole(PLAYER_UNIT));
}

// Mean, lowest and highest value per level over all the run's records (one per test run when
// each level was reported once).
ChartSeries Series(const std::vector<StoredRecord>& records, std::string name, std::string color, const Measure& measure)
{
    // The ordered map yields the points by rising level, whatever order the records came in. A
    // level gets an entry only together with its first value, so the division and the dereferenced
    // minimum and maximum below never meet an empty list.
    std::map<std::int64_t, std::vector<double>> byLevel;
    for (const StoredRecord& row : records)
        if (auto value = measure(row.record))
            byLevel[row.record.Whole(LEVEL)].push_back(*value);
    ChartSeries series{std::move(name), std::move(color), {}};
    for (const auto& [level, values] : byLevel) {
        // The mean is taken over what the measure returned. For coins that is a mean of
        // logarithms: 10 and 1000 coins average to 2, which stands for 100 coins and not 505.
        double sum = 0;
        for (double value : values)
            sum += value;
        auto [low, high] = std::minmax_element(values.begin(), values.end());
        // Values 4, 6 and 11 at level 3 give the point 3, 7, 4, 11, 3: level, mean, lowest,
        // highest and number of values.
        series.points.push_back({double(level), sum / double(values.size()), *low, *high, int(values.size())});
    }
    return series;
}

std::string RunList(const std::vector<RunSummary>& runs, const std::optional<std::string>& chosen)
{
    std::string html = "<section><h2>Simulations</h2><div class=\"runs\"><table><thead><tr><th>TestRunId</th>"
        "<th>Records</th><th>Test runs</th><th>Levels</th><th>Last record</th></tr></thead><tbody>";
    for (const RunSummary& run : runs) {
        // The optional is tested before it is read; with no run chosen, no row is marked.
        bool isChosen = chosen && *chosen == run.testRunId;
        html += isChosen ? "<tr class=\"chosen\">" : "<tr>";
        // The id is encoded for the query string first and then escaped for the attribute around
        // it. The visible text is only escaped, so it reads as the plain id.
        html += "<td><a href=\"/?run=" + EscapeHtml(EncodeUrlComponent(run.testRunId)) + "\">" + EscapeHtml(run.testRunId) +
            "</a></td>";
        html += "<td class=\"n\">" + std::to_string(run.records) + "</td><td class=\"n\">" + std::to_string(run.testRuns) +
            "</td><td class=\"n\">" + Range(run.firstLevel, run.lastLevel) + "</td><td>" +
            EscapeHtml(ShortTime(run.lastReceivedAt)) + "</td></tr>";
    }
    return html + "</tbody></table></div></section>";
}

// One table of fields from the latest record, marking those that changed during the run.
std::string SettingsTable(const std::vector<StoredRecord>& records, std::size_t first, std::size_t end, const char* title)
{
    // Needs at least one record, since back() on an empty vector is undefined. RunDetail returns
    // early in that case.
    const ResultRecord& latest = records.back().record;
    std::string html = std::string("<div><h3>") + title + "</h3><table><tbody>";
    for (std::size_t field = first; field < end; ++field) {
        // Both ends start at the latest value, so they differ only if some other record differs
        // from it. A setting that went 5, 7, 5 is still marked, as 5 to 7, although its latest
        // value equals its first.
        double low = latest.Number(field), high = low;
        for (const StoredRecord& row : records) {
            low = std::min(low, row.record.Number(field));
            high = std::max(high, row.record.Number(field));
        }
        html += "<tr><th>" + std::string(RESULT_FIELDS[field].name) + "</th><td class=\"n\">" +
            EscapeHtml(ValueText(latest.values[field])) + "</td><td>";
        if (low != high)
            html += "<span class=\"varied\">varied in this run: " + FormatDecimal(low) + " to " + FormatDecimal(high) +
                "</span>";
        html += "</td></tr>";
    }
    return html + "</tbody></table></div>";
}

std::string RunDetail(const std::string& runId, const std::vector<StoredRecord>& records)
{
    std::string html = "<section><h2>Simulation " + EscapeHtml(runId) + "</h2>";
    // Must come before the code below, which uses front(), back() and the first element of the
    // set. The section is closed here, so the page stays well formed.
    if (records.empty())
        return html + "<p class=\"message\">No records for this TestRunId.</p></section>";

    // The ordered set counts each test run once and keeps the lowest first and the highest last,
    // which the range below relies on.
    std::set<std::int64_t> testRuns;
    std::int64_t firstLevel = records.front().record.Whole(LEVEL), lastLevel = firstLevel;
    for (const StoredRecord& row : records) {
        testRuns.insert(row.record.Whole(TEST_RUN));
        firstLevel = std::min(firstLevel, row.record.Whole(LEVEL));
        lastLevel = std::max(lastLevel, row.record.Whole(LEVEL));
    }
    // The range can have gaps, so the count is given as well: test runs 1, 2 and 5 read as 1–5 (3
    // in all).
    html += "<p class=\"note\">" + std::to_string(records.size()) + " records; test run" +
        (testRuns.size() > 1 ? "s " : " ") + Range(*testRuns.begin(), *testRuns.rbegin()) + " (" +
        std::to_string(testRuns.size()) + " in all); levels " + Range(firstLevel, lastLevel) + "; received " +
        EscapeHtml(ShortTime(records.front().receivedAt)) + " to " + EscapeHtml(ShortTime(records.back().receivedAt)) + ".";
    if (testRuns.size() > 1)
        html += " Lines show the mean per level over the test runs, pale bands the lowest to highest value.";
    html += "</p><div class=\"charts\">";

    // The values handed to the Log10 chart are already logarithms. A level at which no record has
    // coins lacks a point in that chart only; the other measures still supply theirs.
    std::vector<Chart> charts = {
        {"Trials per level", "level", "trials", ChartScale::Linear,
            {Series(records, "trials", "#3b6fd6", FieldMeasure(TRIAL_NUMBER))}},
        {"Coins held after the level", "level", "coins (log scale)", ChartScale::Log10,
            {Series(records, "coins", "#c98a12", CoinsLog10)}},
        {"Army health after the buy phase", "level", "total health", ChartScale::Linear,
            {Series(records, "friend", "#2e9e5b", FieldMeasure(FRIEND_HEALTH)),
                Series(records, "enemy", "#d64541", FieldMeasure(ENEMY_HEALTH))}},
        {"Unlocked characters", "level", "characters", ChartScale::Linear,
            {Series(records, "unlocked", "#7b52c7", FieldMeasure(UNLOCKED_PLAYERS))}},
        {"Level duration", "level", "seconds", ChartScale::Linear,
            {Series(records, "duration", "#1f8a99", FieldMeasure(LEVEL_DURATION))}},
    };
    for (const Chart& chart : charts)
        html += RenderSvgChart(chart);
    html += "</div></section>";

    html += "<section><h2>Settings of the latest record</h2><div class=\"settings\">";
    // The end index is exclusive, so the two tables meet at FIRST_BALANCE_FIELD without repeating
    // or skipping a field.
    html += SettingsTable(records, FIRST_SETTING_FIELD, FIRST_BALANCE_FIELD, "Simulator");
    html += SettingsTable(records, FIRST_BALANCE_FIELD, RESULT_FIELD_COUNT, "Balance parameters");
    return html + "</div></section>";
}

}  // namespace

std::string RenderDashboard(const std::vector<RunSummary>& runs, const std::optional<std::string>& chosenRunId,
    const std::vector<StoredRecord>& records)
{
    // The title is put together raw and escaped once where it enters the page; escaping the id
    // here as well would show entities in the browser tab.
    std::string title = "Kestrel balance results";
    if (chosenRunId)
        title += " \xE2\x80\x93 " + *chosenRunId;
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
        EscapeHtml(title) + "</title><style>" + STYLE + "</style></head><body>";
    html += "<header><h1>Kestrel balance results</h1><a href=\"/\">latest run</a>"
        "<a href=\"/runs.csv\">all records as CSV</a></header><main>";
    // Both lists must be empty for this message. If there are runs but the chosen id has no
    // records, RunDetail says so and the list still follows.
    if (runs.empty() && records.empty()) {
        html += "<section><p class=\"message\">No records yet. Point the simulator at this server and win a level."
            "</p></section>";
    } else {
        if (chosenRunId)
            html += RunDetail(*chosenRunId, records);
        html += RunList(runs, chosenRunId);
    }
    return html + "</main></body></html>\n";
}

}  // namespace kestrel::results
