// Lookups by type keep, per concrete class, whether it converts: the kept answers must be
// dynamic_cast's for every class and every target, asked in any order and many times over, and an
// interface beside Component must come back at its own address inside the object.
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

struct Marked {   // an interface beside Component, with data, so it does not sit at the object's start
    virtual ~Marked() = default;
    int mark = 7;
};
class Plain : public Behaviour<Plain> {};
class Base : public Behaviour<Base> {};
class Derived : public Behaviour<Derived, Base> {};
class WithMark : public Behaviour<WithMark>, public Marked {};
class DerivedWithMark : public Behaviour<DerivedWithMark, Derived>, public Marked {};
class WithoutOwnSlot : public Derived {};   // derived without Behaviour: shares Derived's slot

template <class T>
void ExpectAsDynamicCast(Component* c, const char* what)
{
    EXPECT_EQ(ComponentCast<T>(c), dynamic_cast<T*>(c)) << what;
}

TEST(ComponentCastTest, AgreesWithDynamicCastForEveryClassAndTarget)
{
    Engine engine;
    Engine::Scope scope(engine);
    GameObject* o = engine.CreateGameObject("o");
    std::vector<Component*> all{o->AddComponent<Plain>(), o->AddComponent<Base>(), o->AddComponent<Derived>(),
                                o->AddComponent<WithMark>(), o->AddComponent<DerivedWithMark>(),
                                o->AddComponent<WithoutOwnSlot>()};
    for (int round = 0; round < 3; ++round) {   // the first asks, the later ones read what was kept
        for (int i = 0; i < int(all.size()); ++i) {
            Component* c = all[(i + round) % all.size()];   // another class first in every round
            ExpectAsDynamicCast<Plain>(c, "Plain");
            ExpectAsDynamicCast<Base>(c, "Base");
            ExpectAsDynamicCast<Derived>(c, "Derived");
            ExpectAsDynamicCast<WithMark>(c, "WithMark");
            ExpectAsDynamicCast<DerivedWithMark>(c, "DerivedWithMark");
            ExpectAsDynamicCast<WithoutOwnSlot>(c, "WithoutOwnSlot");
            ExpectAsDynamicCast<Marked>(c, "Marked");
        }
    }
    EXPECT_EQ(ComponentCast<Marked>(all[3])->mark, 7);
    EXPECT_EQ(ComponentCast<Marked>(all[4])->mark, 7);
    // GetComponent takes the first that converts, in the order they were added.
    EXPECT_EQ(o->GetComponent<Derived>(), all[2]);
    EXPECT_EQ(o->GetComponents<Base>().size(), 4u);
    EXPECT_EQ(o->GetComponents<Marked>().size(), 2u);
    EXPECT_EQ(o->GetComponent<WithoutOwnSlot>(), all[5]);
}

}  // namespace
}  // namespace kestrel::coretest
