#pragma once
// The automation script: one command a line, run against the app's engine. Together with the dump
// this is the game's stable black-box interface: commands are added, never renamed.
#include <istream>
#include <string>

namespace kestrel::app {

class App;

class AutomationScript {
public:
    explicit AutomationScript(App& app) : app(app) {}
    // Runs a script file ("-" for standard input). Returns the exit status: 0, or 3 when a line failed.
    int RunFile(const std::string& path);
    int Run(std::istream& in);
    // Runs one command; returns an error text, empty on success. Sets quitRequested on "quit".
    std::string Execute(const std::string& line);
    bool quitRequested = false;

private:
    std::string RunFrames(int count);
    std::string Wait(double seconds);
    std::string UntilState(const std::string& names, double timeout);
    std::string UntilScene(const std::string& name, double timeout);
    std::string Press(const std::string& name);
    std::string Pointer(const std::string& kind, float x, float y);
    std::string Pref(const std::string& rest);
    std::string Spawn(const std::string& side, const std::string& idText, const std::string& cellText);
    std::string Drag(const std::string& fromText, const std::string& toText);
    std::string Type(const std::string& name, const std::string& text);
    std::string Ad(const std::string& action);
    App& app;
};

}  // namespace kestrel::app
