// sfxgen: synthesises every sound of the game into 16-bit PCM WAV files.
//
//   sfxgen <asset dir>            write all files (resource path + ".wav")
//   sfxgen <asset dir> --only X   write only the files whose path contains X
//   sfxgen --list                 print every path with what it is
//   --report FILE                 also write the loudness report (Markdown)
//
// Every clip is levelled to its category's loudness target and measured as
// written; a clip outside its window fails the run (and so the build).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recipes.h"

namespace {

std::vector<sfx::recipe> catalogue() {
    std::vector<sfx::recipe> all;
    for (auto* part : {sfx::channel_recipes, sfx::unit_recipes, sfx::monster_recipes, sfx::music_recipes}) {
        auto list = part();
        all.insert(all.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
    return all;
}

int usage() {
    std::fprintf(stderr, "usage: sfxgen <asset dir> [--only TEXT] [--report FILE] | sfxgen --list\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out_dir, only, report_file;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") list = true;
        else if (arg == "--only" && i + 1 < argc) only = argv[++i];
        else if (arg == "--report" && i + 1 < argc) report_file = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && out_dir.empty()) out_dir = arg;
        else return usage();
    }
    const auto recipes = catalogue();
    if (list) {
        for (const auto& r : recipes) std::printf("%s.wav\t%s\n", r.path.c_str(), r.what.c_str());
        return 0;
    }
    if (out_dir.empty()) return usage();

    std::vector<const sfx::recipe*> todo;
    for (const auto& r : recipes)
        if (only.empty() || r.path.find(only) != std::string::npos) todo.push_back(&r);

    // Recipes are independent; render them on a few threads.
    std::atomic<size_t> next{0};
    std::mutex report;
    std::vector<std::string> errors;
    std::vector<sfx::level_report> reports(todo.size());
    auto worker = [&] {
        for (size_t i = next++; i < todo.size(); i = next++) {
            const sfx::recipe& r = *todo[i];
            std::string error;
            try {
                sfx::clip c = r.make();
                if (c.samples.empty()) {
                    error = r.path + ": the recipe rendered nothing";
                } else {
                    const double limited = sfx::level(c, r.cat);
                    reports[i] = sfx::check(c, r.cat);
                    reports[i].limited_db = limited;
                    if (!reports[i].problem.empty()) error = r.path + ": " + reports[i].problem;
                    else error = sfx::write_wav(out_dir + "/" + r.path + ".wav", c);
                }
            } catch (const std::exception& e) {
                error = r.path + ": " + e.what();
            }
            if (!error.empty()) {
                std::lock_guard lock(report);
                errors.push_back(error);
            }
        }
    };
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
    for (auto& t : threads) t.join();

    if (!report_file.empty()) {
        std::ofstream out(report_file, std::ios::trunc);
        out << "| file | category | target LUFS | momentary max LUFS | integrated LUFS | true peak dBTP | onset ms "
               "| small-speaker loss LU | limited by dB |\n|---|---|---|---|---|---|---|---|---|\n";
        char row[256];
        for (size_t i = 0; i < todo.size(); ++i) {
            const sfx::level_target& t = sfx::target_of(todo[i]->cat);
            const sfx::loudness& l = reports[i].l;
            std::snprintf(row, sizeof row, "| %s | %s | %.0f %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n",
                          todo[i]->path.c_str(), t.name, t.lufs, t.integrated ? "I" : "M", l.momentary_max,
                          l.integrated, l.true_peak, l.onset_ms, l.small_speaker_loss, reports[i].limited_db);
            out << row;
        }
        if (!out) errors.push_back("cannot write the report " + report_file);
    }
    for (const auto& e : errors) std::fprintf(stderr, "sfxgen: %s\n", e.c_str());
    if (!errors.empty()) return 1;
    std::printf("sfxgen: wrote %zu sounds to %s\n", todo.size(), out_dir.c_str());
    return 0;
}
