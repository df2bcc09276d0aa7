// Which engine is current on a thread, across scopes and teardowns.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"

namespace kestrel {
namespace {

TEST(EngineCurrent, NoDestroyedEngineStaysCurrent)
{
    ASSERT_EQ(Engine::CurrentOrNull(), nullptr);
    {
        Engine only;
        EXPECT_EQ(Engine::CurrentOrNull(), &only);
    }
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr) << "the destructor restored the engine it destroyed";

    // An engine destroyed inside the scope of another leaves that one current.
    Engine outer;
    {
        Engine::Scope scope(outer);
        auto inner = std::make_unique<Engine>();
        EXPECT_EQ(Engine::CurrentOrNull(), inner.get());
        Engine::Scope back(outer);
        inner.reset();
        EXPECT_EQ(Engine::CurrentOrNull(), &outer);
    }
    EXPECT_EQ(Engine::CurrentOrNull(), &outer);

    // A scope whose earlier engine died meanwhile ends with none current, not the dead one.
    auto first = std::make_unique<Engine>();
    {
        Engine::Scope scope(outer);   // remembers `first`
        first.reset();
        EXPECT_EQ(Engine::CurrentOrNull(), &outer);
    }
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
}

}  // namespace
}  // namespace kestrel
