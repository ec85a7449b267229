#include "platform/automation/state_dump.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/io/atomic_file.h"
#include "platform/ui/ui.h"

namespace pb {

nlohmann::ordered_json make_state_dump(const engine& e) {
    using json = nlohmann::ordered_json;
    json d;
    d["format"] = k_dump_format_version;
    d["frame"] = e.time().frame;
    d["time"] = dump_number(e.time().time);
    d["time_scale"] = dump_number(e.time().scale);
    d["scene"] = e.scene_name();
    json objects = json::array();
    for (const game_object* o : e.objects()) {
        json j;
        j["name"] = o->name();
        j["tag"] = o->tag();
        j["active"] = o->active_in_hierarchy();
        // The game services' own screens show what the services hold (the local
        // store, a server's boards), not the game's state: marked, and left out of the state hash.
        {
            const game_object* root = o;
            while (root->parent()) root = root->parent();
            for (std::string_view screen : k_service_screens)
                if (root->name() == screen) j["service"] = true;
        }
        const vec2 p = o->position();
        j["position"] = {dump_number(p.x), dump_number(p.y)};
        if (const rigid_body* rb = o->body()) {
            const vec2 v = rb->velocity();
            j["velocity"] = {dump_number(v.x), dump_number(v.y)};
        }
        // Where an active UI rectangle is on screen, so outside drivers
        // (a real mouse) can aim at controls without knowing the layout.
        if (j["active"].get<bool>())
            if (const ui_rect* r = o->get_component<ui_rect>()) {
                const rect s = r->screen_rect();
                j["screen"] = {dump_number(s.x), dump_number(s.y), dump_number(s.w), dump_number(s.h)};
            }
        objects.push_back(std::move(j));
    }
    d["objects"] = std::move(objects);
    fill_dump_sections(d);
    return d;
}

status write_state_dump(const engine& e, const std::string& file) {
    // Text that is not UTF-8 (an object named from outside) is replaced, not thrown on.
    const std::string text = make_state_dump(e).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return write_file_atomically(file, text + "\n", "state dump");
}

}  // namespace pb
