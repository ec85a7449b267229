#pragma once
// Base of everything attached to a game_object. Components are owned by their
// object and destroyed with it.

namespace pb {

class game_object;
class engine;

class component {
public:
    component() = default;
    component(const component&) = delete;
    component& operator=(const component&) = delete;
    virtual ~component() = default;

    game_object& owner() const { return *owner_; }
    engine& eng() const;

protected:
    // Engine-side notifications, for components that hold outside resources
    // (physics bodies, sounds). Behaviours get the game-facing callbacks instead.
    virtual void on_attached() {}
    virtual void on_hierarchy_active_changed(bool /*active*/) {}
    virtual void on_detached() {}

private:
    friend class game_object;
    friend class engine;
    game_object* owner_ = nullptr;
};

}  // namespace pb
