/*
 * Drives the app from a text script of one command per line, for repeatable runs without a player.
 * Run reads and counts the lines, Execute splits off the command word and hands the rest to a
 * handler, and most handlers advance the game through App::StepFrame. Handlers answer with a text:
 * empty means go on, anything else stops the script with status 3. Conditions that need not end a
 * run, such as a button that is not there, are warned about on stderr and answered with the empty
 * text. Engine::Scope is held around lookups of game objects.
 */
#include "app/AutomationScript.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "app/App.h"
#include "app/StateDump.h"
#include "engine/ui/EventSystem.h"
#include "engine/render/Camera.h"
#include "engine/text/Trim.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "sdk/ads/LocalAdNetwork.h"

namespace kestrel::app {
namespace {

// A finite number; a point is the decimal separator here, whatever the locale.
bool ParseDouble(const std::string& text, double& out)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> out;
    // The eof test demands that the number used up the whole text: "5x" stops at the x and is
    // refused, and so is "5 " with its trailing blank. Empty text fails in the extraction itself.
    return !in.fail() && in.eof() && std::isfinite(out);
}

// A finite number that a float holds without turning into infinity.
bool ParseFloat(const std::string& text, float& out)
{
    double wide = 0;
    // The range is checked before narrowing, because converting a double beyond the float range is
    // undefined. "1e39" is a good double but is refused here, as a float ends near 3.4e38. On
    // failure out keeps its old value.
    if (!ParseDouble(text, wide) || std::abs(wide) > double(std::numeric_limits<float>::max()))
        return false;
    out = float(wide);
    return true;
}

// Whole numbers only: "12.5" leaves characters unread and is refused, and a value too large for
// long long sets the fail bit. On failure out may have been overwritten, so callers must not use
// it then.
bool ParseInt(const std::string& text, long long& out)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> out;
    return !in.fail() && in.eof();
}

// The match controller and its board, or why a board command cannot run now.
std::string FindBoard(Engine& e, TovikKestrel::GameManager*& gm)
{
    // gm is written even when an error comes back, and may then be null or have no board. Callers
    // hold an Engine::Scope and test the returned text before touching gm.
    gm = e.Instance<TovikKestrel::GameManager>();
    if (!gm || !gm->board)
        return "no board: the game scene is not running (try 'until scene LumoMyLevel' first)";
    return "";
}

// Accepts 0 to CellCount() - 1, so a board of 20 cells takes "0" to "19". The number is parsed
// into a local, which leaves cell untouched on failure. Whether the cell belongs to a given half
// is not tested here; Spawn asks GridAt for that.
bool ParseCell(const std::string& text, const TovikKestrel::Board& board, int& cell)
{
    long long n = -1;
    if (!ParseInt(text, n) || n < 0 || n >= board.CellCount())
        return false;
    cell = int(n);
    return true;
}

}  // namespace

int AutomationScript::RunFile(const std::string& path)
{
    if (path == "-")
        return Run(std::cin);
    // A folder opens like a file here and reads as empty: it would pass for a script that does nothing.
    std::error_code error;
    // With the error_code overload a missing path does not throw; it counts as no folder and is
    // reported by the failed open below.
    if (std::filesystem::is_directory(path, error)) {
        std::cerr << "kestrel: the script " << path << " is a folder, not a file\n";
        return 3;
    }
    std::ifstream in(path);
    if (!in) {
        std::cerr << "kestrel: cannot open the script " << path << "\n";
        return 3;
    }
    return Run(in);
}

int AutomationScript::Run(std::istream& in)
{
    std::string raw;
    int number = 0;
    // The quit tests come before getline, so after a quit command or a closed window no further
    // line is read and the run still ends with status 0.
    while (!quitRequested && !app.QuitRequested() && std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the number in an error message matches the
        // one an editor shows.
        ++number;
        const std::string line(TrimBlanks(raw));
        if (line.empty() || line[0] == '#')
            continue;
        std::string error = Execute(line);
        if (!error.empty()) {
            std::cerr << "kestrel: script line " << number << " failed: " << line << "\n  " << error << "\n";
            return 3;
        }
    }
    // getline ends the loop in the same way at the end of the input and on a read error. Without
    // this test a script cut short by an error would pass as completed.
    if (in.bad()) {
        std::cerr << "kestrel: the script could not be read after line " << number << "\n";
        return 3;
    }
    return 0;
}

