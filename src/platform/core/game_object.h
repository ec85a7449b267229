#pragma once
// Scene objects: name, tag, own and effective active state, parent and
// children, a 2D transform and components. Objects are created and destroyed
// through the engine, which owns them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "platform/core/component.h"

namespace pb {

class engine;
class behaviour;
class rigid_body;

class game_object {
public:
    game_object(const game_object&) = delete;
    game_object& operator=(const game_object&) = delete;
    ~game_object();

    // --- identity ---
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    // Unique for the process; never reused, so it can stand in for a handle.
    uint64_t id() const { return id_; }
    engine& eng() const { return *engine_; }
    bool persistent() const;  // survives scene loads (itself or a root that does)
    bool destroyed() const { return destroy_requested_; }

    // --- activation ---
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    // --- hierarchy ---
    game_object* parent() const { return parent_; }
    const std::vector<game_object*>& children() const { return children_; }
    // Reparents; keeps the world position when keep_world is true, else keeps the local one.
    void set_parent(game_object* parent, bool keep_world = true);
    // Direct child by name, or a path of names separated by '/'; searches inactive children too.
    game_object* find_child(std::string_view path) const;
    game_object* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    size_t child_count() const { return children_.size(); }

    // --- transform (positions in world units, rotation in degrees, counter-clockwise) ---
    vec2 local_position() const { return local_position_; }
    void set_local_position(vec2 p);
    float local_rotation() const { return local_rotation_; }
    void set_local_rotation(float deg);
    vec2 local_scale() const { return local_scale_; }
    void set_local_scale(vec2 s) { local_scale_ = s; }
    float depth() const { return depth_; }  // z, kept for callers that state 3D positions
    void set_depth(float z) { depth_ = z; }

    vec2 position() const;
    void set_position(vec2 world);
    float rotation() const;
    void set_rotation(float world_deg);
    vec2 lossy_scale() const;
    vec2 transform_point(vec2 local) const;          // local -> world
    vec2 inverse_transform_point(vec2 world) const;  // world -> local

    // --- components ---
    template <class T, class... Args>
    T& add_component(Args&&... args) {
        static_assert(std::is_base_of_v<component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        if constexpr (std::is_base_of_v<behaviour, T>) ref.set_callbacks(behaviour::callbacks_of<T>());
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* get_component() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object first, then its descendants depth-first (inactive ones too).
    template <class T>
    T* get_component_in_children() const {
        if (auto* t = get_component<T>()) return t;
        for (auto* c : children_)
            if (auto* t = c->get_component_in_children<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<component>>& components() const { return components_; }
    // The behaviours among the components, in the order they were added.
    const std::vector<behaviour*>& behaviours() const { return behaviours_; }
    rigid_body* body() const { return body_; }

private:
    friend class engine;
    friend class rigid_body;
    game_object(engine& eng, uint64_t id, std::string name);

    void attach(std::unique_ptr<component> c);
    void refresh_active(bool parent_active);
    // Sets the world pose from a physics body without pushing it back to the body.
    void set_pose_from_body(vec2 world_pos, float world_deg);

    engine* engine_;
    uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroy_requested_ = false;
    bool destroy_notified_ = false;  // on_destroy delivered
    bool dont_destroy_on_load_ = false;
    bool awake_done_ = false;

    game_object* parent_ = nullptr;
    std::vector<game_object*> children_;

    vec2 local_position_{};
    float local_rotation_ = 0.0f;
    vec2 local_scale_{1.0f, 1.0f};
    float depth_ = 0.0f;

    std::vector<std::unique_ptr<component>> components_;
    std::vector<behaviour*> behaviours_;
    rigid_body* body_ = nullptr;
};

// Defined here, where game_object is complete: every per-frame pass asks it.
inline bool behaviour::is_active_and_enabled() const {
    return enabled_ && owner().active_in_hierarchy() && !owner().destroyed();
}

}  // namespace pb
