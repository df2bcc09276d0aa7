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
        } else if (a == "--script") {
            if (!value(c.script))
                break;
        } else if (a == "--screenshot") {
            if (!value(c.screenshot))
                break;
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
        } else {
            c.error = "unknown option '" + a + "' (see --help)";
            break;
        }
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
  --script FILE         run an automation script (- for standard input); exit 0 at its end,
                        3 when a line fails
  --fps N               headless frames per second of simulated time (default 60)
  --screenshot FILE     at exit, save the last frame as a 1080x1920 PNG (headless runs draw it then)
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
  pref set KEY int|float|string VALUE, pref delete KEY, pref save
  dump                          print the state as one line of JSON
  quit                          end the run
)";
}

}  // namespace kestrel::app
