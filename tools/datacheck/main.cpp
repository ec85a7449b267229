// datacheck ASSET_ROOT: checks the game data under ASSET_ROOT/data/ and prints
// one line per problem. Exit status 0 when clean, 1 with problems, 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "datacheck.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: datacheck ASSET_ROOT   (the folder that holds data/)\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(root / "data", ec)) {
        std::fprintf(stderr, "datacheck: %s has no data/ folder\n", root.string().c_str());
        return 2;
    }
    const auto problems = pb::datacheck::check_assets(root);
    for (const auto& p : problems) std::printf("%s\n", pb::datacheck::format_problem(p).c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "datacheck: %zu problem%s in %s\n", problems.size(),
                     problems.size() == 1 ? "" : "s", root.string().c_str());
        return 1;
    }
    std::printf("datacheck: %s: data is sound\n", root.string().c_str());
    return 0;
}
