// Starting a battle from the command line: --mode, --stage and --unit set the
// run's battle; bad values are exit 2 with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct run_result {
    int code = -1;
    std::string err;
};

fs::path temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "pb-start-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    return pattern;
}

run_result run(const std::string& args) {
    const fs::path err = temp_dir() / "err.txt";
    const std::string cmd = std::string(PB_TEST_EXE) + " " + args + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    run_result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::ostringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
}

TEST(StartOptions, PickTheModeStageAndUnitOfTheRun) {
    const fs::path dir = temp_dir();
    const run_result r = run("--headless --frames 5 --scene game --mode campaign --stage 5 --unit 3 --data-dir " +
                             (dir / "data").string() + " --dump-state " + (dir / "d.json").string());
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(dir / "d.json");
    const auto d = nlohmann::json::parse(in);
    EXPECT_EQ(d["battle"]["mode"], "campaign");
    EXPECT_EQ(d["battle"]["stage"], 5);
    EXPECT_EQ(d["battle"]["unit"]["kind"], 3);
    EXPECT_EQ(d["battle"]["turn"], 1);
    EXPECT_TRUE(d["battle"]["portal"]["boss"]);
}

TEST(StartOptions, BadValuesExitWithTwoAndOneLine) {
    const fs::path dir = temp_dir();
    for (const char* bad : {"--stage 0", "--stage 201", "--stage x", "--unit 10", "--unit -1", "--mode arcade",
                            "--scene sandbox --mode endless"}) {
        SCOPED_TRACE(bad);
        const run_result r = run(std::string("--headless --frames 1 --data-dir ") + (dir / "data").string() + " " + bad);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
