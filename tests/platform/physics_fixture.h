#pragma once
// A static floor for physics tests: a 20-wide box tagged "bottom" whose top is at y = -2.5.
#include "platform/core/engine.h"

namespace test_fixture {

inline pb::game_object& ground(pb::engine& e) {
    pb::game_object& g = e.create_object("ground");
    g.set_tag("bottom");
    g.set_position({0.0f, -3.0f});
    g.add_component<pb::collider>(pb::collider_def{.kind = pb::collider_def::shape::box, .size = {20.0f, 1.0f}});
    return g;
}

}  // namespace test_fixture