std::string AutomationScript::Execute(const std::string& line)
{
    // The command word is cut off and the trimmed remainder is kept in two forms: rest for
    // commands that take it whole, args for those that take it word by word. So "press" accepts a
    // name with blanks and "frames 5 6" is an error, while surplus words after "drag 1 2" are
    // ignored.
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string rest;
    std::getline(words, rest);
    rest = std::string(TrimBlanks(rest));
    std::istringstream args(rest);

    if (command == "frames") {
        long long n = 0;
        // The upper bound is tested while n is still a long long, which makes the narrowing to int
        // below exact. A count of 0 is valid and steps nothing.
        if (!ParseInt(rest, n) || n < 0 || n > INT32_MAX)
            return "frames needs a count of frames from 0 to " + std::to_string(INT32_MAX);
        return RunFrames(int(n));
    }
    if (command == "wait") {
        double s = 0;
        if (!ParseDouble(rest, s) || s < 0)
            return "wait needs a number of seconds";
        return Wait(s);
    }
    if (command == "until") {
        // "until state Win,Lose 30" gives what = state, name = Win,Lose and a time-out of 30 s;
        // without the third word it is 60 s. The list must hold no blanks: in "Win, Lose" the
        // second name would be read as the time-out and refused.
        std::string what, name, timeoutText;
        args >> what >> name >> timeoutText;
        double timeout = 60;
        if (!timeoutText.empty() && (!ParseDouble(timeoutText, timeout) || timeout < 0))
            return "the time-out must be a number of seconds";
        if (what == "state" && !name.empty())
            return UntilState(name, timeout);
        if (what == "scene" && !name.empty())
            return UntilScene(name, timeout);
        return "until needs 'state NAME[,NAME...]' or 'scene NAME'";
    }
    if (command == "press") {
        if (rest.empty())
            return "press needs a button name";
        return Press(rest);
    }
    if (command == "pointer") {
        std::string kind;
        std::string xs, ys;
        args >> kind >> xs >> ys;
        float x = 0, y = 0;
        if (!ParseFloat(xs, x) || !ParseFloat(ys, y))
            return "pointer needs down|move|up X Y";
        return Pointer(kind, x, y);
    }
    if (command == "pref")
        return Pref(rest);
    if (command == "ad")
        return Ad(rest);
    // An indent of -1 puts each dump on one line, and endl flushes it, so a program reading the
    // output through a pipe gets it at once.
    if (command == "dump") {
        // A stored text need not be valid UTF-8 (a hand edit, an old version): its bad bytes come
        // out as U+FFFD, so the dump stays valid JSON for the scripts that read it.
        std::cout << StateDump(app.engine()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
        return "";
    }
    if (command == "screenshot") {
        if (rest.empty())
            return "screenshot needs a file name";
        return app.SaveScreenshot(rest);
    }
    if (command == "quit") {
        // Only sets the flag; Run sees it before it reads the next line.
        quitRequested = true;
        return "";
    }
    if (command == "spawn") {
        std::string side, id, cell;
        args >> side >> id >> cell;
        return Spawn(side, id, cell);
    }
    if (command == "drag") {
        std::string from, to;
        args >> from >> to;
        return Drag(from, to);
    }
    if (command == "type") {
        // The text is the rest of the line exactly as written, after one blank.
        std::string name, text;
        args >> name;
        std::getline(args, text);
        if (!text.empty() && text[0] == ' ')
            text.erase(0, 1);
        if (name.empty())
            return "type needs NAME TEXT";
        return Type(name, text);
    }
    return "unknown command '" + command + "'";
}

std::string AutomationScript::RunFrames(int count)
{
    // A close or interrupt ends the loop early and still counts as success; Run's own test then
    // ends the script.
    for (int i = 0; i < count && !app.QuitRequested(); ++i)
        app.StepFrame();
    return "";
}

std::string AutomationScript::Wait(double seconds)
{
    Engine& e = app.engine();
    // Counts unscaled game time, not the wall clock, so a headless wait takes as long as its
    // frames take to compute. The 1e-7 s of slack absorbs rounding: sixty steps of 1/60 s may add
    // up to just under 1 s, and "wait 1" would otherwise step a 61st frame.
    const double until = e.time().unscaledTime + seconds;
    while (e.time().unscaledTime < until - 1e-7 && !app.QuitRequested())
        app.StepFrame();
    return "";
}

std::string AutomationScript::UntilState(const std::string& names, double timeout)
{
    std::vector<std::string> wanted;
    std::stringstream list(names);
    for (std::string n; std::getline(list, n, ',');)
        wanted.push_back(n);
    // Names are checked before any frame is stepped, so a misspelt one fails at once instead of
    // after the whole time-out. An empty entry, as in "Win,,Lose", is refused too.
    for (const auto& n : wanted)
        if (n != "StartWait" && n != "Playing" && n != "Win" && n != "Lose")
            return "unknown state '" + n + "' (StartWait, Playing, Win, Lose)";
    Engine& e = app.engine();
    auto reached = [&] {
        Engine::Scope scope(e);
        // Looked up afresh at every test, since frames are stepped in between and a scene load can
        // replace or remove the controller. None at all counts as not reached yet.
        auto* gm = e.Instance<TovikKestrel::GameManager>();
        if (!gm)
            return false;
        std::string current = TovikKestrel::GameManager::StateName(gm->state);
        for (const auto& n : wanted)
            if (n == current)
                return true;
        return false;
    };
    const double deadline = e.time().unscaledTime + timeout;
    // The state is tested before the deadline: one that already holds returns without stepping a
    // frame, and one reached in the very last frame still counts.
    while (!reached() && !app.QuitRequested()) {
        if (e.time().unscaledTime >= deadline)
            return "the state " + names + " was not reached within " + std::to_string(timeout) + " s";
        app.StepFrame();
    }
    return "";
}

std::string AutomationScript::UntilScene(const std::string& name, double timeout)
{
    Engine& e = app.engine();
    const int loadsAtStart = e.scenes().LoadsCompleted();
    const bool activeNow = e.scenes().ActiveSceneName() == name && !e.scenes().PendingLoad();
    // Returns at once if the scene is already active, no load is pending and a frame has run.
    // Otherwise a load must complete from here on: with 2 loads done at the start, the loop waits
    // for a third or later one that leaves this name active. That way a pending reload of the same
    // scene is waited for, not mistaken for done.
    if (activeNow && e.time().frameCount > 0)
        return "";
    const double deadline = e.time().unscaledTime + timeout;
    while (!app.QuitRequested()) {
        if (e.time().unscaledTime >= deadline)
            return "the scene " + name + " was not loaded within " + std::to_string(timeout) + " s";
        app.StepFrame();
        if (e.scenes().LoadsCompleted() > loadsAtStart && e.scenes().ActiveSceneName() == name)
            return "";
    }
    return "";
}

std::string AutomationScript::Press(const std::string& name)
{
    Engine& e = app.engine();
    Engine::Scope scope(e);
    Button* target = nullptr;
    e.ForEachObject([&](GameObject* o) {
        // The first match wins; later objects fall out here. A button matches by its object's name
        // or by the name bound to its click handler.
        if (target || !o->activeInHierarchy())
            return;
        if (auto* b = o->GetComponent<Button>(); b && (o->name == name || b->onClick.BoundName() == name))
            target = b;
    });
    // A missing button does not stop the script, and no frame is stepped for it either.
    if (!target) {
        std::cerr << "kestrel: warning: no active button named " << name << "\n";
        return "";
    }
    auto* rect = target->gameObject()->GetComponent<UiRect>();
    if (!rect) {
        std::cerr << "kestrel: warning: the button " << name << " has no rectangle to press\n";
        return "";
    }
    Vector2 centre = rect->ScreenRect().Center();
    if (auto* events = e.System<EventSystem>()) {
        Graphic* top = events->HitTest(centre);
        GameObject* hitButton = nullptr;
        // The topmost graphic is often a child of the button, such as its label, so the search
        // climbs to the nearest ancestor that has a Button. The outcome only decides the warning;
        // the press is sent either way.
        for (Transform* t = top ? &top->transform() : nullptr; t; t = t->parent())
            if (t->gameObject()->GetComponent<Button>()) {
                hitButton = t->gameObject();
                break;
            }
        if (hitButton != target->gameObject())
            std::cerr << "kestrel: warning: the topmost element over " << name << " is "
                      << (top ? top->gameObject()->name : std::string("nothing")) << ", not the button\n";
    }
    // Down and up get a frame each, so the game sees a held pointer before the release. The centre
    // was taken beforehand, so the release lands on the same point even if the first frame moves
    // or removes the button.
    app.QueuePointer(Input::EventKind::Down, centre);
    app.StepFrame();
    app.QueuePointer(Input::EventKind::Up, centre);
    app.StepFrame();
    return "";
}

std::string AutomationScript::Pointer(const std::string& kind, float x, float y)
{
    Input::EventKind k;
    if (kind == "down")
        k = Input::EventKind::Down;
    else if (kind == "move")
        k = Input::EventKind::Move;
    else if (kind == "up")
        k = Input::EventKind::Up;
    else
        return "pointer needs down, move or up";
    // One event and one frame per command, so a script can hold the pointer by putting "frames 10"
    // between a down and an up.
    app.QueuePointer(k, {x, y});
    app.StepFrame();
    return "";
}

std::string AutomationScript::Spawn(const std::string& side, const std::string& idText, const std::string& cellText)
{
    if (side != "friend" && side != "enemy")
        return "spawn needs friend|enemy ID CELL";
    Engine& e = app.engine();
    Engine::Scope scope(e);
    TovikKestrel::GameManager* gm = nullptr;
    if (std::string error = FindBoard(e, gm); !error.empty())
        return error;
    const bool isEnemy = side == "enemy";
    const TovikKestrel::Side half = isEnemy ? TovikKestrel::Side::Enemy : TovikKestrel::Side::Friend;
    long long id = 0;
    // The range test must precede the cast: 4294967297 would wrap to 1 and pass as another unit's
    // id.
    if (!ParseInt(idText, id) || id < INT32_MIN || id > INT32_MAX || !gm->isPlayerIdExists(int(id)))
        return "no unit with the id '" + idText + "' in the catalogue";
    int cell = -1;
    if (!ParseCell(cellText, *gm->board, cell))
        return "the cell must be a number from 0 to " + std::to_string(gm->board->CellCount() - 1) + ": '" +
               cellText + "'";
    // A cell number valid for the whole board can still lie outside the chosen half; GridAt then
    // gives null. All checks come before AddPlayer, so a refused spawn leaves the board as it was.
    TovikKestrel::Grid* grid = gm->board->GridAt(cell, half);
    if (!grid)
        return "the " + side + " half has no cell " + cellText;
    if (grid->player)
        return "the " + side + " cell " + cellText + " already holds a unit";
    gm->AddPlayer(int(id), cell, half);
    if (isEnemy)
        gm->UpdateEnemyPositions();
    else
        gm->AddPlayerPosition(int(id), cell);
    return "";
}

std::string AutomationScript::Drag(const std::string& fromText, const std::string& toText)
{
    Engine& e = app.engine();
    // Cells, board and camera are checked before the pointer goes down, so a refused drag sends no
    // event. The gm found in this block is not kept, because the frames below may replace it.
    int a = -1, b = -1;
    {
        Engine::Scope scope(e);
        TovikKestrel::GameManager* gm = nullptr;
        if (std::string error = FindBoard(e, gm); !error.empty())
            return error;
        if (!ParseCell(fromText, *gm->board, a) || !ParseCell(toText, *gm->board, b))
            return "drag needs two friend cells from 0 to " + std::to_string(gm->board->CellCount() - 1);
        if (!Camera::Main(e))
            return "no main camera to aim the pointer with";
    }
    // Where a cell shows now: taken again at every frame, so a camera that moves (a blend) or a
    // board that changes is followed as a finger would follow it.
    auto screenOf = [&](int cell) -> Vector2 {
        Engine::Scope scope(e);
        auto* gm = e.Instance<TovikKestrel::GameManager>();
        Camera* camera = Camera::Main(e);
        // If the board or camera goes away during the drag, a default point is used and the drag
        // runs on to its release, so the pointer is not left held down.
        if (!gm || !gm->board || !camera)
            return {};
        Vector3 s = camera->WorldToScreenPointTopLeft(gm->GetGridPos(cell, TovikKestrel::Side::Friend));
        return {s.x, s.y};
    };
    // Down on the first cell, a few frames of travel with the pointer held (the last one over the
    // second cell), up over the second.
    constexpr int STEPS = 6;
    app.QueuePointer(Input::EventKind::Down, screenOf(a));
    app.StepFrame();
    for (int i = 1; i <= STEPS; ++i) {
        // t runs from 1/6 to 1. Between cells shown at x = 100 and x = 400 the moves go to 150,
        // 200 and so on up to 400. With the down and the up, a drag takes eight frames.
        const float t = float(i) / float(STEPS);
        const Vector2 from = screenOf(a), to = screenOf(b);
        app.QueuePointer(Input::EventKind::Move, from + (to - from) * t);
        app.StepFrame();
    }
    app.QueuePointer(Input::EventKind::Up, screenOf(b));
    app.StepFrame();
    return "";
}

std::string AutomationScript::Type(const std::string& name, const std::string& text)
{
    Engine& e = app.engine();
    Engine::Scope scope(e);
    InputField* target = nullptr;
    e.ForEachObject([&](GameObject* o) {
        // An object with the right name but no InputField leaves target null, and the search goes
        // on to the next one.
        if (!target && o->activeInHierarchy() && o->name == name)
            target = o->GetComponent<InputField>();
    });
    if (!target) {
        std::cerr << "kestrel: warning: no active input field named " << name << "\n";
        return "";
    }
    if (!target->interactable)
        std::cerr << "kestrel: warning: the input field " << name << " is read-only now; nothing typed\n";
    // No frame is stepped here, unlike in Press; a script that needs the game to run on afterwards
    // follows with "frames" or "wait".
    target->SetTextAsTyped(text);
    return "";
}

std::string AutomationScript::Ad(const std::string& action)
{
    Engine& e = app.engine();
    auto* network = e.Service<sdk::LocalAdNetwork>();
    if (action != "finish" && action != "close" && action != "click")
        return "ad needs finish, close or click";
    if (!network)
        return "no ad network in this run";
    bool acted = false;
    {
        Engine::Scope scope(e);
        // The action was checked above, so the last branch can only be "click".
        acted = action == "finish" ? network->Finish() : action == "close" ? network->Close() : network->Click();
    }
    // Unlike a missing button in Press, an ad action that finds nothing to act on is an error and
    // stops the script.
    if (!acted)
        return action == "click" ? "no ad is showing and no banner is shown: nothing to click"
                                 : "no full-screen ad is showing: nothing to " + action;
    // The network's events arrive in the next frame, as the viewer's touch would.
    app.StepFrame();
    return "";
}

std::string AutomationScript::Pref(const std::string& rest)
{
    PrefsStore& store = app.engine().prefs();
    std::istringstream args(rest);
    std::string verb, key;
    args >> verb >> key;
    // Handled before the key test, as save takes no key. The set and delete branches do not call
    // Save themselves; this command does, and so does App::Shutdown.
    if (verb == "save") {
        return store.Save() ? "" : "the store could not be saved";
    }
    if (key.empty())
        return "pref needs a key";
    if (verb == "delete") {
        store.DeleteKey(key);
        return "";
    }
    if (verb != "set")
        return "pref needs set, delete or save";
    // The order is key, type, value, as in "pref set coins int 5", so a key cannot contain blanks.
    std::string type;
    args >> type;
    // The value is the rest of the line exactly as written, after one blank.
    std::string value;
    std::getline(args, value);
    if (!value.empty() && value[0] == ' ')
        value.erase(0, 1);
    if (type == "string") {
        store.SetString(key, value);
        return "";
    }
    if (type == "int") {
        long long v = 0;
        // Parsed wide and then bounded: 3000000000 is refused instead of being stored as
        // -1294967296.
        if (!ParseInt(std::string(TrimBlanks(value)), v) || v < INT32_MIN || v > INT32_MAX)
            return "not a 32-bit whole number: '" + value + "'";
        store.SetInt(key, int32_t(v));
        return "";
    }
    if (type == "float") {
        float v = 0;
        if (!ParseFloat(std::string(TrimBlanks(value)), v))
            return "not a finite number within the range of a float (use a point as the decimal separator): '" +
                value + "'";
        store.SetFloat(key, v);
        return "";
    }
    return "pref set needs int, float or string";
}

}  // namespace kestrel::app
