// The balance simulator in the game scene: its stored settings, the start button, the merge, move
// and purchase choices, the progress summary, the panel's fields and a whole two-run simulation.
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "simulator/GameSimulator.h"
#include "server/ResultForm.h"
#include "simulator/GameSimulatorMessageCanvas.h"
#include "simulator/SimulatorSettings.h"
#include "tests/support/BoardFixture.h"
#include "tests/simulator/FakeHttp.h"
#include "tests/support/CommaLocale.h"
#include "ui/SoundManager.h"

namespace TovikKestrel::testing {
namespace {

using State = GameManager::State;

// Adds two observers to the board fixture: a fake HTTP client that records the reports the
// simulator posts, and a sink that collects the lines meant for the panel. Tests compare the two
// with each other and with the stored settings.
class SimulatorTest : public BoardTest {
protected:
    SimulatorTest()
    {
        engine.SetService<kestrel::HttpClient>(&http);
        engine.SetService<SimulatorLineSink>(&sink);
    }
    // The server address is set through a static call and one test changes it, so it is put back
    // after each test for those that follow.
    ~SimulatorTest() override { GameSimulator::SetServerAddress(GameSimulator::DEFAULT_SERVER); }

    // Looks the simulator up on each call instead of keeping a pointer, because tests load the
    // scene again and a kept pointer could belong to the scene before.
    GameSimulator& sim()
    {
        GameSimulator* s = engine.Instance<GameSimulator>();
        // An EXPECT, because the ASSERT macros return without a value and so cannot be used in a
        // function that returns a reference.
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // The simulator's own log lines since the last call (every line, not only the panel's).
    std::vector<std::string> TakeSimulatorLog()
    {
        std::vector<std::string> lines;
        std::string all = kestrel::Log::TakeCaptured();
        // Takes one line per newline; text after the last newline is dropped. For "a\nb\n" the
        // first pass takes "a" and moves to 2, the second takes "b", and the next search finds
        // nothing.
        for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(all.substr(at, end - at));
        return lines;
    }
    void SetAllChances(float p)
    {
        GameSimulator::SetBuyAttackerChance(p);
        GameSimulator::SetBuyShooterChance(p);
        GameSimulator::SetMergeChance(p);
        GameSimulator::SetMoveChance(p);
    }

    FakeHttp http;
    std::vector<std::string> shownLines;
    // The lambda keeps this and appends to shownLines, which is declared first and therefore
    // already built when the sink is.
    SimulatorLineSink sink{[this](const std::string& line) { shownLines.push_back(line); }};
};

TEST_F(SimulatorTest, FreshStoreReadsTheDefaultsAndThePanelShowsThem)
{
    LoadGameScene(1);
    EXPECT_EQ(GameSimulator::TestRunId(), "0");
    EXPECT_EQ(GameSimulator::MaxLevel(), 200);
    EXPECT_EQ(GameSimulator::MaxTestRun(), 25);
    EXPECT_EQ(GameSimulator::SimlutionFastForwardSpeed(), 2);
    for (float chance : {GameSimulator::BuyAttackerChance(), GameSimulator::BuyShooterChance(),
                         GameSimulator::MergeChance(), GameSimulator::MoveChance()})
        EXPECT_FLOAT_EQ(chance, 0.9f);
    EXPECT_EQ(GameSimulator::TestRun(), 1);
    EXPECT_EQ(GameSimulator::LastSimulationLevel(), 0);
    EXPECT_EQ(GameSimulator::SimulationStartTime(), 0);
    EXPECT_FALSE(GameSimulator::isSimulationRunning());
    EXPECT_FALSE(GameSimulator::isShowSimulationSetting());

    EXPECT_EQ(sim().StartButtonText->text, "Start");
    EXPECT_EQ(sim().Input("MaxLevel")->text, "200");
    EXPECT_EQ(sim().Input("MergeChance")->text, "0.9");
    EXPECT_EQ(sim().Input("NextPlayerFactor")->text, "2.2");
    // After the version come the run out of MaxTestRun (1/25) and the level out of MaxLevel
    // (1/200).
    EXPECT_EQ(sim().TextInfo->text, GameSimulator::VERSION + " | 1/25 | 1/200 | 1");
    EXPECT_NE(GameSimulator::VERSION, "unknown");   // the build time
    EXPECT_FALSE(sim().GameSimulatorSettingMenu->activeSelf());
    // A flag reads true only for the integer 1.
    store().SetInt("isSimulationRunning", 2);
    EXPECT_FALSE(GameSimulator::isSimulationRunning());
}

TEST_F(SimulatorTest, StartPressedThreeTimesStartsStopsAndStartsWithANewId)
{
    LoadGameScene(4);
    // A T and six digits, the first not zero: T100000 to T999999. The default id "0" does not
    // match, so a match proves that a new id was stored.
    const std::regex id("T[1-9][0-9]{5}");
    sim().OnStartButton();
    const std::string first = GameSimulator::TestRunId();
    EXPECT_TRUE(std::regex_match(first, id)) << first;
    EXPECT_TRUE(GameSimulator::isSimulationRunning());
    EXPECT_EQ(sim().StartButtonText->text, "Stop");
    EXPECT_FALSE(SoundManager::SoundEnabled());
    EXPECT_EQ(GameSimulator::LastSimulationLevel(), 4);
    // Starting copies the simulator's own speed setting to the game, which is what the battles
    // then run at.
    EXPECT_EQ(GameManager::FastForwardSpeed(), GameSimulator::SimlutionFastForwardSpeed());
    EXPECT_FALSE(sim().Input("MaxLevel")->interactable);   // settings are read-only while running
    EXPECT_FALSE(sim().Input("DefaultAttackerCoin")->interactable);

    sim().OnStartButton();
    EXPECT_FALSE(GameSimulator::isSimulationRunning());
    // Stopping keeps the id, so the stopped run can still be identified; the next start replaces
    // it.
    EXPECT_EQ(GameSimulator::TestRunId(), first);
    EXPECT_EQ(sim().StartButtonText->text, "Start");
    EXPECT_TRUE(SoundManager::SoundEnabled());
    EXPECT_TRUE(sim().Input("MaxLevel")->interactable);
    EXPECT_FALSE(sim().Input("TestRunId")->interactable);   // never editable

    sim().OnStartButton();
    const std::string third = GameSimulator::TestRunId();
    EXPECT_TRUE(std::regex_match(third, id)) << third;
    EXPECT_NE(third, first);
}

TEST_F(SimulatorTest, MergeTakesTheFirstAndLastCellOfTheIdAndLeavesTheMiddleOne)
{
    LoadEmptyBoard();
    // Three units of one id make it visible which two are taken: cells 2 and 9 are used, and the
    // one on cell 5 must survive.
    for (int cell : {2, 5, 9})
        Spawn(251, cell);
    Spawn(201, 7);
    StepFrames(1);
    sim().MergePlayer(251);
    StepFrames(1);
    // The merged 252 stands on the first of the two cells, and cell 9 is left empty.
    EXPECT_EQ(FriendIdsByCell(), (std::vector<int>{0, 0, 252, 0, 0, 251, 0, 201, 0, 0, 0, 0, 0, 0, 0}));
    // Four units were placed; the merge removes two and adds one. The new unit goes to the end of
    // friends, although its cell comes first on the board.
    EXPECT_EQ(manager().friends.size(), 3u);
    EXPECT_EQ(manager().friends.back().Get(), UnitOn(2));
    // The new id is appended to the unlocked list, after the larger ids, so the list is in
    // unlocking order and not sorted.
    EXPECT_EQ(GameManager::UnlockedPlayers(), "1,101,201,251,301,351,11011,12011,252");
    sim().MergePlayer(201);   // a single unit: nothing to merge
    EXPECT_EQ(manager().friends.size(), 3u);
}

TEST_F(SimulatorTest, MergeChoiceIsTheFirstRosterUnitWithATwinAndANextLevel)
{
    struct Case {
        const char* name;
        std::vector<int> roster;
        float chance;
        int expected;
    };
    // An expected 0 means no merge. In the second case the 220 pair has no next level, so the
    // search must go on to 251 instead of giving up. In the third, 251 wins because it stands
    // first, although the 201 pair is found closer together.
    const Case cases[] = {
        {"a pair at the top level", {220, 220}, 1, 0},
        {"top-level pair, then a mergeable pair", {220, 220, 251, 251}, 1, 251},
        {"roster order decides", {251, 201, 201, 251}, 1, 251},
        {"no twin", {251, 201}, 1, 0},
        {"no chance", {251, 251}, 0, 0},
    };
    LoadEmptyBoard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBoard();
        // The index doubles as the cell, so the units are placed in the order the case lists them.
        for (size_t i = 0; i < c.roster.size(); ++i)
            Spawn(c.roster[i], int(i));
        EXPECT_EQ(sim().GetMergePlayerId(c.chance), c.expected);
    }
}

TEST_F(SimulatorTest, MoveTakesAUnitToTheFirstFreeCellAndAnEmptyHalfMovesNothing)
{
    LoadEmptyBoard();
    // A copy of the generator in its present state. If MovePlayer() draws nothing, the next value
    // of the copy equals the engine's next value; a single draw would set them apart.
    kestrel::Random untouched = engine.random();
    sim().MovePlayer();   // no unit to move: it ends at once, without drawing
    EXPECT_EQ(FriendIdsByCell(), std::vector<int>(15, 0));
    EXPECT_EQ(untouched.Value(), engine.random().Value());

    Player* a = Spawn(201, 4);
    Player* b = Spawn(251, 2);   // the first cell handed out is taken, so the move goes to cell 1
    // Set directly on the simulator, so the chance cannot turn the move down and the test does not
    // depend on a lucky draw.
    sim()._moveChance = 1;
    ASSERT_TRUE(sim().CanMovePlayer());
    sim().MovePlayer();
    Player* moved = UnitOn(1);
    // Either unit may be the one that moves, so the checks below follow whichever arrived on cell
    // 1.
    ASSERT_TRUE(moved == a || moved == b);
    // If a moved, its old cell 4 must be empty and b must still be on 2; if b moved, the other way
    // round.
    EXPECT_EQ(UnitOn(moved == a ? 4 : 2), nullptr);
    EXPECT_EQ(UnitOn(moved == a ? 2 : 4), moved == a ? b : a);
    // The unit's position in the world has to follow the board's record, otherwise it would be
    // drawn on its old cell.
    EXPECT_FLOAT_EQ(kestrel::Vector3::Distance(moved->transform().position(), manager().GetGridPos(1, Side::Friend)), 0);
}

TEST_F(SimulatorTest, WithEveryChanceZeroOnlyTheBattleIsStarted)
{
    // These values are stored before the scene is loaded, so that the level is set up from them.
    store().SetInt("tutoCheckPoint", 3);
    store().SetInt("IsLastRoundWin", 0);   // the opponent keeps its army and is ready at once
    SetAllChances(0);
    LoadGameScene(5);
    // Army and coins are noted before the start, since a purchase would change the coins and a
    // merge or move the cells.
    const std::vector<int> army = FriendIdsByCell();
    const float coins = GameManager::PlayerCoins();
    // The decision lines go to this log channel, so it is enabled before the capture starts.
    kestrel::Log::EnableChannel("simulator");
    kestrel::Log::StartCapture();
    sim().StartSimulation();
    StepUntil([&] { return manager().state == State::Playing; });
    const std::vector<std::string> lines = TakeSimulatorLog();
    EXPECT_EQ(FriendIdsByCell(), army);
    EXPECT_EQ(GameManager::PlayerCoins(), coins);
    std::vector<std::string> own;
    // Keeps the lines that report a decision; rfind(text, 0) == 0 is true when the line begins
    // with text. Other output may change without breaking the test.
    for (const std::string& l : lines)
        if (l.rfind("StartWait", 0) == 0 || l.rfind("merge", 0) == 0 || l.rfind("buy", 0) == 0 ||
            l.rfind("move", 0) == 0 || l == "start game")
            own.push_back(l);
    // An exact comparison: one wait, then the start. A merge, buy or move line in between would
    // fail it.
    EXPECT_EQ(own, (std::vector<std::string>{"StartWait 5 1", "start game"}));
}

TEST_F(SimulatorTest, TwoRunsOfThreeLevelsReportSixWinsAndStopAfterTheSecond)
{
    // The limits are stored before the scene loads. Three levels in each of two runs give the six
    // wins expected below.
    GameSimulator::SetMaxLevel(3);
    GameSimulator::SetMaxTestRun(2);
    LoadGameScene(1);
    sim().StartSimulation();
    const std::string id = GameSimulator::TestRunId();
    StepUntil([] { return !GameSimulator::isSimulationRunning(); }, 200000);

    // The run counter has moved one past MaxTestRun, so a finished simulation reads 3 after two
    // runs.
    EXPECT_EQ(GameSimulator::TestRun(), 3);
    EXPECT_EQ(GameSimulator::TestRunId(), id);   // every reload resumed the same simulation
    EXPECT_TRUE(SoundManager::SoundEnabled());
    EXPECT_FALSE(store().HasKey("CurrentLevel"));   // the finished run's progress is cleared
    const std::vector<FakeHttp::Post> posts = http.Posts();
    std::vector<std::string> reported, shown;
    for (const auto& p : posts) {
        EXPECT_EQ(p.url, "http://127.0.0.1:8765/webgl/GameSimulator/saveWin.php");
        EXPECT_EQ(FieldOf(p.fields, "TestRunId"), id);
        // Builds "run/level", so "2/1" is the first level of the second run. The fake keeps the
        // posts in the order they were made, which the comparison relies on.
        reported.push_back(FieldOf(p.fields, "testRun") + "/" + FieldOf(p.fields, "level"));
    }
    EXPECT_EQ(reported, (std::vector<std::string>{"1/1", "1/2", "1/3", "2/1", "2/2", "2/3"}));
    // Group 2 is the run and group 3 the level. Only these are compared further, because the times
    // and dates in the line depend on when the test runs.
    const std::regex line("w Id=(T[0-9]{6}) R=([12]) L=([123]) T=[0-9]+ d=[0-9]{2}:[0-9]{2}:[0-9]{2} "
                          "e=[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} Ld=[0-9]+");
    for (const std::string& l : shownLines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        shown.push_back(m[2].str() + "/" + m[3].str());
    }
    // Each report has exactly one line on the panel, in the same order, so the testers' view and
    // the server's records agree.
    EXPECT_EQ(shown, reported);
}

TEST_F(SimulatorTest, WinRecordHoldsTheThirtyOneFieldsInOrder)
{
    LoadGameScene(7);
    GameSimulator::SetTestRun(2);
    sim()._friendHealth = 1234.5f;
    const kestrel::FormFields record = sim().BuildWinRecord("T123456", 2, 7, 3, 41);
    // The results server reads the fields in its own table's order.
    ASSERT_EQ(record.size(), kestrel::results::RESULT_FIELDS.size());
    for (size_t i = 0; i < record.size(); ++i)
        EXPECT_EQ(record[i].first, kestrel::results::RESULT_FIELDS[i].name) << "field " << i + 1;
    // After the level's own ten fields come the settings table's reported rows, in its order.
    std::vector<std::string> reported;
    // Rows with a null reportedAs are settings that are not sent, so they are skipped and do not
    // shift the expected positions.
    for (const SettingRow& row : SettingRows())
        if (row.reportedAs)
            reported.push_back(row.reportedAs);
    ASSERT_EQ(record.size(), 10 + reported.size());
    // The offset of 10 skips the level's own fields, so record[10] is compared with the first
    // reported row.
    for (size_t i = 0; i < reported.size(); ++i)
        EXPECT_EQ(record[10 + i].first, reported[i]);
    EXPECT_EQ(FieldOf(record, "TestRunId"), "T123456");
    EXPECT_EQ(FieldOf(record, "testRun"), "2");
    EXPECT_EQ(FieldOf(record, "level"), "7");
    EXPECT_EQ(FieldOf(record, "trialNumber"), "3");
    EXPECT_EQ(FieldOf(record, "levelDuration"), "41");
    EXPECT_EQ(FieldOf(record, "FriendHealth"), "1234.5");
    EXPECT_EQ(FieldOf(record, "UnlockedPlayers"), "4");   // the 8 entries of the first-start list
    EXPECT_EQ(FieldOf(record, "BuyAttackerChance"), "0.9");
    EXPECT_EQ(FieldOf(record, "NextPlayerFactor"), "2.2");
    EXPECT_EQ(FieldOf(record, "DefaultAttackerCoin"), std::to_string(balance().DefaultAttackerCoin()));
    balance().SetLevelBonusMultiply(12345678.0f);
    // Large numbers are written with seven significant digits and an exponent: 12345678 is rounded
    // to 1.234568e+07. A program reading the reports must accept this form.
    EXPECT_EQ(FieldOf(sim().BuildWinRecord("T1", 1, 1, 1, 0), "levelBonusMultiply"), "1.234568e+07");

    // A report goes to the server address followed by the simulator's path.
    GameSimulator::SetServerAddress("https://results.example:8443");
    sim().saveWin("T123456", 2, 7, 3, 41);
    // Several records were built before this and one report was sent, so the count of 1 also shows
    // that building a record posts nothing.
    ASSERT_EQ(http.Posts().size(), 1u);
    EXPECT_EQ(http.Posts()[0].url, "https://results.example:8443/webgl/GameSimulator/saveWin.php");
    // Building the record again with the same arguments gives equal fields, so what was sent is
    // the full record.
    EXPECT_EQ(http.Posts()[0].fields, sim().BuildWinRecord("T123456", 2, 7, 3, 41));
}

// The panel has a caption and a field for each labelled row of the settings table, top to bottom
// in the table's order; the rows testers know stay, in their order, whatever rows are added.
TEST_F(SimulatorTest, PanelRowsAreTheSettingsTablesLabelledRowsInItsOrder)
{
    LoadGameScene(1);
    std::vector<std::string> labelled;
    for (const SettingRow& row : SettingRows())
        if (row.panel.label)
            labelled.push_back(row.panel.label);
    const std::vector<std::string> known = {
        "TestRunId", "MaxLevel", "MaxTestRun", "FastForwardSpeed", "BuyAttackerChance", "BuyShooterChance",
        "MergeChance", "MoveChance", "NextRequireFactor", "NextPlayerFactor", "EnemyHealthMode",
        "NextLevelEnemyHealthFactor", "NextLevelEnemyHealthVariant", "EnemyHealthAdjustFactor", "LevelBonusChance",
        "LevelBonusMultiply", "DefaultShooterHealth", "DefaultShooterAttack", "DefaultShooterCoin",
        "DefaultAttackerHealth", "DefaultAttackerAttack", "DefaultAttackerCoin"};
    // next counts the known labels met so far. A label that is not the one expected is passed
    // over, so new rows may stand in between. If MaxTestRun came before MaxLevel, the count would
    // stop at 2, since MaxTestRun does not come by again.
    size_t next = 0;   // the known rows as a subsequence of the panel's
    for (const std::string& label : labelled)
        next += next < known.size() && label == known[next];
    EXPECT_EQ(next, known.size()) << "a known row is missing or out of order";

    sim().OnShowButtion();   // only shown objects are found by name
    // Sizes first: the loop uses labelled's index on the panel's inputs.
    ASSERT_EQ(sim().inputs.size(), labelled.size());
    for (size_t i = 0; i < labelled.size(); ++i) {
        SCOPED_TRACE(labelled[i]);
        EXPECT_EQ(sim().inputs[i].row->panel.label, labelled[i]);
        // The objects' names are built from the label: "InputMaxLevel" is the field and
        // "InputMaxLevelLabel" its caption. Renaming a label therefore renames both objects.
        kestrel::GameObject* field = engine.Find("Input" + labelled[i]);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetComponent<kestrel::InputField>(), sim().Input(labelled[i]));
        kestrel::GameObject* caption = engine.Find("Input" + labelled[i] + "Label");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->GetComponent<kestrel::Text>()->text, labelled[i]);
    }
}

