/*
 * Turns the command-line arguments into a ServerOptions, starting from its defaults and stopping
 * at the first mistake, which comes back as a message instead of an exception. One pass over the
 * arguments stores each value, with the listening address split and checked on the way. What
 * depends on several options at once, the certificate and key, waits until the pass is over. A
 * request for help skips those last checks.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <fstream>
#include <optional>

namespace kestrel::results {

const char* const SERVER_USAGE =
    "usage: kestrel-results [--listen ADDR:PORT] [--db FILE] [--cert FILE --key FILE]\n"
    "\n"
    "Stores the levels the balance simulator reports and shows them as charts.\n"
    "\n"
    "  --listen ADDR:PORT  address to listen on (default 127.0.0.1:8765; port 0 picks a free one;\n"
    "                      an IPv6 address goes in brackets, [::1]:8765)\n"
    "  --db FILE           SQLite database of the records (default kestrel-results.sqlite)\n"
    "  --cert FILE         PEM certificate chain: serve HTTPS (needs --key)\n"
    "  --key FILE          PEM private key of the certificate\n"
    "  --help              show this text\n"
    "\n"
    "Reports:  POST /webgl/GameSimulator/saveWin.php (form)\n"
    "Page:     GET /  or  GET /?run=TESTRUNID\n"
    "Export:   GET /runs.csv\n";

namespace {

bool ParseListen(std::string_view text, ServerOptions& options)
{
    // The last colon splits host from port, since an IPv6 host has colons of its own: '[::1]:8765'
    // gives '[::1]' and '8765', and the brackets are then dropped. Without them '::1:8765' is
    // refused.
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon + 1 == text.size())
        return false;
    std::string_view host = text.substr(0, colon);
    std::string_view port = text.substr(colon + 1);
    if (host.starts_with('[') && host.ends_with(']'))
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string_view::npos)
        return false;  // an IPv6 address without brackets
    int number = -1;
    // from_chars takes no leading blanks or plus sign and stops at the first non-digit, so '80x'
    // fails the end test, and a number too large for int sets the error. The options change only
    // after these checks pass.
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (host.empty() || error != std::errc() || end != port.data() + port.size() || number < 0 || number > 65535)
        return false;
    options.host = std::string(host);
    options.port = number;
    return true;
}

bool Readable(const std::string& path) { return std::ifstream(path).good(); }

}  // namespace

OptionsReading ParseServerOptions(const std::vector<std::string_view>& arguments)
{
    OptionsReading reading;
    ServerOptions& options = reading.options;
    auto fail = [&reading](std::string message) {
        reading.error = std::move(message);
        return reading;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // The first '=' ends the name, so a value may contain more of them. '--db=' yields a value
        // that is present but empty, which is refused below rather than filled from the next
        // argument.
        if (std::size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name != "--listen" && name != "--db" && name != "--cert" && name != "--key")
            return fail("unknown option '" + std::string(argument) + "'");
        if (!value) {
            if (i + 1 == arguments.size())
                return fail("option " + std::string(name) + " needs a value");
            value = arguments[++i];
        }
        if (name == "--listen") {
            if (!ParseListen(*value, options))
                return fail("--listen: '" + std::string(*value) + "' is not ADDR:PORT with a port from 0 to 65535");
        } else if (value->empty()) {
            return fail("option " + std::string(name) + " needs a value");
        } else if (name == "--db") {
            options.databasePath = std::string(*value);
        } else if (name == "--cert") {
            options.certificatePath = std::string(*value);
        } else {
            options.keyPath = std::string(*value);
        }
    }
    if (options.help)
        return reading;
    if (options.certificatePath.empty() != options.keyPath.empty())
        return fail("--cert and --key go together");
    // Both paths are empty or both are set by now. Opening the files here lets a bad path be
    // reported by name; their contents are not looked at.
    for (const std::string* path : {&options.certificatePath, &options.keyPath})
        if (!path->empty() && !Readable(*path))
            return fail("cannot read '" + *path + "'");
    return reading;
}

}  // namespace kestrel::results
