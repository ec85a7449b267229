/*
 * Keeps one program-wide list of named tests, where registering a name again replaces its test in
 * place and clears the other kind.
 */
#include "platform/core/await_conditions.h"

#include <vector>

namespace pb {

namespace {
// Built on first use, so registrations made during static initialisation find it ready.
std::vector<await_condition>& registry() {
    static std::vector<await_condition> r;
    return r;
}
}  // namespace

void register_await_condition(std::string name, std::function<bool(const engine&)> test) {
    for (auto& e : registry())
        if (e.name == name) { e.test = std::move(test); e.test_arg = nullptr; return; }
    registry().push_back({std::move(name), std::move(test), nullptr});
}

void register_await_condition_with_argument(std::string name, std::function<bool(const engine&, std::string_view)> test) {
    for (auto& e : registry())
        if (e.name == name) { e.test = nullptr; e.test_arg = std::move(test); return; }
    registry().push_back({std::move(name), nullptr, std::move(test)});
}

// The result points into the vector: registering a new name may move the entries and invalidate
// it.
const await_condition* find_await_condition(std::string_view name) {
    for (const auto& e : registry())
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace pb
