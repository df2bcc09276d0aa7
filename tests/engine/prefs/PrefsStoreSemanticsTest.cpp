// The typed behaviour every preferences store shares, checked on the live store and on what the
// next run reads back (the SQLite form saves and reopens; the memory form is its own next run).
#include "engine/prefs/sqlite/SqlitePrefsStore.h"
#ifdef SQLITE_VERSION_NUMBER
#error "SqlitePrefsStore.h must not pull in sqlite3.h"
#endif

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "engine/prefs/MemoryPrefsStore.h"

namespace kestrel {
namespace {
namespace fs = std::filesystem;

// Runs the same typed tests on the memory store and on the SQLite store. A StoreKind supplies two
// functions: make opens a store for a folder, and nextRun takes that store over and returns what a
// following run would see. The fixture makes store_ in SetUp, a test writes to it, and
// CheckNowAndNextRun applies one set of checks before and after the handover. From then on store_
// is the next run's store, so later writes in the same test build on what was read back.
struct TempDir {
    fs::path path;
    TempDir()
    {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test processes apart, and the counter keeps folders within
        // one process apart.
        path = fs::temp_directory_path() /
               ("kestrel-prefs-sem-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // An earlier process with the same id may have left a folder of this name, and its files
        // would be read as saved preferences.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PrefsStore>(const fs::path& dir)> make;
    // Takes ownership of the old store. The result may be that same object, as the memory kind
    // shows.
    std::function<std::unique_ptr<PrefsStore>(std::unique_ptr<PrefsStore>, const fs::path& dir)> nextRun;
};

const StoreKind kKinds[] = {
    {"Memory", [](const fs::path&) -> std::unique_ptr<PrefsStore> { return std::make_unique<MemoryPrefsStore>(); },
     [](std::unique_ptr<PrefsStore> s, const fs::path&) { return s; }},
    {"Sqlite", [](const fs::path& dir) -> std::unique_ptr<PrefsStore> { return SqlitePrefsStore::Open(dir); },
     [](std::unique_ptr<PrefsStore> s, const fs::path& dir) -> std::unique_ptr<PrefsStore> {
         // Saving explicitly reports a failed save here instead of as missing keys later. The
         // reset then closes the old store before the folder is opened again.
         EXPECT_TRUE(s->Save());
         s.reset();
         return SqlitePrefsStore::Open(dir);
     }},
};

// GoogleTest finds this function by its argument type and prints the kind's name in failures
// instead of raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

// Same type and same bits; NaN matches any NaN because SQLite keeps no NaN payload.
bool Identical(const PrefValue& a, const PrefValue& b)
{
    // The types must match before std::get<float>(b) below, which throws when b holds another
    // type.
    if (a.index() != b.index())
        return false;
    if (const float* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        // Comparing bytes tells -0.0f from 0.0f, which == calls equal. NaN needs its own test,
        // since it equals nothing and its bits may differ.
        return (std::isnan(*fa) && std::isnan(fb)) || std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

class PrefsStoreSemantics : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override
    {
        store_ = GetParam().make(dir_.path);
        // A fatal failure in SetUp keeps the test body from running with a null store.
        ASSERT_NE(store_, nullptr);
    }

    // Runs check on the live store, then again on the next run's view of it.
    void CheckNowAndNextRun(const std::function<void(const PrefsStore&)>& check)
    {
        {
            // The inner block ends this trace, so failures in the second pass are labelled "next
            // run" alone.
            SCOPED_TRACE("live");
            check(*store_);
        }
        store_ = GetParam().nextRun(std::move(store_), dir_.path);
        ASSERT_NE(store_, nullptr);
        SCOPED_TRACE("next run");
        check(*store_);
    }

    // Declared before store_ and so destroyed after it: the store closes its file before the
    // folder is removed.
    TempDir dir_;
    std::unique_ptr<PrefsStore> store_;
};

// Every getter at once: the holder's own type returns the value, the others their default.
void ExpectHolds(const PrefsStore& s, const std::string& key, const std::optional<PrefValue>& expected)
{
    SCOPED_TRACE("key '" + key + "'");
    // At most one of these three pointers is set, the one for the type held. With no expected
    // value all three are null, and each getter must return its default.
    const int32_t* i = expected ? std::get_if<int32_t>(&*expected) : nullptr;
    const float* f = expected ? std::get_if<float>(&*expected) : nullptr;
    const std::string* t = expected ? std::get_if<std::string>(&*expected) : nullptr;
    // The callers store none of these defaults, so a default cannot pass for a stored value. For a
    // key holding the text "3", GetInt must give -77, not 3.
    EXPECT_EQ(s.GetInt(key, -77), i ? *i : -77);
    EXPECT_EQ(s.GetFloat(key, -7.5f), f ? *f : -7.5f);
    EXPECT_EQ(s.GetString(key, "dflt"), t ? *t : "dflt");
    EXPECT_EQ(s.HasKey(key), expected.has_value());
    EXPECT_EQ(s.Get(key), expected);
}

TEST_P(PrefsStoreSemantics, TypedGetsReturnDefaultOnMismatchAndSetReplacesType)
{
    struct Case { std::string key; PrefValue first; std::optional<PrefValue> then; };
    // The number three appears as int, float and text, so a getter that converts between types is
    // caught. The last three rows change a key's type before any save.
    const Case cases[] = {
        {"int", int32_t(3), std::nullopt},
        {"float", 3.0f, std::nullopt},
        {"text", std::string("3"), std::nullopt},
        {"int->text", int32_t(4), std::string("four")},
        {"float->int", 0.5f, int32_t(-5)},
        {"text->float", std::string("x"), 6.25f},
    };
    auto set = [this](const std::string& key, const PrefValue& v) {
        std::visit([&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // The setter follows from the type held in the variant, so SetInt, SetFloat and
            // SetString are all reached from one table.
            if constexpr (std::is_same_v<T, int32_t>) store_->SetInt(key, x);
            else if constexpr (std::is_same_v<T, float>) store_->SetFloat(key, x);
            else store_->SetString(key, x);
        }, v);
    };
    for (const Case& c : cases) {
        set(c.key, c.first);
        if (c.then)
            set(c.key, *c.then);
    }
    CheckNowAndNextRun([&](const PrefsStore& s) {
        for (const Case& c : cases)
            ExpectHolds(s, c.key, c.then ? *c.then : c.first);
        ExpectHolds(s, "never-set", std::nullopt);
    });
}

TEST_P(PrefsStoreSemantics, DeletesTouchOnlyTheirKeys)
{
    store_->SetInt("a", 1);
    store_->SetInt("b", 2);
    store_->SetInt("c", 3);
    // Passing to the next run first means a, b and c are already saved, so the deletes must remove
    // them from the file too, not just from memory.
    store_ = GetParam().nextRun(std::move(store_), dir_.path);
    store_->DeleteKey("missing");
    store_->DeleteKey("a");
    store_->DeleteKey("a");
    store_->DeleteKey("b");
    store_->SetString("b", "back");  // deleted then set again before the next save
    store_->SetInt("d", 4);
    store_->DeleteKey("d");          // set then deleted before ever being saved
    CheckNowAndNextRun([](const PrefsStore& s) {
        ExpectHolds(s, "a", std::nullopt);
        ExpectHolds(s, "b", std::string("back"));
        ExpectHolds(s, "c", int32_t(3));
        ExpectHolds(s, "d", std::nullopt);
        ExpectHolds(s, "missing", std::nullopt);
    });

    store_->DeleteAll();
    EXPECT_TRUE(store_->Entries().empty());
    store_->SetFloat("c", 1.5f);  // written after the wipe, so it survives it
    CheckNowAndNextRun([](const PrefsStore& s) {
        // A size of one shows that "b", saved by the check before the wipe, is gone as well.
        ASSERT_EQ(s.Entries().size(), 1u);
        ExpectHolds(s, "c", 1.5f);
    });
}

// The change count moves on at every write, and reads and saves leave it.
TEST_P(PrefsStoreSemantics, EveryWriteMovesTheChangeCountOn)
{
    // The order matters: DeleteKey("b") has a key to remove only because the second write set it.
    const std::function<void(PrefsStore&)> writes[] = {
        [](PrefsStore& s) { s.SetInt("a", 1); },
        [](PrefsStore& s) { s.SetFloat("b", 2.5f); },
        [](PrefsStore& s) { s.SetString("c", "x"); },
        [](PrefsStore& s) { s.SetInt("a", 1); },   // the same value: nothing changes, but it was asked
        [](PrefsStore& s) { s.DeleteKey("b"); },
        [](PrefsStore& s) { s.DeleteAll(); },
    };
    for (const auto& write : writes) {
        const uint64_t before = store_->Changes();
        write(*store_);
        // Only a difference is asked for, not a step of one, so a write may move the count by
        // more.
        EXPECT_NE(store_->Changes(), before);
        const uint64_t after = store_->Changes();
        store_->GetInt("a");
        store_->HasKey("c");
        EXPECT_TRUE(store_->Save());
        EXPECT_EQ(store_->Changes(), after);
    }
}

TEST_P(PrefsStoreSemantics, EntriesAreSortedBytewiseWithTheirTypes)
{
    store_->SetInt("zeta", 1);
    store_->SetString("\xC3\xA9t\xC3\xA9", "summer");  // "été": UTF-8 lead bytes sort after ASCII
    store_->SetFloat("Alpha", 2.0f);
    store_->SetString("beta", "2");
    store_->SetInt("a", 0);
    // Replaces the int just set, so the list must show "a" once, as a float.
    store_->SetFloat("a", -1.0f);
    // Byte order puts 'A' (0x41) before 'a' (0x61) and 0xC3 last. Comparing bytes as signed chars
    // would put 0xC3 first, and ignoring case would move "Alpha" behind "a".
    const std::vector<std::pair<std::string, PrefValue>> expected = {
        {"Alpha", 2.0f}, {"a", -1.0f}, {"beta", std::string("2")}, {"zeta", int32_t(1)},
        {"\xC3\xA9t\xC3\xA9", std::string("summer")}};
    CheckNowAndNextRun([&](const PrefsStore& s) { EXPECT_EQ(s.Entries(), expected); });
}

TEST_P(PrefsStoreSemantics, ExtremeValuesAndAwkwardTextsRoundTripExactly)
{
    using FL = std::numeric_limits<float>;
    // Positions matter: the checks at the end read index 4 as -0.0f and index 12 as NaN, so new
    // values belong at the end. The text with a zero byte is given its length of 10, or it would
    // stop at "nul".
    const std::vector<PrefValue> values = {
        INT32_MIN, INT32_MAX, int32_t(-1), int32_t(0),
        -0.0f, FL::denorm_min(), -FL::denorm_min(), FL::min(), FL::max(), FL::lowest(), FL::infinity(),
        -FL::infinity(), FL::quiet_NaN(), 0.1f, 16777215.0f, 3.4e-39f,
        std::string(), std::string("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\xA6\x85 \xE6\x97\xA5\xE6\x9C\xAC"),
        std::string("it's \"quoted\""), std::string("a|b||c"), std::string("1,2,,3"),
        std::string("line1\nline2\r\nline3\n"), std::string("nul\0inside", 10), std::string("back\\slash\t"),
        std::string("'); DROP TABLE prefs; --"), std::string(100000, 'x'),
    };
    // Each value under a plain key, and each text also as a key of its own.
    std::vector<std::string> keys;
    for (size_t i = 0; i < values.size(); ++i)
        keys.push_back(std::string("v").append(std::to_string(i)));
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& key = keys[i];
        if (auto* x = std::get_if<int32_t>(&values[i])) store_->SetInt(key, *x);
        if (auto* x = std::get_if<float>(&values[i])) store_->SetFloat(key, *x);
        if (auto* x = std::get_if<std::string>(&values[i])) {
            store_->SetString(key, *x);
            // The index is stored as the value, so a key mixed up with another reads back the
            // wrong number.
            store_->SetInt("key:" + *x, int32_t(i));
        }
    }
    CheckNowAndNextRun([&](const PrefsStore& s) {
        for (size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE("value #" + std::to_string(i));
            std::optional<PrefValue> got = s.Get(keys[i]);
            ASSERT_TRUE(got.has_value());
            // EXPECT_EQ would not do here: it fails for NaN and accepts 0.0f in place of -0.0f.
            EXPECT_TRUE(Identical(*got, values[i]));
            if (auto* x = std::get_if<std::string>(&values[i])) {
                EXPECT_EQ(s.GetInt("key:" + *x, -1), int32_t(i));
            }
        }
        // Typed reads agree with Get for the sign of zero and for NaN.
        EXPECT_TRUE(std::signbit(s.GetFloat(keys[4], 1.0f)));
        // The default 1.0f is not NaN, so falling back to it would fail the check.
        EXPECT_TRUE(std::isnan(s.GetFloat(keys[12], 1.0f)));
    });
}

// The kind's name becomes the end of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Stores, PrefsStoreSemantics, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel
