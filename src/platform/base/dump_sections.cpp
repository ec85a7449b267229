/*
 * Keeps named callbacks in one process-wide list and runs them in order to add their JSON to a
 * dump.
 */
#include "platform/base/dump_sections.h"

#include <cmath>
#include <vector>

namespace pb {

namespace {
struct section {
    std::string name;
    std::function<nlohmann::ordered_json()> fill;
};
std::vector<section>& sections() {
    // Built on first use, so registration works even during static initialisation.
    static std::vector<section> s;
    return s;
}
}  // namespace

void register_dump_section(std::string name, std::function<nlohmann::ordered_json()> fill) {
    // Replacing keeps the section's original place in the order.
    for (auto& s : sections())
        if (s.name == name) { s.fill = std::move(fill); return; }
    sections().push_back({std::move(name), std::move(fill)});
}

void clear_dump_sections() { sections().clear(); }

void fill_dump_sections(nlohmann::ordered_json& dump) {
    for (const auto& s : sections()) dump[s.name] = s.fill();
}

double dump_number(double v) {
    if (!std::isfinite(v)) return 0.0;
    const double r = std::round(v * 10000.0) / 10000.0;
    // -0.00001 rounds to -0.0, which equals 0.0 and leaves as plain zero.
    return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

}  // namespace pb
