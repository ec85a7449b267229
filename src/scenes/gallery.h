#pragma once
// The gallery: every widget, a few sprites, particles, each camera effect in
// turn and a line of text in each language, so the presentation layer can be
// looked at (--scene gallery).
namespace pb {
class engine;
}

namespace gallery {
void register_scene(pb::engine& e);
}
