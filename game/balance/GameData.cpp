/*
 * Turns the catalogue's JSON text into a checked GameDataAsset, or into one error text that says
 * where the data is wrong. Parsing comes first; then each object is walked through a FieldReader,
 * which checks type and range as it reads and remembers the keys asked for. Rules that span
 * entries, such as unique ids, gapless levels and valid default ids, are checked once all
 * templates are in. The first problem throws DataError and ends the load, so a partly filled asset
 * never leaves LoadGameData. Lookups on the finished data are plain linear searches, and FindAsset
 * separately locates a file on disk.
 */
#include "game/balance/GameData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

namespace TovikKestrel {

namespace {

using nlohmann::json;

// Thrown only inside the loader; LoadGameData turns it into the result's error text.
struct DataError {
    // Complete text, entry and field included: LoadGameData passes it on unchanged.
    std::string message;
};

// Bounds that ToNumber applies on top of its own check that the value fits a float; ANY adds none.
enum class Range { ANY, POSITIVE, NON_NEGATIVE, UNIT_INTERVAL };

// Shortest text that reads back as the same float, so 0.3f gives "0.3" and not a long tail of
// digits. to_chars writes no terminator, hence the string is bounded by result.ptr.
std::string FloatText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The same words the file uses for "type", so an error can be matched against the data.
const char* TypeName(UnitType type) { return type == UnitType::SHOOTER ? "SHOOTER" : "ATTACKER"; }

// Reads the fields of one JSON object. Every error names the entry ("playerTemplates[3] (id 204)")
// and the field by its path inside the entry ("look.body.r"); keys never read are reported by
// Finish, so a misspelt optional field does not pass silently.
class FieldReader {
public:
    // The object is kept by reference, so the parsed JSON tree must outlive every reader made on
    // it. Entry and path are copies and serve only the error texts.
    FieldReader(const json& object, std::string entry, std::string path)
        : object(object), entry(std::move(entry)), path(std::move(path)) {}

    // Never returns, which is why callers may use a pointer or value straight after a failed check
    // has been ruled out this way.
    [[noreturn]] void Fail(std::string_view field, std::string_view problem) const
    {
        throw DataError{entry + ": \"" + path + std::string(field) + "\": " + std::string(problem)};
    }

