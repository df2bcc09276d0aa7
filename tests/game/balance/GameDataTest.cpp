/*
 * Checks how the game data catalogue loads and how its file is found on disk. The shipped document
 * is the common fixture: one test loads it through LoadGameDataFile and compares the result with
 * the raw JSON, while others copy that JSON, change it in one place, dump it to text and hand it
 * to LoadGameData. A refused load shows as an empty data member and an error text, and the tests
 * pin the wording of that text by substring. The cases address templates by index and id, so
 * reordering the shipped file means revising them. FindAsset is tried on a temporary directory
 * tree of its own.
 */
#include "game/balance/GameData.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace TovikKestrel {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Also the path that FindAsset has to come up with at the end, when it is given no directory to
// start from.
const fs::path SHIPPED = fs::path(KESTREL_SOURCE_DIR) / "assets" / "gamedata.json";

// Parses the shipped file with the JSON library alone, so its values are independent of the loader
// under test. An unreadable file gives an empty string, on which json::parse throws and the
// calling test fails.
json ShippedJson()
{
    std::ifstream file(SHIPPED);
    return json::parse(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

TEST(GameDataTest, ShippedCatalogueLoadsWithTwoFullChains)
{
    const GameDataLoadResult result = LoadGameDataFile(SHIPPED);
    // An ASSERT, because the next line dereferences the data; the loader's own error text becomes
    // the failure message.
    ASSERT_TRUE(result.data) << result.error;
    const GameDataAsset& data = *result.data;
    EXPECT_EQ(data.playerTemplates.size(), 40u);
    // Looks the same template up by id and by type and level. Two failed lookups would compare
    // equal as well; the chain loop below rules that out for level 1 of both types.
    EXPECT_EQ(data.FindTemplate(data.default_attacker_id), data.FindTemplate(UnitType::ATTACKER, 1));
    EXPECT_EQ(data.FindTemplate(data.default_shooter_id), data.FindTemplate(UnitType::SHOOTER, 1));
    EXPECT_TRUE(data.shooter_icon && data.attacker_icon && data.SceneBackgroundTemplate && data.skyboxMaterial);

    // Ids run on from firstId without a gap: an attacker of level 20 has id 201 + 20 - 1 = 220, a
    // shooter of level 20 has 270.
    const struct { UnitType type; int firstId; const char* hitClip; } chains[] = {
        {UnitType::ATTACKER, 201, "attack"}, {UnitType::SHOOTER, 251, "shoot"}};
    // Shared by both chains, so a name may not occur twice in the whole catalogue, not just within
    // one type.
    std::set<std::string> names;
    for (const auto& chain : chains) {
        // Starts again at 0 for each chain: level 1 needs a size above 0, and each later level
        // must be strictly larger than the one before.
        float previousSize = 0.0f;
        for (int level = 1; level <= 20; ++level) {
            const UnitTemplateData* unit = data.FindTemplate(chain.type, level);
            ASSERT_NE(unit, nullptr) << "level " << level;
            EXPECT_EQ(unit->id, chain.firstId + level - 1);
            EXPECT_TRUE(names.insert(unit->name).second) << unit->name << " used twice";
            EXPECT_GT(unit->look.size, previousSize) << unit->name;
            previousSize = unit->look.size;
            ASSERT_NE(unit->FindClip(chain.hitClip), nullptr);
        }
    }

    // Each loaded field against the raw document, so two fields read into each other show up.
    const json raw = ShippedJson();
    // Pairs template and raw entry by index, which holds only as long as the loader keeps the
    // order of the document.
    for (size_t i = 0; i < data.playerTemplates.size(); ++i) {
        const UnitTemplateData& unit = data.playerTemplates[i];
        const json& entry = raw["playerTemplates"][i];
        SCOPED_TRACE(unit.name);
        // Exact comparison is right here: both sides are the same number of the document converted
        // to float, with no arithmetic in between.
        EXPECT_EQ(unit.agentSpeed, entry["agentSpeed"].get<float>());
        EXPECT_EQ(unit.agentAcceleration, entry["agentAcceleration"].get<float>());
        EXPECT_EQ(unit.agentRadius, entry["agentRadius"].get<float>());
        EXPECT_EQ(unit.agentStoppingDistance, entry["agentStoppingDistance"].get<float>());
        EXPECT_EQ(unit.scale, entry["scale"].get<float>());
        // A range may be absent from an entry and must then load as 0; the same goes for
        // attackRange.
        EXPECT_EQ(unit.shootRange, entry.value("shootRange", 0.0f));
        EXPECT_EQ(unit.attackRange, entry.value("attackRange", 0.0f));
        EXPECT_EQ(unit.look.body.g, entry["look"]["body"]["g"].get<float>());
        EXPECT_EQ(unit.look.accent.b, entry["look"]["accent"]["b"].get<float>());
        // The loop below indexes both lists with one counter, so a difference in length has to end
        // the test first.
        ASSERT_EQ(unit.clips.size(), entry["clips"].size());
        for (size_t c = 0; c < unit.clips.size(); ++c) {
            EXPECT_EQ(unit.clips[c].length, entry["clips"][c]["length"].get<float>());
            // Runs over the loaded events, so a clip loaded with none leaves the raw "events" key
            // untouched; a const json must not be indexed with a key it lacks.
            for (size_t e = 0; e < unit.clips[c].events.size(); ++e)
                EXPECT_EQ(unit.clips[c].events[e].second, entry["clips"][c]["events"][e]["time"].get<float>());
        }
    }
}

// A shipped document broken in one place, and the words the error must contain.
struct BrokenCase {
    // Label for the trace, so that a failure tells which case it belongs to.
    const char* what;
    // Changes the document in place; it gets a fresh copy per case, so it need not undo anything.
    std::function<void(json&)> breakIt;
    // Each of these must occur in the error text; what surrounds them is left open.
    std::vector<std::string> mentions;
};

// Returns a reference into the document, so edits made through it land in the copy that is dumped
// afterwards.
json& Templates(json& doc) { return doc["playerTemplates"]; }

// Fixes the form of an error: the entry by index, its id in brackets, the path of the field, then
// the reason. The id is left out where it cannot be read, as with 206.5 or an entry that is the
// number 5. Faults outside the templates start with "gamedata". A clash between two entries is
// reported at the later one and names the earlier: id 201 given to entry 1 is a duplicate of entry
// 0.
TEST(GameDataTest, BrokenDocumentsNameTheEntryAndTheField)
{
    // The indices rely on the shipped order. Attackers fill entries 0 to 19 and shooters follow,
    // so entry 3 is id 204 and entry 22 is id 253. Clip 1 of entry 4 is "run" and its clip 4
    // "die"; clip 2 of a shooter is "shoot" and clip 3 "attack". An event time is measured against
    // its own clip: 1.5 fails for a length of 1.2. The scale 1e39 is a valid double but exceeds
    // the largest float, about 3.4e38.
    const BrokenCase cases[] = {
        {"missing field", [](json& d) { Templates(d)[3].erase("agentSpeed"); },
         {"playerTemplates[3] (id 204): \"agentSpeed\": missing"}},
        {"wrong type", [](json& d) { Templates(d)[3]["agentSpeed"] = "fast"; },
         {"playerTemplates[3] (id 204): \"agentSpeed\": expected number"}},
        {"nested wrong type", [](json& d) { Templates(d)[22]["look"]["body"]["g"] = "green"; },
         {"playerTemplates[22] (id 253): \"look.body.g\": expected number"}},
        {"id not an integer", [](json& d) { Templates(d)[5]["id"] = 206.5; },
         {"playerTemplates[5]: \"id\": expected integer"}},
        {"entry not an object", [](json& d) { Templates(d)[7] = 5; },
         {"playerTemplates[7]: expected object"}},
        {"event at time 0", [](json& d) { Templates(d)[0]["clips"][2]["events"][0]["time"] = 0; },
         {"playerTemplates[0] (id 201): \"clips[2].events[0].time\": 0 is outside (0, 1]"}},
        {"event past the clip", [](json& d) { Templates(d)[20]["clips"][2]["events"][0]["time"] = 1.5; },
         {"playerTemplates[20] (id 251): \"clips[2].events[0].time\": 1.5 is outside (0, 1.2]"}},
        {"duplicate id", [](json& d) { Templates(d)[1]["id"] = 201; },
         {"playerTemplates[1] (id 201): \"id\": duplicate of playerTemplates[0] (id 201)"}},
        {"unknown default id", [](json& d) { d["default_attacker_id"] = 999; },
         {"gamedata: \"default_attacker_id\": no template has id 999"}},
        {"default of the other type", [](json& d) { d["default_shooter_id"] = 201; },
         {"gamedata: \"default_shooter_id\": id 201 is ATTACKER"}},
        {"unknown type", [](json& d) { Templates(d)[2]["type"] = "WIZARD"; },
         {"playerTemplates[2] (id 203): \"type\": expected \"SHOOTER\" or \"ATTACKER\""}},
        {"level twice", [](json& d) { Templates(d)[2]["level"] = 2; },
         {"playerTemplates[2] (id 203): \"level\": ATTACKER level 2 also at playerTemplates[1] (id 202)"}},
        {"level gap", [](json& d) { Templates(d)[19]["level"] = 25; },
         {"playerTemplates[19] (id 220): \"level\": ATTACKER level 25 but no level 20"}},
        {"shooter without range", [](json& d) { Templates(d)[21].erase("shootRange"); },
         {"playerTemplates[21] (id 252): \"shootRange\": missing"}},
        {"attacker without reach", [](json& d) { Templates(d)[4].erase("attackRange"); },
         {"playerTemplates[4] (id 205): \"attackRange\": missing"}},
        {"negative speed", [](json& d) { Templates(d)[6]["agentSpeed"] = -1; },
         {"playerTemplates[6] (id 207): \"agentSpeed\": must be > 0"}},
        {"misspelt field", [](json& d) { Templates(d)[0]["agentSped"] = 3; },
         {"playerTemplates[0] (id 201): \"agentSped\": unknown field"}},
        {"looping die", [](json& d) { Templates(d)[4]["clips"][4]["loop"] = true; },
         {"playerTemplates[4] (id 205): \"clips[4].loop\": \"die\" must not loop"}},
        {"run played once", [](json& d) { Templates(d)[4]["clips"][1]["loop"] = false; },
         {"playerTemplates[4] (id 205): \"clips[1].loop\": \"run\" must loop"}},
        {"shooter without shoot clip", [](json& d) { Templates(d)[21]["clips"].erase(2); },
         {"playerTemplates[21] (id 252): \"clips\": no \"shoot\" clip"}},
        {"shoot clip without its event", [](json& d) { Templates(d)[21]["clips"][2].erase("events"); },
         {"playerTemplates[21] (id 252): \"clips\": \"shoot\" has no ShootAnimEvent event"}},
        {"shooter that cannot strike in contact", [](json& d) { Templates(d)[21]["clips"].erase(3); },
         {"playerTemplates[21] (id 252): \"clips\": no \"attack\" clip"}},
        {"clip twice", [](json& d) { Templates(d)[8]["clips"][3]["name"] = "idle"; },
         {"playerTemplates[8] (id 209): \"clips[3].name\": duplicate clip \"idle\""}},
        {"colour out of range", [](json& d) { d["bannerColor"]["r"] = 1.5; },
         {"gamedata: \"bannerColor.r\": must be in [0, 1]"}},
        {"number beyond float", [](json& d) { Templates(d)[0]["scale"] = 1e39; },
         {"playerTemplates[0] (id 201): \"scale\": out of float range"}},
        {"broken optional icon", [](json& d) { d["shooter_icon"].erase("shape"); },
         {"gamedata: \"shooter_icon.shape\": missing"}},
        {"templates not a list", [](json& d) { d["playerTemplates"] = json::object(); },
         {"gamedata: \"playerTemplates\": expected array"}},
    };
    const json shipped = ShippedJson();
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy per case, so that one fault cannot hide or cause another.
        json doc = shipped;
        c.breakIt(doc);
        // Goes through text rather than passing the json object, so the loader's own parsing takes
        // part.
        const GameDataLoadResult result = LoadGameData(doc.dump());
        EXPECT_FALSE(result.data);
        for (const std::string& mention : c.mentions)
            EXPECT_NE(result.error.find(mention), std::string::npos) << "error was: " << result.error;
    }
}

// The counterpart to the broken documents: changes just inside the rules. An event at 1.0 in a
// clip of length 1 is accepted because the allowed interval is (0, 1], open at 0 and closed at the
// end. A missing "win" clip, skybox or shooter icon is no error either, though an icon that is
// present must be complete.
TEST(GameDataTest, EdgesThatStillLoad)
{
    const std::function<void(json&)> cases[] = {
        [](json& d) { Templates(d)[0]["clips"][2]["events"][0]["time"] = 1.0; },   // at the clip's end
        [](json& d) { Templates(d)[0]["clips"].erase(3); },                       // no "win"
        [](json& d) { d.erase("skyboxMaterial"); d.erase("shooter_icon"); },
        [](json& d) { Templates(d)[20]["attackRange"] = 0.5; },                   // shooters may have a reach
    };
    const json shipped = ShippedJson();
    for (size_t i = 0; i < std::size(cases); ++i) {
        json doc = shipped;
        cases[i](doc);
        const GameDataLoadResult result = LoadGameData(doc.dump());
        EXPECT_TRUE(result.data) << "case " << i << ": " << result.error;
    }
}

TEST(GameDataTest, TextThatIsNotACatalogueSaysWhereItFails)
{
    const struct { const char* text; std::vector<std::string> mentions; } cases[] = {
        {"{\"playerTemplates\": [}", {"not valid JSON (byte 22)", "line 1, column 22"}},
        {"{\n  \"bannerColor\": 1,\n  oops\n}", {"not valid JSON", "line 3, column 3"}},
        {"", {"not valid JSON (byte 1)", "unexpected end of input"}},
        {"[1, 2]", {"gamedata: expected an object at the top level"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const GameDataLoadResult result = LoadGameData(c.text);
        EXPECT_FALSE(result.data);
        for (const std::string& mention : c.mentions)
            EXPECT_NE(result.error.find(mention), std::string::npos) << "error was: " << result.error;
    }
    // A file that cannot be read is reported with its path, not as a syntax error in empty text.
    const GameDataLoadResult missing = LoadGameDataFile("/nonexistent/gamedata.json");
    EXPECT_NE(missing.error.find("/nonexistent/gamedata.json: cannot be read"), std::string::npos);
}

TEST(GameDataTest, FindAssetPrefersTheCopyBesideTheBinary)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directories.
    const fs::path root = fs::temp_directory_path() / ("kestrel-find-asset-" + std::to_string(::getpid()));
    const struct { std::vector<std::string> files; const char* file; const char* expected; } cases[] = {
        {{"assets/x.json", "bin/assets/x.json"}, "x.json", "assets/x.json"},
        {{"bin/assets/x.json"}, "x.json", "bin/assets/x.json"},
        {{"assets/other.json"}, "x.json", nullptr},
    };
    for (const auto& c : cases) {
        // Starts each case from an empty tree; a file left by the case before could otherwise be
        // found.
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        for (const std::string& file : c.files) {
            fs::create_directories((root / file).parent_path());
            // The stream is a temporary, closed at the end of the statement, so the file is
            // complete before the search.
            std::ofstream(root / file) << "{}";
        }
        const std::optional<fs::path> found = FindAsset(c.file, root / "bin");
        // A null expectation means nothing may be found. The dereference in the failure message is
        // evaluated only when the check fails, and then there is a value.
        if (c.expected)
            EXPECT_EQ(found, (root / c.expected).lexically_normal()) << c.expected;
        else
            EXPECT_FALSE(found) << *found;
    }
    fs::remove_all(root);
    // With an empty start directory the search has to end at the document in the source tree.
    EXPECT_EQ(FindAsset("gamedata.json", {}), SHIPPED.lexically_normal());
}

}  // namespace
}  // namespace TovikKestrel