TEST_F(SimulatorTest, MessagePanelKeepsTheLastFourResultLinesAcrossReloads)
{
    LoadGameScene(5);
    // Five lines beginning with "w " are logged between two others. The others do not reach the
    // panel, and of the five the oldest, "w 1", is pushed out.
    for (const char* line : {"w 1", "w 2", "buy attacker", "w 3", "Response: OK", "w 4", "w 5"})
        sim().log(line);
    GameSimulatorMessageCanvas* panel = GameSimulatorMessageCanvas::instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->InputMessage->text, "w 2\nw 3\nw 4\nw 5");
    // Checks the text object that is drawn as well as the field's own value, since the two are
    // separate components.
    EXPECT_EQ(engine.Find("InputMessage.Text")->GetComponent<kestrel::Text>()->text, "w 2\nw 3\nw 4\nw 5");

    LoadGameScene(5);
    StepFrames(1);
    EXPECT_EQ(GameSimulatorMessageCanvas::instance(), panel);   // the reload's copy removed itself
    // Counts the canvases by name, as the instance alone would not reveal a second one left in the
    // scene.
    int canvases = 0;
    engine.ForEachObject([&](kestrel::GameObject* o) { canvases += o->name == "GameSimulatorMessageCanvas"; });
    EXPECT_EQ(canvases, 1);
    // The panel still holds its four lines after the reload, so one more drops "w 2". A line
    // beginning with "l " counts as a result line too.
    sim().log("l 6");
    EXPECT_EQ(panel->InputMessage->text, "w 3\nw 4\nw 5\nl 6");
}

TEST_F(SimulatorTest, SummaryShowsTheRunsTimeWithoutDaysAndTheEstimatedEnd)
{
    struct Case {
        const char* name;
        int elapsed, level, maxLevel, testRun, maxTestRun;
        const char* shown;
        // The elapsed time divided by the share of levels done over all runs. In the last case,
        // one full run of 3 plus level 1 makes 4 of 6 levels, so 600 s become 900 s.
        int estimatedTotal;
    };
    const Case cases[] = {
        {"25 hours: the whole day dropped", 25 * 3600, 50, 200, 1, 1, "d=01:00:00", 100 * 3600},
        {"a quarter done", 3723, 50, 200, 1, 1, "d=01:02:03", 4 * 3723},
        {"second run: progress over both runs", 600, 1, 3, 2, 2, "d=00:10:00", 900},
    };
    const int start = 1'700'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected end goes through the game's own conversion, so the test holds in whatever
        // time zone it runs.
        const std::tm end = GameManager::GetDateTimeFromTimestamp(start + c.estimatedTotal);
        char expected[64];
        // tm_mon counts from 0, hence the + 1 for the month.
        std::snprintf(expected, sizeof expected, "%s e=%02d-%02d %02d:%02d", c.shown, end.tm_mon + 1, end.tm_mday,
                      end.tm_hour, end.tm_min);
        EXPECT_EQ(GameSimulator::ProgressSummary(start + c.elapsed, start, c.level, c.maxLevel, c.testRun,
                                                 c.maxTestRun),
                  expected);
    }
}