    const json* Find(const std::string& key)
    {
        // Recorded before the lookup, so asking for an optional key is what makes it a known one
        // for Finish. Asking twice does no harm.
        read.push_back(key);
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    const json& Require(const std::string& key)
    {
        const json* value = Find(key);
        if (!value)
            Fail(key, "missing");
        return *value;
    }

    float Number(const std::string& key, Range range) { return ToNumber(key, Require(key), range); }

    float NumberOr(const std::string& key, float fallback, Range range)
    {
        // A key that is present is checked like a required one, even when its value is null; the
        // fallback itself is not range-checked.
        const json* value = Find(key);
        return value ? ToNumber(key, *value, range) : fallback;
    }

    int Integer(const std::string& key)
    {
        const json& value = Require(key);
        // A number written as 3.0 is a float to the parser and is refused here.
        if (!value.is_number_integer())
            Fail(key, "expected integer");
        // The parser keeps non-negative integers as unsigned, so they are compared as unsigned: a
        // value above the int64_t maximum would turn negative in the other branch. Without these
        // bounds the final get<int>() would narrow silently, and 4294967297 would become 1 with a
        // 32-bit int.
        if (value.is_number_unsigned()) {
            if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
                Fail(key, "out of integer range");
        } else {
            const int64_t v = value.get<int64_t>();
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                Fail(key, "out of integer range");
        }
        return value.get<int>();
    }

    bool Boolean(const std::string& key)
    {
        const json& value = Require(key);
        if (!value.is_boolean())
            Fail(key, "expected true or false");
        return value.get<bool>();
    }

    std::string Text(const std::string& key)
    {
        const json& value = Require(key);
        if (!value.is_string())
            Fail(key, "expected string");
        std::string text = value.get<std::string>();
        if (text.empty())
            Fail(key, "empty");
        return text;
    }

    const json& Array(const std::string& key)
    {
        const json& value = Require(key);
        if (!value.is_array())
            Fail(key, "expected array");
        return value;
    }

    // A reader for the object at `key` (or, with an index, at key[index] of an array).
    FieldReader Child(const std::string& key, const json& value, std::optional<size_t> index = {})
    {
        // The child keeps the entry and extends the path: key "clips" with index 2 gives
        // "clips[2].", and its child "events" with index 0 gives "clips[2].events[0].", to which
        // Fail adds the field name.
        const std::string name = index ? key + "[" + std::to_string(*index) + "]" : key;
        if (!value.is_object())
            Fail(name, "expected object");
        return FieldReader(value, entry, path + name + ".");
    }

    FieldReader Object(const std::string& key) { return Child(key, Require(key)); }

    // Must come after the last read of this object, since an optional key not yet asked for would
    // be reported as unknown. It covers this object alone; each child reader needs its own call.
    void Finish() const
    {
        for (const auto& item : object.items())
            if (std::find(read.begin(), read.end(), item.key()) == read.end())
                Fail(item.key(), "unknown field");
    }

    const std::string& Entry() const { return entry; }

private:
    float ToNumber(const std::string& key, const json& value, Range range) const
    {
        if (!value.is_number())
            Fail(key, "expected number");
        const double d = value.get<double>();
        // Checked before narrowing: a double outside the float range does not convert.
        if (!(std::abs(d) <= std::numeric_limits<float>::max()))
            Fail(key, "out of float range");
        // The bounds below test the narrowed value, the one the game will hold. A number such as
        // 1e-60 is above 0 as a double but becomes 0 as a float, so POSITIVE refuses it.
        const float f = static_cast<float>(d);
        if (range == Range::POSITIVE && !(f > 0.0f))
            Fail(key, "must be > 0");
        if (range == Range::NON_NEGATIVE && !(f >= 0.0f))
            Fail(key, "must be >= 0");
        if (range == Range::UNIT_INTERVAL && !(f >= 0.0f && f <= 1.0f))
            Fail(key, "must be in [0, 1]");
        return f;
    }

    const json& object;
    std::string entry;
    std::string path;                 // "" or ending in "."
    std::vector<std::string> read;    // keys asked for, present or not
};

// All four channels are required, alpha too, and a fifth key is an error.
Color ReadColor(FieldReader& parent, const std::string& key)
{
    FieldReader reader = parent.Object(key);
    Color color{};
    color.r = reader.Number("r", Range::UNIT_INTERVAL);
    color.g = reader.Number("g", Range::UNIT_INTERVAL);
    color.b = reader.Number("b", Range::UNIT_INTERVAL);
    color.a = reader.Number("a", Range::UNIT_INTERVAL);
    reader.Finish();
    return color;
}

// Takes a reader already placed on the look's object, which lets it serve both the required "look"
// of a template and the optional icons. It finishes that reader itself.
UnitLook ReadLook(FieldReader& reader)
{
    UnitLook look{};
    look.body = ReadColor(reader, "body");
    look.accent = ReadColor(reader, "accent");
    look.shape = reader.Text("shape");
    look.size = reader.Number("size", Range::POSITIVE);
    reader.Finish();
    return look;
}

// An absent key gives nullopt, but a key that is present must hold an object: null is refused by
// Child, not taken as absent. The read function has to call Finish on the reader it is given.
template <typename T, typename ReadFn>
std::optional<T> ReadOptionalObject(FieldReader& parent, const std::string& key, ReadFn read)
{
    const json* value = parent.Find(key);
    if (!value)
        return std::nullopt;
    FieldReader reader = parent.Child(key, *value);
    return read(reader);
}

AnimClip ReadClip(FieldReader& reader)
{
    AnimClip clip{};
    clip.name = reader.Text("name");
    // Read before the events, whose times are checked against it.
    clip.length = reader.Number("length", Range::POSITIVE);
    clip.loop = reader.Boolean("loop");
    if (const json* events = reader.Find("events")) {
        if (!events->is_array())
            reader.Fail("events", "expected array");
        for (size_t i = 0; i < events->size(); ++i) {
            FieldReader event = reader.Child("events", (*events)[i], i);
            std::string name = event.Text("name");
            // ANY because the real bounds depend on the clip. With a length of 0.5, a time of 0.5
            // is accepted, while 0 and 0.6 are refused with both numbers in the message.
            const float time = event.Number("time", Range::ANY);
            if (!(time > 0.0f && time <= clip.length))
                event.Fail("time", FloatText(time) + " is outside (0, " + FloatText(clip.length) +
                                       "] of clip \"" + clip.name + "\"");
            event.Finish();
            // Events stay in the order of the file; they are not sorted by time.
            clip.events.emplace_back(std::move(name), time);
        }
    }
    reader.Finish();
    return clip;
}

// The clip rules a unit needs to play: the set a type requires, the one-shot "die", and the
// hit events without which a unit would swing or shoot for nothing.
void CheckClips(const UnitTemplateData& unit, FieldReader& reader)
{
    for (size_t i = 0; i < unit.clips.size(); ++i) {
        const AnimClip& clip = unit.clips[i];
        const std::string field = "clips[" + std::to_string(i) + "]";
        // Comparing only with earlier clips reports the second of two equal names and never
        // compares a clip with itself.
        for (size_t j = 0; j < i; ++j)
            if (unit.clips[j].name == clip.name)
                reader.Fail(field + ".name", "duplicate clip \"" + clip.name + "\"");
        // Applies to every clip, extra ones included: "attack" and "shoot" must loop as well.
        const bool mustLoop = clip.name != "die";
        if (clip.loop != mustLoop)
            reader.Fail(field + ".loop", "\"" + clip.name + (mustLoop ? "\" must loop" : "\" must not loop"));
    }
    // Every unit strikes in contact; a shooter also shoots from its range.
    std::vector<std::pair<const char*, const char*>> actions{{"attack", "AttackAnimEvent"}};
    if (unit.type == UnitType::SHOOTER)
        actions.emplace_back("shoot", "ShootAnimEvent");
    for (const char* name : {"idle", "run", "die"})
        if (!unit.FindClip(name))
            reader.Fail("clips", std::string("no \"") + name + "\" clip");
    for (const auto& [actionClip, hitEvent] : actions) {
        const AnimClip* action = unit.FindClip(actionClip);
        if (!action)
            reader.Fail("clips", std::string("no \"") + actionClip + "\" clip");
        // One matching event is enough. The comparison is by text, since event.first is a
        // std::string, and the event's time was already checked by ReadClip.
        const bool hasHit = std::any_of(action->events.begin(), action->events.end(),
                                        [&hit = hitEvent](const auto& event) { return event.first == hit; });
        if (!hasHit)
            reader.Fail("clips", std::string("\"") + actionClip + "\" has no " + hitEvent + " event");
    }
}

UnitTemplateData ReadTemplate(const json& value, size_t index)
{
    std::string entry = "playerTemplates[" + std::to_string(index) + "]";
    if (!value.is_object())
        throw DataError{entry + ": expected object"};
    UnitTemplateData unit{};
    {
        // A short-lived reader fetches the id first, so that every later error can name it. An
        // error in the id itself can give only the index. No Finish here, as the other keys are
        // still unread.
        FieldReader idReader(value, entry, "");
        unit.id = idReader.Integer("id");
    }
    FieldReader reader(value, entry + " (id " + std::to_string(unit.id) + ")", "");
    // Read again only to mark the key as known to this reader; otherwise Finish would report "id"
    // as an unknown field.
    reader.Integer("id");
    unit.name = reader.Text("name");
    const json& type = reader.Require("type");
    // Comparing the JSON value directly means a type that is not a string simply matches neither
    // word and ends in the same error.
    if (type == "SHOOTER")
        unit.type = UnitType::SHOOTER;
    else if (type == "ATTACKER")
        unit.type = UnitType::ATTACKER;
    else
        reader.Fail("type", "expected \"SHOOTER\" or \"ATTACKER\"");
    unit.level = reader.Integer("level");
    if (unit.level < 1)
        reader.Fail("level", "must be >= 1");
    FieldReader look = reader.Object("look");
    unit.look = ReadLook(look);
    unit.agentSpeed = reader.Number("agentSpeed", Range::POSITIVE);
    unit.agentAcceleration = reader.Number("agentAcceleration", Range::POSITIVE);
    unit.agentRadius = reader.Number("agentRadius", Range::POSITIVE);
    unit.agentStoppingDistance = reader.Number("agentStoppingDistance", Range::NON_NEGATIVE);
    // The reach a type fights with is required; the other type's may be left out.
    const bool shooter = unit.type == UnitType::SHOOTER;
    // For the type that does not need it, a reach left out becomes 0, but one that is given must
    // still be a number of at least 0.
    unit.shootRange = shooter ? reader.Number("shootRange", Range::POSITIVE)
                              : reader.NumberOr("shootRange", 0.0f, Range::NON_NEGATIVE);
    unit.projectileSpeed = shooter ? reader.Number("projectileSpeed", Range::POSITIVE)
                                   : reader.NumberOr("projectileSpeed", 0.0f, Range::NON_NEGATIVE);
    unit.attackRange = shooter ? reader.NumberOr("attackRange", 0.0f, Range::NON_NEGATIVE)
                               : reader.Number("attackRange", Range::POSITIVE);
    unit.scale = reader.Number("scale", Range::POSITIVE);
    const json& clips = reader.Array("clips");
    for (size_t i = 0; i < clips.size(); ++i) {
        FieldReader clip = reader.Child("clips", clips[i], i);
        unit.clips.push_back(ReadClip(clip));
    }
    // Needs unit.type and all clips in place, because the type decides which actions are required.
    // An empty "clips" array passes the loop above and fails here for want of "idle".
    CheckClips(unit, reader);
    reader.Finish();
    return unit;
}

// Builds the same label that ReadTemplate gives its reader, for checks made after those readers
// are gone.
std::string TemplateLabel(const GameDataAsset& data, size_t index)
{
    return "playerTemplates[" + std::to_string(index) + "] (id " +
           std::to_string(data.playerTemplates[index].id) + ")";
}

// Ids are unique, and per type the levels run 1..N with each level once.
void CheckCatalogue(const GameDataAsset& data)
{
    // Both maps hold the index of the first template with that key. A failed emplace leaves it in
    // place and returns it, so the error can name both entries.
    std::map<int, size_t> byId;
    std::map<std::pair<UnitType, int>, size_t> byLevel;
    std::map<UnitType, int> counts;
    for (size_t i = 0; i < data.playerTemplates.size(); ++i) {
        const UnitTemplateData& unit = data.playerTemplates[i];
        if (auto [it, added] = byId.emplace(unit.id, i); !added)
            throw DataError{TemplateLabel(data, i) + ": \"id\": duplicate of " + TemplateLabel(data, it->second)};
        if (auto [it, added] = byLevel.emplace(std::pair(unit.type, unit.level), i); !added)
            throw DataError{TemplateLabel(data, i) + ": \"level\": " + TypeName(unit.type) + " level " +
                            std::to_string(unit.level) + " also at " + TemplateLabel(data, it->second)};
        ++counts[unit.type];
    }
    // With no repeats, a gap exists exactly when some level exceeds the count of its type.
    for (size_t i = 0; i < data.playerTemplates.size(); ++i) {
        const UnitTemplateData& unit = data.playerTemplates[i];
        // Relies on ReadTemplate having refused levels below 1. Levels 1, 2 and 4 give a count of
        // 3, so the entry with level 4 is reported, and the search below passes 1 and 2 and stops
        // at the missing 3.
        if (unit.level <= counts[unit.type])
            continue;
        int missing = 1;
        while (byLevel.count({unit.type, missing}))
            ++missing;
        throw DataError{TemplateLabel(data, i) + ": \"level\": " + TypeName(unit.type) + " level " +
                        std::to_string(unit.level) + " but no level " + std::to_string(missing)};
    }
}

// A default must name an existing template of the right type; the two failures get separate
// messages under the same key.
void CheckDefault(const GameDataAsset& data, FieldReader& reader, const char* key, int id, UnitType type)
{
    const UnitTemplateData* unit = data.FindTemplate(id);
    if (!unit)
        reader.Fail(key, "no template has id " + std::to_string(id));
    if (unit->type != type)
        reader.Fail(key, "id " + std::to_string(id) + " is " + TypeName(unit->type) + ", expected " + TypeName(type));
}

GameDataAsset ReadAsset(const json& root)
{
    if (!root.is_object())
        throw DataError{"gamedata: expected an object at the top level"};
    FieldReader reader(root, "gamedata", "");
    GameDataAsset data{};
    const json& templates = reader.Array("playerTemplates");
    if (templates.empty())
        reader.Fail("playerTemplates", "empty");
    for (size_t i = 0; i < templates.size(); ++i)
        data.playerTemplates.push_back(ReadTemplate(templates[i], i));
    // Runs before the defaults are looked up, so that an id names a single template by then.
    CheckCatalogue(data);
    data.default_shooter_id = reader.Integer("default_shooter_id");
    data.default_attacker_id = reader.Integer("default_attacker_id");
    CheckDefault(data, reader, "default_shooter_id", data.default_shooter_id, UnitType::SHOOTER);
    CheckDefault(data, reader, "default_attacker_id", data.default_attacker_id, UnitType::ATTACKER);
    // Icons, background and sky may be left out and stay nullopt; the two colours after them are
    // required.
    data.shooter_icon = ReadOptionalObject<UnitLook>(reader, "shooter_icon", ReadLook);
    data.attacker_icon = ReadOptionalObject<UnitLook>(reader, "attacker_icon", ReadLook);
    data.SceneBackgroundTemplate = ReadOptionalObject<BackgroundLook>(
        reader, "SceneBackgroundTemplate", [](FieldReader& background) {
            BackgroundLook look{};
            look.ground = ReadColor(background, "ground");
            look.accent = ReadColor(background, "accent");
            look.pattern = background.Text("pattern");
            background.Finish();
            return look;
        });
    data.skyboxMaterial = ReadOptionalObject<SkyLook>(reader, "skyboxMaterial", [](FieldReader& sky) {
        SkyLook look{};
        look.top = ReadColor(sky, "top");
        look.horizon = ReadColor(sky, "horizon");
        look.bottom = ReadColor(sky, "bottom");
        sky.Finish();
        return look;
    });
    data.bannerColor = ReadColor(reader, "bannerColor");
    data.DirectionalLightColor = ReadColor(reader, "DirectionalLightColor");
    reader.Finish();
    return data;
}

// The parser's text without its "[json.exception.parse_error.101] " tag.
std::string ParserMessage(const json::exception& e)
{
    // A view into the exception's own text, valid only while e lives, so the result is returned as
    // a copy. Text without a leading tag is returned whole.
    std::string_view text = e.what();
    if (const size_t tagEnd = text.find("] "); text.starts_with('[') && tagEnd != std::string_view::npos)
        text.remove_prefix(tagEnd + 2);
    return std::string(text);
}

}  // namespace

// The pointer refers into clips and is valid only until that vector changes or the template is
// destroyed.
const AnimClip* UnitTemplateData::FindClip(std::string_view clipName) const
{
    for (const AnimClip& clip : clips)
        if (clip.name == clipName)
            return &clip;
    return nullptr;
}

// Ids are unique in a loaded catalogue, so the first match is the only one. The pointer refers
// into playerTemplates and does not survive a change to that vector.
const UnitTemplateData* GameDataAsset::FindTemplate(int id) const
{
    for (const UnitTemplateData& unit : playerTemplates)
        if (unit.id == id)
            return &unit;
    return nullptr;
}

// Levels of a type run 1..N in a loaded catalogue, so asking for N + 1 gives null.
const UnitTemplateData* GameDataAsset::FindTemplate(UnitType type, int level) const
{
    for (const UnitTemplateData& unit : playerTemplates)
        if (unit.type == type && unit.level == level)
            return &unit;
    return nullptr;
}

GameDataLoadResult LoadGameData(const std::string& jsonText)
{
    json root;
    try {
        // parse_error derives from json::exception, so its handler has to stand first to add the
        // byte offset.
        root = json::parse(jsonText);
    } catch (const json::parse_error& e) {
        // The message carries line and column; byte is the offset the parser stopped at.
        return {std::nullopt, "gamedata: not valid JSON (byte " + std::to_string(e.byte) + "): " + ParserMessage(e)};
    } catch (const json::exception& e) {
        return {std::nullopt, "gamedata: not valid JSON: " + ParserMessage(e)};
    }
    // Only DataError is caught here. Readers must therefore test a value's type before calling
    // get, as FieldReader does, or a JSON exception would escape to the caller.
    try {
        return {ReadAsset(root), ""};
    } catch (const DataError& e) {
        return {std::nullopt, e.message};
    }
}

GameDataLoadResult LoadGameDataFile(const std::filesystem::path& path)
{
    // Binary mode leaves line endings untouched, so the parser's byte offset matches the file on
    // every platform.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {std::nullopt, path.string() + ": cannot be read"};
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return {std::nullopt, path.string() + ": cannot be read"};
    GameDataLoadResult result = LoadGameData(text);
    if (!result.data)
        result.error = path.string() + ": " + result.error;
    return result;
}

std::optional<std::filesystem::path> FindAsset(const std::string& fileName,
                                               const std::filesystem::path& exeDir)
{
    std::vector<std::filesystem::path> candidates;
    if (!exeDir.empty()) {
        // Order is priority: a file beside the binary hides one in the source tree or the
        // installed folder. Those last two places exist only in builds that define their macros.
        candidates.push_back(exeDir / ".." / "assets" / fileName);
        candidates.push_back(exeDir / "assets" / fileName);
    }
#ifdef KESTREL_SOURCE_DIR
    candidates.push_back(std::filesystem::path(KESTREL_SOURCE_DIR) / "assets" / fileName);
#endif
#ifdef KESTREL_INSTALL_DATADIR
    candidates.push_back(std::filesystem::path(KESTREL_INSTALL_DATADIR) / fileName);
#endif
    for (const auto& candidate : candidates) {
        std::error_code error;
        // The error_code overload does not throw, so a folder that is missing or cannot be
        // examined just counts as no match and the next place is tried.
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.lexically_normal();
    }
    return std::nullopt;
}

}  // namespace TovikKestrel
