#include "app/CommandLine.h"

#include <charconv>

namespace kestrel::app {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& args)
{
    CommandLine c;
    c.arguments = args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            uint32_t seed = 0;
            if (!ParseNumber(v, seed)) {
                c.error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                break;
            }
            c.seed = seed;
        } else if (a == "--fps") {
            if (!value(v))
                break;
            if (!ParseNumber(v, c.fps) || c.fps <= 0 || c.fps > 1000) {
                c.error = "--fps needs a whole number from 1 to 1000, not '" + v + "'";
                break;
            }
        } else if (a == "--simulate") {
            c.simulate = true;
        } else if (a == "--max-level" || a == "--max-test-run" || a == "--sim-speed" || a == "--jobs") {
            if (!value(v))
                break;
            const int most = a == "--sim-speed" ? 100 : a == "--jobs" ? 256 : 1000000;
            int n = 0;
            if (!ParseNumber(v, n) || n < 1 || n > most) {
                c.error = a + " needs a whole number from 1 to " + std::to_string(most) + ", not '" + v + "'";
                break;
            }
            if (a == "--jobs")
                c.jobs = n;
            else
                (a == "--max-level" ? c.maxLevel : a == "--max-test-run" ? c.maxTestRun : c.simSpeed) = n;
        } else if (a == "--buy-attacker-chance" || a == "--buy-shooter-chance" || a == "--merge-chance" ||
                   a == "--move-chance") {
            if (!value(v))
                break;
            float p = 0;
            if (!ParseNumber(v, p) || !(p >= 0 && p <= 1)) {
                c.error = a + " needs a chance from 0 to 1 (a point as the decimal separator), not '" + v + "'";
                break;
            }
            (a == "--buy-attacker-chance" ? c.buyAttackerChance
             : a == "--buy-shooter-chance" ? c.buyShooterChance
             : a == "--merge-chance"       ? c.mergeChance
                                           : c.moveChance) = p;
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
    if (c.error.empty()) {
        const bool simulatorSettings = c.maxLevel || c.maxTestRun || c.simSpeed || c.buyAttackerChance ||
                                       c.buyShooterChance || c.mergeChance || c.moveChance || c.jobs > 1;
        if (simulatorSettings && !c.simulate)
            c.error = "the simulator's settings and --jobs need --simulate";
        else if (c.simulate && !c.script.empty())
            c.error = "--simulate and --script cannot be combined";
    }
    return c;
}

std::string CommandLine::Usage()
{
    return R"(Usage: kestrel [options]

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
    --max-level N         levels per test run (stored; default 200)
    --max-test-run M      test runs per simulation (stored; default 25)
    --sim-speed S         battle speed while simulating, 1 to 100 (stored; default 2)
    --buy-attacker-chance P, --buy-shooter-chance P, --merge-chance P, --move-chance P
                          chance of each further purchase, merge or move, 0 to 1 (stored; default 0.9)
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
}

}  // namespace kestrel::app