// On a device that writes a decimal comma, the panel shows and reads commas and the report sends
// them; whole numbers stay plain digits.
TEST_F(SimulatorTest, DecimalCommaDeviceShowsReadsAndReportsCommas)
{
    KESTREL_REQUIRE_COMMA_LOCALE(locale);
    std::string why;
    std::optional<kestrel::DeviceNumberFormat> comma = kestrel::DeviceNumberFormat::FromLocale(locale.name, &why);
    ASSERT_TRUE(comma) << why;
    // Changed before the scene is loaded, so the panel's fields are filled in this format from the
    // start.
    numberFormat = *comma;
    LoadGameScene(7);
    EXPECT_EQ(sim().Input("MergeChance")->text, "0,9");
    EXPECT_EQ(sim().Input("NextPlayerFactor")->text, "2,2");
    EXPECT_EQ(sim().Input("MaxLevel")->text, "200");

    sim()._friendHealth = 1234.5f;
    balance().SetLevelBonusMultiply(12345678.0f);
    const kestrel::FormFields record = sim().BuildWinRecord("T123456", 2, 7, 3, 41);
    EXPECT_EQ(FieldOf(record, "FriendHealth"), "1234,5");
    EXPECT_EQ(FieldOf(record, "BuyAttackerChance"), "0,9");
    EXPECT_EQ(FieldOf(record, "NextPlayerFactor"), "2,2");
    // The mantissa takes the comma and the exponent is unchanged, so the text differs from the
    // other device's in that one character.
    EXPECT_EQ(FieldOf(record, "levelBonusMultiply"), "1,234568e+07");
    EXPECT_EQ(FieldOf(record, "testRun"), "2");
    EXPECT_EQ(FieldOf(record, "DefaultAttackerCoin"), std::to_string(balance().DefaultAttackerCoin()));

    // A whole number needs no separator and reads the same on both kinds of device.
    sim().Input("MaxLevel")->SetTextAsTyped("12");
    sim().Input("BuyAttackerChance")->SetTextAsTyped("0,25");
    sim().Input("BuyShooterChance")->SetTextAsTyped("0.5");   // not a number on this device: the save stops
    sim().OnSaveButton();
    // MaxLevel and BuyAttackerChance come before the bad field in the table and are stored;
    // BuyShooterChance keeps its default.
    EXPECT_EQ(GameSimulator::MaxLevel(), 12);
    EXPECT_FLOAT_EQ(GameSimulator::BuyAttackerChance(), 0.25f);
    EXPECT_FLOAT_EQ(GameSimulator::BuyShooterChance(), 0.9f);
}

TEST_F(SimulatorTest, SaveStoresTheFieldsInOrderAndStopsAtTheFirstThatDoesNotParse)
{
    LoadGameScene(5);
    sim().Input("TestRunId")->SetTextAsTyped("T42");   // read-only: typing does nothing
    // Code can still set the field that typing cannot change, and the save then stores this text
    // as the id.
    sim().Input("TestRunId")->SetText("T42");
    // The spaces around the number are accepted, and 12 is stored.
    sim().Input("MaxLevel")->SetTextAsTyped(" 12 ");
    sim().Input("MaxTestRun")->SetTextAsTyped("3");
    sim().Input("BuyAttackerChance")->SetTextAsTyped("0.25");
    // The first field in panel order that does not parse. The fields after it hold valid numbers,
    // which shows that the save stops here and does not merely skip one field.
    sim().Input("MergeChance")->SetTextAsTyped("half");
    sim().Input("MoveChance")->SetTextAsTyped("0.5");
    sim().Input("NextPlayerFactor")->SetTextAsTyped("3.5");
    sim().OnSaveButton();
    EXPECT_EQ(GameSimulator::TestRunId(), "T42");
    EXPECT_EQ(GameSimulator::MaxLevel(), 12);
    EXPECT_EQ(GameSimulator::MaxTestRun(), 3);
    // What was stored before the bad field stays stored; a failed save is not rolled back.
    EXPECT_FLOAT_EQ(GameSimulator::BuyAttackerChance(), 0.25f);
    EXPECT_FLOAT_EQ(GameSimulator::MergeChance(), 0.9f);   // the bad field and all after it stay
    EXPECT_FLOAT_EQ(GameSimulator::MoveChance(), 0.9f);
    EXPECT_FLOAT_EQ(balance().NextPlayerFactor(), 2.2f);

    sim().Input("MergeChance")->SetTextAsTyped("0.75");
    // This field comes after MoveChance and NextPlayerFactor, so the second save stores both
    // before it stops. Their texts are still in the fields from the first attempt.
    sim().Input("EnemyHealthMode")->SetTextAsTyped("2.5");   // a whole number is needed here
    sim().OnSaveButton();
    EXPECT_FLOAT_EQ(GameSimulator::MoveChance(), 0.5f);
    EXPECT_FLOAT_EQ(balance().NextPlayerFactor(), 3.5f);
    EXPECT_EQ(balance().DefaultShooterCoin(), 100);
}

