// The sound switch and the sound manager in the game scene: which clips reach the audio back end,
// with the switch on and off, and during a mute window.
#include <set>

#include "engine/ui/Ui.h"
#include "tests/support/BoardFixture.h"
#include "ui/GameSounds.h"
#include "ui/SoundButton.h"
#include "ui/SoundManager.h"

namespace TovikKestrel::testing {
namespace {

class SoundTest : public BoardTest {
protected:
    SoundButton& Switch()
    {
        SoundButton* found = nullptr;
        engine.ForEachObject([&](kestrel::GameObject* o) {
            if (auto* b = o->GetComponent<SoundButton>())
                found = b;
        });
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Kills a fresh enemy: its death plays the hit clip.
    void KillAUnit()
    {
        Player* p = Spawn(201, nextCell++, Side::Enemy);
        StepFrames(1);
        p->OnAttack(p->CurrentHealth() + 1);
    }
    int nextCell = 0;
};

TEST_F(SoundTest, SwitchStartsOnAndFlipsTheStoredValue)
{
    LoadEmptyBoard();
    SoundButton& button = Switch();
    kestrel::Ref<kestrel::GameObject> panel = engine.Find("SettingButton")->GetComponent<SettingButton>()->SettingGroup;
    EXPECT_FALSE(panel->activeSelf());   // closed at start
    engine.Find("SettingButton")->GetComponent<SettingButton>()->OnSettingButton();
    StepFrames(1);   // the switch's start-up runs when the panel first opens
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(store().HasKey("SoundEnabled"));
    EXPECT_TRUE(SoundManager::SoundEnabled());
    EXPECT_TRUE(button.SoundEnableImage->activeSelf());
    EXPECT_FALSE(button.SoundDisableImage->activeSelf());

    button.OnClick();
    EXPECT_EQ(store().GetInt("SoundEnabled", -1), 0);
    EXPECT_FALSE(button.SoundEnableImage->activeSelf());
    EXPECT_TRUE(button.SoundDisableImage->activeSelf());
    button.OnClick();
    EXPECT_EQ(store().GetInt("SoundEnabled", -1), 1);
    EXPECT_TRUE(button.SoundEnableImage->activeSelf());
    EXPECT_FALSE(button.SoundDisableImage->activeSelf());

    store().SetInt("SoundEnabled", 2);   // neither 0 nor 1: off, and the next click turns it on
    EXPECT_FALSE(SoundManager::SoundEnabled());
    button.OnClick();
    EXPECT_EQ(store().GetInt("SoundEnabled", -1), 1);
}

TEST_F(SoundTest, OffIsSilentAndOnIsAudibleAtOnce)
{
    LoadEmptyBoard();
    Switch().OnClick();   // off
    KillAUnit();
    EXPECT_EQ(Plays("hit"), 0);
    Switch().OnClick();   // on, no restart
    KillAUnit();
    EXPECT_EQ(Plays("hit"), 1);
}

TEST_F(SoundTest, MuteWindowSilencesOneShotsForItsGameTimeButNotRandomSounds)
{
    LoadEmptyBoard();
    SoundManager& sound = *SoundManager::Instance();
    engine.time().timeScale = 2;   // fast-forwarded: the 2 s window passes in 1 s of real time
    StepFrames(1);
    sound.StartRoutine(sound.MuteSound(2));
    KillAUnit();
    sound.PlayRandomSound({sound.winSound, sound.bonusSound});
    EXPECT_EQ(Plays("hit"), 0);
    EXPECT_EQ(audio.plays.size(), 1u);   // the random one
    StepFrames(int(0.9 / FRAME));
    KillAUnit();
    EXPECT_EQ(Plays("hit"), 0);
    StepFrames(int(0.2 / FRAME));
    KillAUnit();
    EXPECT_EQ(Plays("hit"), 1);
}

TEST_F(SoundTest, EveryClipOfTheManagerIsSetAndDistinct)
{
    LoadEmptyBoard();
    SoundManager& sound = *SoundManager::Instance();
    const kestrel::AudioClip* clips[] = {sound.clickSound,   sound.hitSound,      sound.winSound,
                                         sound.bonusSound,   sound.loseSound,     sound.newPlayerSound,
                                         sound.mergePlayerSound};
    std::set<std::string> names;
    for (const auto* c : clips) {
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->samples.empty());
        names.insert(c->name);
    }
    EXPECT_EQ(names.size(), 7u);
}

TEST(GameSoundsTest, HeadlessClipsCarryTheSynthesisedNamesWithoutSamples)
{
    // A headless dump names the clips it played: each must be named as the heard one is.
    const GameSounds heard = GameSounds::Synthesize();
    const GameSounds named = GameSounds::NamesOnly();
    auto all = [](const GameSounds& s) {
        return std::vector<const kestrel::AudioClip*>{&s.click, &s.hit, &s.win, &s.bonus, &s.lose, &s.newUnit, &s.merge};
    };
    for (size_t i = 0; i < all(heard).size(); ++i) {
        EXPECT_EQ(all(named)[i]->name, all(heard)[i]->name);
        EXPECT_TRUE(all(named)[i]->samples.empty());
    }
}

}  // namespace
}  // namespace TovikKestrel::testing
