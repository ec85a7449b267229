#pragma once
// Conditions a script's `await` can wait for, registered by game code and by
// the engine's own rooms (the online provider's "online_settled"): a name and a
// test of the running game. The script runner (automation/script.h) reads them
// and adds the built-in "scene NAME" and "active NAME".
#include <functional>
#include <string>
#include <string_view>

namespace pb {

class engine;

struct await_condition {
    std::string name;
    std::function<bool(const engine&)> test;
    std::function<bool(const engine&, std::string_view)> test_arg;  // set for conditions with an argument
};

void register_await_condition(std::string name, std::function<bool(const engine&)> test);
// A condition that takes one word after its name ("popup NAME").
void register_await_condition_with_argument(std::string name, std::function<bool(const engine&, std::string_view)> test);
// The registered condition of that name, or null.
const await_condition* find_await_condition(std::string_view name);

}  // namespace pb