TEST_F(SimulatorTest, ResetRunClearsProgressAndTheRunButKeepsArmyAndBalance)
{
    LoadGameScene(6);
    // Starts a simulation and then changes the run, the panel flag and the balance, so that the
    // reset has something to clear and something to leave alone.
    sim().OnStartButton();
    GameSimulator::SetTestRun(2);
    GameSimulator::SetIsShowSimulationSetting(true);
    balance().SetNextPlayerFactor(3.0f);
    // Written after the scene was loaded, so the comparison below can expect this exact text back.
    store().SetString("PlayerPositions", "{\"playerId\":201,\"row\":0,\"col\":2}");
    sim().OnResetRunButton();
    EXPECT_FALSE(GameSimulator::isSimulationRunning());
    // The keys themselves must be gone. Reading a setting would not prove it, because a missing
    // key reads as its default.
    for (const char* gone : {"CurrentLevel", "PlayerCoins", "TrialNumber", "tutoCheckPoint", "IsLastRoundWin",
                             "TestRunId", "TestRun", "LastSimulationLevel", "isShowSimulationSetting"})
        EXPECT_FALSE(store().HasKey(gone)) << gone;
    EXPECT_EQ(GameSimulator::SimulationStartTime(), 0);
    EXPECT_EQ(store().GetString("PlayerPositions", ""), "{\"playerId\":201,\"row\":0,\"col\":2}");
    EXPECT_FLOAT_EQ(balance().NextPlayerFactor(), 3.0f);
    // The reset asks for the game scene again but does not load it within the call; the load is
    // still pending here because no frame has been stepped since.
    EXPECT_EQ(engine.scenes().PendingLoad(), GameScenes::GameSceneName());
}

}  // namespace
}  // namespace TovikKestrel::testing
