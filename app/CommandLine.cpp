/*
 * Turns the argument list into a CommandLine value and builds the help text. Parse walks the list
 * once, handles the fixed options itself and looks other names up in the simulator's settings
 * table. The same table supplies the range check, the error text and the help entry of its
 * options, so these agree without any edit here. Problems go into the error field: the walk stops
 * at the first one, and the fields then hold only what was read before it. Rules that concern
 * several options are checked after the walk, because options may come in any order.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <optional>

#include "engine/platform/DeviceNumberFormat.h"

namespace kestrel::app {
namespace {

// The whole text has to be the number. For an int, "60x" and "12.5" both stop before the end and
// are refused, as are an empty text, a leading space or plus sign, and a value too large for T. On
// "60x" the 60 has already been written to `out` when false is returned, so callers must go by the
// result and not by `out`.
template <class T>
bool ParseNumber(const std::string& text, T& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The row of the settings table whose option is `name`, or null.
const TovikKestrel::SettingRow* SettingOf(const std::string& name)
{
    // Rows without an option have a null name, which must be tested first: comparing a std::string
    // with a null pointer is undefined. Parse keeps the returned address in simulatorSettings, so
    // the table's rows must outlive the CommandLine.
    for (const TovikKestrel::SettingRow& row : TovikKestrel::SettingRows())
        if (row.option.name && name == row.option.name)
            return &row;
    return nullptr;
}

// The option's value as a number of the row's kind within the option's range; unset otherwise.
std::optional<double> ParseSetting(const TovikKestrel::SettingRow& row, const std::string& text)
{
    double number = 0;
    // Reading into an int makes a text such as "2.5" an error here instead of a silently shortened
    // 2.
    if (row.kind == TovikKestrel::SettingKind::WholeNumber) {
        int n = 0;
        if (!ParseNumber(text, n))
            return std::nullopt;
        number = n;
    } else {
        // The text is rounded to single precision before it is widened: "0.1" becomes about
        // 0.1000000015, and that is the number the range check sees and the caller gets.
        float p = 0;
        if (!ParseNumber(text, p))
            return std::nullopt;
        number = p;
    }
    // The test is phrased as "not inside" because from_chars also accepts "nan". NaN fails both
    // comparisons and is refused here, while a test for "below or above" would let it pass. Both
    // limits belong to the range.
    if (!(number >= row.option.lowest && number <= row.option.highest))
        return std::nullopt;
    return number;
}

std::string Number(double value) { return DeviceNumberFormat::Invariant().FormatDecimal(value); }

// Takes its limits from the same row that ParseSetting checks against, so the message always names
// the range that was applied.
std::string NumberNeeded(const TovikKestrel::SettingRow& row)
{
    const std::string range = " from " + Number(row.option.lowest) + " to " + Number(row.option.highest);
    if (row.kind == TovikKestrel::SettingKind::WholeNumber)
        return "a whole number" + range;
    return "a number" + range + " (a point as the decimal separator)";
}

// The simulator's options, one entry each, in the table's order and in the layout of the rest of
// the help: the option and its value, then what it sets from the 27th column. No final line break.
std::string SettingOptionsHelp()
{
    constexpr size_t HELP_COLUMN = 26;
    std::string help;
    for (const TovikKestrel::SettingRow& row : TovikKestrel::SettingRows()) {
        if (!row.option.name)
            continue;
        std::string line = std::string("    ") + row.option.name + " " + row.option.value;
        // Pads the option up to the help column: a line of 20 characters gets 6 spaces. One of 26
        // or more has no room left for a gap, so its help text starts on a new line behind 26
        // spaces.
        line += line.size() < HELP_COLUMN ? std::string(HELP_COLUMN - line.size(), ' ')
                                          : "\n" + std::string(HELP_COLUMN, ' ');
        if (!help.empty())
            help += "\n";
        help += line + row.option.help + ", " + Number(row.option.lowest) + " to " + Number(row.option.highest) +
                " (stored; default " + Number(row.localDefault) + ")";
    }
    return help;
}

// --help: this text, the simulator's options from the settings table, then USAGE_TAIL (which
// begins with the line break after the last of them).
constexpr const char* USAGE_HEAD = R"(Usage: kestrel [options]

Kestrel: buy attackers and shooters, merge equal units, and watch the armies fight.
Without --headless the game opens in a window: play it with the mouse or a touch screen.

Options:
  --headless            run without a window or audio device; frames are stepped back to back
                        (a window needs a display; its font comes from KESTREL_FONT_DIR or
                        /usr/share/fonts/truetype/dejavu)
  --data-dir DIR        folder of the progress store (DIR/prefs.sqlite), the log and every file
                        the game writes (default $XDG_DATA_HOME/kestrel or ~/.local/share/kestrel)
  --seed N              seed of the random source (default: from the clock, written to the log)
  --remote-config SRC   remote configuration document: a file, file://, http:// or https:// address
                        (default: the bundled assets/remote-config.json)
  --review-service ok|fail=CODE
                        the store's review prompt: ok (default) shows it (a dialog in the window, a
                        log line headless); fail=CODE makes every request fail with CODE, one of
                        StoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow
  --script FILE         run an automation script (- for standard input); exit 0 at its end,
                        3 when a line fails
  --ad-network fill=F,load=S,watch=S
                        the local ad network: the chance F (0 to 1) that an ad request fills, the
                        seconds S a request takes, the seconds S a full-screen ad runs before it
                        ends by itself (default fill=0.9,load=1,watch=5; any of the three may be
                        given). fill=0 shows no ads at all
  --fps N               headless frames per second of simulated time (default 60)
  --screenshot FILE     at exit, save the last frame as a 1080x1920 PNG (headless runs draw it then)
  --simulate            run the balance simulator until it stops, print each won level's result
                        line ("w Id=...") and exit 0. A running (interrupted) simulation resumes
                        under its id; one that has ended is reset (as the panel's reset-run button
                        does) and a new one plays its test runs under a new id. With these settings:
)";

constexpr const char* USAGE_TAIL = R"(
    --jobs N              N simulations side by side, each a process of its own with the data folder
                          DIR/job-K (K = 1..N) under --data-dir and the seed --seed + K; the log
                          ends with one summary line over all of them (levels won, levels per
                          second in all, the multiple of the game's clock)
  --sim-server URL      address of the results server the simulator reports to; reports go to
                        URL/webgl/GameSimulator/saveWin.php (default http://127.0.0.1:8765/)
  --version             print the version and exit
  --help                print this help and exit

Automation script: one command a line; blank lines and lines starting with # are skipped.
  frames N                      run N frames
  wait S                        run frames until S more seconds of unscaled time have passed
  until state NAME[,NAME...] [S]  run frames until the match state is one of the names
  until scene NAME [S]          run frames until a load of scene NAME has run its first frame
  press NAME                    press and release the active button named NAME (or bound to NAME)
  drag FROM TO                  drag with the pointer from friend cell FROM to friend cell TO
  pointer down|move|up X Y      the raw pointer in pixels of the 1080x1920 screen, one frame each
  screenshot FILE               save the current frame as a 1080x1920 PNG (takes no frame)
  type NAME TEXT                set the text of the active input field NAME as typing would (no frame)
  pref set KEY int|float|string VALUE, pref delete KEY, pref save
  ad finish|close|click         the full-screen ad up now: watched to the end (its reward, if it is
                                rewarded, then closed), closed now without a reward, or clicked
                                (with no full-screen ad up, click clicks the banner); one frame
  dump                          print the state as one line of JSON
  quit                          end the run
)";

}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& args)
{
    CommandLine c;
    c.arguments = args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value, whatever it looks like: after "--script", even
        // "--headless" is read as a file name. Moving `i` here keeps the loop from reading the
        // value as an option. `a` stays bound to the option's own element, so messages built later
        // still name the option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                c.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            c.headless = true;
        } else if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--version") {
            c.version = true;
        } else if (a == "--data-dir") {
            if (!value(c.dataDir))
                break;
        } else if (a == "--remote-config") {
            if (!value(c.remoteConfig))
                break;
        } else if (a == "--review-service") {
            if (!value(v))
                break;
            // The result may overwrite the error field directly, since the walk ends at the first
            // error and the field is still empty here. An empty text means the setting was
            // accepted.
            c.error = sdk::ReviewService::ParseSetting(v, c.reviewFailure);
            if (!c.error.empty())
                break;
        } else if (a == "--script") {
            if (!value(c.script))
                break;
        } else if (a == "--screenshot") {
            if (!value(c.screenshot))
                break;
        } else if (a == "--ad-network") {
            if (!value(v))
                break;
            if (auto error = c.adNetwork.Parse(v)) {
                c.error = "--ad-network: " + *error;
                break;
            }
        } else if (a == "--seed") {
            if (!value(v))
                break;
            // With an unsigned type from_chars takes no minus sign, so "-1" is refused instead of
            // wrapping, and 4294967296 fails as out of range. The seed is stored only after that,
            // so a seed of 0 stays distinct from none given.
            uint32_t seed = 0;
            if (!ParseNumber(v, seed)) {
                c.error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                break;
            }
            c.seed = seed;
        } else if (a == "--fps") {
            if (!value(v))
                break;
            // The number is parsed straight into the field, so after "--fps 0" the field holds 0
            // beside the error. Callers have to look at the error before they use the other
            // fields.
            if (!ParseNumber(v, c.fps) || c.fps <= 0 || c.fps > 1000) {
                c.error = "--fps needs a whole number from 1 to 1000, not '" + v + "'";
                break;
            }
        } else if (a == "--simulate") {
            c.simulate = true;
        } else if (a == "--jobs") {
            if (!value(v))
                break;
            int jobs = 0;
            if (!ParseNumber(v, jobs) || jobs < 1 || jobs > 256) {
                c.error = "--jobs needs a whole number from 1 to 256, not '" + v + "'";
                break;
            }
            // The table is asked after the names above, so each of those wins over a row with the
            // same option name. A name that is not in the table falls through to the tests below.
            c.jobs = jobs;
        } else if (const TovikKestrel::SettingRow* row = SettingOf(a)) {
            if (!value(v))
                break;
            std::optional<double> number = ParseSetting(*row, v);
            if (!number) {
                c.error = a + " needs " + NumberNeeded(*row) + ", not '" + v + "'";
                break;
            }
            c.simulatorSettings.push_back({row, *number});
        } else if (a == "--sim-server") {
            if (!value(c.simServer))
                break;
            if (c.simServer.rfind("http://", 0) != 0 && c.simServer.rfind("https://", 0) != 0) {
                c.error = "--sim-server needs an http:// or https:// address, not '" + c.simServer + "'";
                break;
            }
        } else {
            c.error = "unknown option '" + a + "' (see --help)";
            break;
        }
    }
    // Runs only when the walk succeeded, so the first error is not replaced by a later one.
    // "--jobs 1" passes without --simulate because it equals the default and cannot be told from
    // an absent option.
    if (c.error.empty()) {
        const bool simulatorSettings = !c.simulatorSettings.empty() || c.jobs > 1;
        if (simulatorSettings && !c.simulate)
            c.error = "the simulator's settings and --jobs need --simulate";
        else if (c.simulate && !c.script.empty())
            c.error = "--simulate and --script cannot be combined";
    }
    return c;
}

std::string CommandLine::Usage() { return USAGE_HEAD + SettingOptionsHelp() + USAGE_TAIL; }

}  // namespace kestrel::app
