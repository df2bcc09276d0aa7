// Kestrel: parses the command line and hands over to the app.
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    kestrel::app::CommandLine options = kestrel::app::CommandLine::Parse(args);
    if (!options.error.empty()) {
        std::cerr << "kestrel: " << options.error << "\n";
        return 2;
    }
    kestrel::app::App app(std::move(options));
    return app.Run();
}
