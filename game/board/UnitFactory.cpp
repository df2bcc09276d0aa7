/*
 * Assembles a unit from its catalogue entry: components on one object, helper points and a canvas
 * as its children, all tied together by references on the Player. BuildTemplate does the whole job
 * and, for a shooter, calls BuildProjectileTemplate, whose object becomes a sibling of the unit
 * and not its child. StatesOf turns the catalogue's clips into the animator's states. Stats and
 * looks come from the entry, while the offsets of the child objects are fixed here.
 */
#include "game/board/UnitFactory.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Ui.h"
#include "game/balance/GameData.h"
#include "game/board/Player.h"
#include "game/board/PlayerCanvas.h"
#include "game/board/ShootObject.h"
#include "game/board/UnitModel.h"
#include "ui/IKPole.h"
#include "ui/IKTarget.h"
#include "ui/LookAtCamera.h"

namespace TovikKestrel {

namespace {

// Moves the idle clip to the front wherever the catalogue lists it and then adds the others in
// their order, skipping that name so it does not come twice: attack, idle, die becomes idle,
// attack, die. Without an idle clip the first listed one takes the default place.
std::vector<kestrel::AnimatorState> StatesOf(const UnitTemplateData& data)
{
    std::vector<kestrel::AnimatorState> states;
    // "idle" first: the default state.
    auto add = [&](const AnimClip& clip) {
        kestrel::AnimationClipDef def{clip.name, clip.length, clip.loop, {}};
        for (const auto& [name, time] : clip.events)
            def.events.push_back({name, time});
        states.push_back({clip.name, def});
    };
    if (const AnimClip* idle = data.FindClip("idle"))
        add(*idle);
    for (const AnimClip& clip : data.clips)
        if (clip.name != "idle")
            add(clip);
    return states;
}

}  // namespace

// Leaves the target and the damage open: a shot made from this template needs Launch and SetTarget
// for its two target references and SetAttack for its damage. Until then the mover stands still
// and the damage is the default 10.
kestrel::GameObject* UnitFactory::BuildProjectileTemplate(kestrel::Engine& engine, const UnitTemplateData& data,
                                                          kestrel::GameObject* parent)
{
    kestrel::GameObject* o = engine.CreateGameObject(data.name + " Shot", parent);
    auto* collider = o->AddComponent<kestrel::SphereCollider>();
    collider->radius = 0.2f;
    collider->isTrigger = true;
    auto* mover = o->AddComponent<ProjectileMover>();
    mover->speed = data.projectileSpeed;
    o->AddComponent<ShootObject>();
    auto* model = o->AddComponent<UnitModel>();
    model->shape = "projectile";
    // The unit's two colours trade places: its accent becomes the body of the shot.
    model->body = data.look.accent;
    model->accent = data.look.body;
    model->drawSize = 0.25f;
    return o;
}

kestrel::GameObject* UnitFactory::BuildTemplate(kestrel::Engine& engine, const UnitTemplateData& data,
                                                kestrel::GameObject* parent)
{
    kestrel::GameObject* o = engine.CreateGameObject(data.name, parent);
    // The scale reaches beyond the drawing: the melee stopping distance multiplies the agent
    // radius by it, and the local offsets of the children grow with it. At 1.2 the canvas height
    // of 2.1 becomes 2.52.
    o->transform().SetLocalScale(kestrel::Vector3::One() * data.scale);

    auto* model = o->AddComponent<UnitModel>();
    model->body = data.look.body;
    model->accent = data.look.accent;
    model->shape = data.look.shape;
    model->drawSize = data.look.size;
    model->level = data.level;
    model->isShooter = data.type == UnitType::SHOOTER;

    auto* agent = o->AddComponent<kestrel::NavMeshAgent>();
    agent->speed = data.agentSpeed;
    agent->acceleration = data.agentAcceleration;
    agent->radius = data.agentRadius;
    agent->stoppingDistance = data.agentStoppingDistance;

    o->AddComponent<kestrel::Animator>(StatesOf(data));

    auto* body = o->AddComponent<kestrel::CapsuleCollider>();
    body->radius = data.agentRadius;
    body->height = 1.6f;
    // Half the height, so the capsule runs from the feet at 0 up to 1.6. It also equals
    // ProjectileMover's default aimHeight, which puts the aim point of a shot in the middle of an
    // unscaled unit.
    body->center = {0, 0.8f, 0};

    auto* p = o->AddComponent<Player>();
    p->playerId = data.id;
    p->level = data.level;
    p->type = data.type == UnitType::ATTACKER ? Player::Type::ATTACKER : Player::Type::SHOOTER;
    p->playerName = data.name;
    p->thumbnail = "unit:" + std::to_string(data.id);
    if (data.type == UnitType::SHOOTER) {
        p->shootRange = data.shootRange;
        // Stays unset for an attacker, because a unit that has a ShootTemplate fights at range.
        p->ShootTemplate = BuildProjectileTemplate(engine, data, parent)->GetComponent<ShootObject>();
    }
    kestrel::GameObject* spawn = engine.CreateGameObject("ShootSpwanPoint", o);
    spawn->transform().SetLocalPosition({0, 1.0f, 0.45f});
    p->ShootSpwanPoint = spawn;

    // The pole and target points of the figure's arm, for an inverse-kinematics set-up.
    kestrel::GameObject* pole = engine.CreateGameObject("IKPole", o);
    pole->transform().SetLocalPosition({0.45f, 0.9f, -0.3f});
    pole->AddComponent<IKPole>();
    kestrel::GameObject* target = engine.CreateGameObject("IKTarget", o);
    target->transform().SetLocalPosition({0.3f, 1.0f, 0.5f});
    target->AddComponent<IKTarget>();

    kestrel::GameObject* canvasObject = engine.CreateGameObject("PlayerCanvas", o);
    canvasObject->transform().SetLocalPosition({0, CANVAS_HEIGHT, 0});
    canvasObject->AddComponent<LookAtCamera>();   // the health bar and the damage text face the camera
    auto* canvas = canvasObject->AddComponent<PlayerCanvas>();
    kestrel::GameObject* bar = engine.CreateGameObject("PlayerCanvas.healthBar", canvasObject);
    auto* barImage = bar->AddComponent<kestrel::Image>();
    barImage->fillMethod = kestrel::Image::FillMethod::Horizontal;
    barImage->takesHits = false;
    canvas->healthBar = barImage;
    kestrel::GameObject* textObject = engine.CreateGameObject("PlayerCanvas.changeText", canvasObject);
    auto* text = textObject->AddComponent<kestrel::Text>();
    text->fontSize = 40;
    text->color = {1, 0.85f, 0.2f, 1};
    kestrel::AnimationClipDef pop{"ChangeText", 0.8f, false, {}};
    // Hidden comes first and so is the default state, in which the animator rests until
    // ChangeText::Play asks for the other one. That call uses the state's name, so the two
    // spellings must stay equal.
    textObject->AddComponent<kestrel::Animator>(std::vector<kestrel::AnimatorState>{{"Hidden", {"Hidden", 0.1f, true, {}}},
                                                                                     {"ChangeText", pop}});
    // Has to sit on the object that holds the Text and the Animator, since its Start looks for
    // both there.
    canvas->changeText = textObject->AddComponent<ChangeText>();
    p->playerCanvas = canvas;
    return o;
}

}  // namespace TovikKestrel
