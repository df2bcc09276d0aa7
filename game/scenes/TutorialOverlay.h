#pragma once
// The tutorial's layer of the game scene: the dark blocker and the pointer hand with its text, on a
// canvas above the match's screens and tools and below the popups and the unlock show.
namespace TovikKestrel {

class GameManager;
class UiFactory;

struct TutorialOverlay {
    static void Build(UiFactory& ui, GameManager* gm);
};

}  // namespace TovikKestrel
