// Files the executable writes (dumps, screenshots) and reads (scripts): a
// failure is reported with its reason and a non-zero exit, and never leaves a
// partial file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "state/run_exe.h"

namespace fs = std::filesystem;

namespace {

// Runs the game executable and judges it from outside, by its exit code, its stderr and the files
// it leaves. Each run gets its own folder, with the shared headless arguments put ahead of the
// test's own. Tables write "@" for that folder, whose path is not known until it exists, and the
// tests expand it in arguments, scripts and expected messages alike. Full disks are imitated by a
// file size limit or by /dev/full.
struct run_folder {
    fixture::temp_dir root;
    // Members are initialised in the order they are declared, so this has to stay below root.
    fs::path err = root / "stderr.txt";

    // Takes the arguments by value because the shared ones are inserted in front. The default
    // limit of 0 is what the runs that should meet no size limit pass.
    run_exe::outcome start(std::vector<std::string> args, long file_size_limit = 0) {
        const std::vector<std::string> base = {"--headless", "--scene", "sandbox", "--data-dir",
                                               (root / "data").string()};
        args.insert(args.begin(), base.begin(), base.end());
        return run_exe::run(args, err, {.file_size_limit = file_size_limit});
    }

    // Files left in the folder other than the run's own (stderr, the data folder).
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root.path())) {
            const std::string name = entry.path().filename().string();
            // "script.txt" is put there by the tests, so it does not count. What remains is an
            // output, whole or partial, or a temporary file.
            if (name != "stderr.txt" && name != "data" && name != "script.txt") names.push_back(name);
        }
        // Directory order is not fixed, and one test compares the result with a written-out list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST(WrittenFiles, AFailedWriteExits1WithItsReasonAndLeavesNoPartialFile) {
    struct write_case {
        const char* name;
        std::vector<std::string> args;  // "@" stands for the run's folder
        const char* script;             // a script to run, or nullptr
        long file_size_limit;           // a disk that is full past this many bytes
        const char* reason;
    };
    const write_case cases[] = {
        {"screenshot on a full disk", {"--frames", "2", "--screenshot", "@/shot.png"}, nullptr, 4096,
         "cannot write screenshot \"@/shot.png\": File too large"},
        {"dump on a full disk", {"--frames", "2", "--dump-state", "@/dump.json"}, nullptr, 1024,
         "cannot write state dump \"@/dump.json\": File too large"},
        {"script screenshot on a full disk", {}, "wait 2\nscreenshot @/shot.png\nwait 1\n", 4096,
         "cannot write screenshot \"@/shot.png\": File too large"},
        {"script dump on a full disk", {}, "wait 2\ndump @/dump.json\n", 1024,
         "cannot write state dump \"@/dump.json\": File too large"},
        {"screenshot to a full device", {"--frames", "2", "--screenshot", "/dev/full"}, nullptr, 0,
         "cannot write screenshot \"/dev/full\": No space left on device"},
        {"dump to a full device", {"--frames", "2", "--dump-state", "/dev/full"}, nullptr, 0,
         "cannot write state dump \"/dev/full\": No space left on device"},
        {"dump over a folder", {"--frames", "2", "--dump-state", "@"}, nullptr, 0,
         "cannot write state dump \"@\": it is a folder"},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.name);
        run_folder f;
        const std::string folder = f.root.path().string();
        auto at = [&](std::string text) {
            // Searches from the start again after each replacement, so the folder's own path must
            // not contain "@" or the loop would not end.
            for (size_t p; (p = text.find('@')) != std::string::npos;) text.replace(p, 1, folder);
            return text;
        };
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(at(a));
        // Rows with a script have no arguments of their own; the output is asked for inside the
        // script, which covers the same failures by the other route.
        if (c.script) {
            fixture::write_file(f.root / "script.txt", at(c.script));
            args.insert(args.end(), {"--script", (f.root / "script.txt").string()});
        }
        const run_exe::outcome r = f.start(args, c.file_size_limit);
        // A failed write exits with 1, whereas a script that is refused before it runs exits with
        // 2, as the last test here expects.
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(at(c.reason)), std::string::npos) << r.err;
        // The target itself counts too: a shot.png cut off at 4096 bytes would be listed here.
        EXPECT_EQ(f.leftovers(), std::vector<std::string>{}) << "no partial or temporary file";
    }
}

// A pipe as the target is written in place, never waited on for good: with no
// reader the run fails at once with the reason; with one it gets the bytes.
TEST(WrittenFiles, AnOutputToAPipeNeverBlocks) {
    struct pipe_case {
        const char* name;
        const char* option;
        bool reader;
    };
    const pipe_case cases[] = {
        {"screenshot, no reader", "--screenshot", false}, {"dump, no reader", "--dump-state", false},
        {"replay, no reader", "--record", false},         {"dump, a reader", "--dump-state", true},
    };
    for (const pipe_case& c : cases) {
        SCOPED_TRACE(c.name);
        run_folder f;
        const fs::path fifo = f.root / "out.fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        std::string got;
        pid_t reader = -1;
        // A second, unnamed pipe that brings back to the test whatever the reader process takes
        // from the named one.
        int from_reader[2] = {-1, -1};
        if (c.reader) {
            ASSERT_EQ(pipe(from_reader), 0);
            reader = fork();
            if (reader == 0) {
                // Opening a named pipe for reading waits until somebody opens it for writing, so
                // this has to happen in a process of its own.
                const int in = open(fifo.c_str(), O_RDONLY);
                char buf[4096];
                for (ssize_t n; (n = read(in, buf, sizeof buf)) > 0;)
                    if (write(from_reader[1], buf, static_cast<size_t>(n)) != n) _exit(1);
                // Ends the child without running the exit handlers or flushing the output buffers
                // it inherited from the test program.
                _exit(0);
            }
            // The parent must give up its copy of the write end, or the read loop below would not
            // reach the end of the data.
            close(from_reader[1]);
            usleep(100000);  // the reader has the pipe open
        }
        // Called directly because start() can only set a size limit, and a run that might block on
        // the pipe needs a timeout.
        const run_exe::outcome r =
            run_exe::run({"--headless", "--scene", "sandbox", "--data-dir", (f.root / "data").string(), "--frames",
                          "2", c.option, fifo.string()},
                         f.err, {.timeout_seconds = 30});
        if (c.reader) {
            char buf[4096];
            for (ssize_t n; (n = read(from_reader[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
            close(from_reader[0]);
            // Collects the finished child so that it does not stay behind as a zombie.
            waitpid(reader, nullptr, 0);
            EXPECT_EQ(r.code, 0) << r.err;
            // With start position 0, rfind looks only at the beginning, so this asks whether the
            // text starts with a brace.
            EXPECT_EQ(got.rfind("{", 0), 0u) << "the dump came through the pipe";
        } else {
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_NE(r.err.find("\"" + fifo.string() + "\": it is a pipe that nothing reads"), std::string::npos)
                << r.err;
        }
        // Writing to a temporary file and renaming it over the target would have left a regular
        // file here.
        EXPECT_TRUE(fs::is_fifo(fifo)) << "the pipe is still a pipe";
    }
}

TEST(WrittenFiles, AFailedWriteKeepsTheEarlierFileAndASuccessfulOneLeavesOnlyTheFile) {
    run_folder f;
    const fs::path dump = f.root / "dump.json", shot = f.root / "shot.png";
    fixture::write_file(dump, "earlier dump");
    EXPECT_EQ(f.start({"--frames", "2", "--dump-state", dump.string()}, 1024).code, 1);
    // The old text survives only if the target is not emptied before the new contents are known to
    // be complete.
    EXPECT_EQ(run_exe::read(dump), "earlier dump");

    const run_exe::outcome r = f.start({"--frames", "2", "--dump-state", dump.string(), "--screenshot", shot.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(run_exe::read(dump))["frame"], 2);
    const std::string png = run_exe::read(shot);
    // The signature and end checks below need this; with fewer than 8 bytes the subtraction would
    // wrap around.
    ASSERT_GT(png.size(), 20u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // A PNG closes with an IEND chunk, whose last 8 bytes are the four letters of its type and a
    // 4-byte checksum.
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << "the picture is complete";
    EXPECT_EQ(f.leftovers(), (std::vector<std::string>{"dump.json", "shot.png"}));
}

TEST(ScriptFiles, OnlyARegularFileOfBoundedSizeAndLineLengthIsRun) {
    struct script_case {
        const char* name;
        std::string path;      // "@" stands for the run's folder
        std::string contents;  // written to path when not empty
        std::string message;
    };
    // Both size cases lie one past the limit. The big file has 16777217 bytes, and the long line
    // has 7 for "wait 1 " plus 4090, so 4097. That line is the second one, hence ":2:" in its
    // message.
    const script_case cases[] = {
        {"a folder", "@", "", "pellbrook: cannot read script \"@\": not a regular file\n"},
        {"an endless device", "/dev/zero", "", "pellbrook: cannot read script \"/dev/zero\": not a regular file\n"},
        {"a missing file", "@/none.txt", "", "pellbrook: cannot read script \"@/none.txt\": no such file\n"},
        {"more than 16 MiB", "@/big.txt", std::string(16 * 1024 * 1024 + 1, '\n'),
         "pellbrook: script \"@/big.txt\" is larger than 16777216 bytes\n"},
        {"a line of 4097 bytes", "@/long.txt", "wait 1\nwait 1 " + std::string(4090, '#') + "\n",
         "pellbrook: @/long.txt:2: line longer than 4096 bytes\n"},
    };
    for (const script_case& c : cases) {
        SCOPED_TRACE(c.name);
        run_folder f;
        auto at = [&](std::string text) {
            for (size_t p; (p = text.find('@')) != std::string::npos;) text.replace(p, 1, f.root.path().string());
            return text;
        };
        // The folder, the device and the missing file have no contents, so nothing is created for
        // them.
        if (!c.contents.empty()) fixture::write_file(at(c.path), c.contents);
        const run_exe::outcome r = f.start({"--script", at(c.path)});
        EXPECT_EQ(r.code, 2);
        // Compares the whole of stderr, so any further line of output fails the test as well.
        EXPECT_EQ(r.err, at(c.message));
    }
    // A line of exactly 4096 bytes is within the limit.
    run_folder f;
    // 7 bytes and 4089 more make 4096; the newline is not counted.
    fixture::write_file(f.root / "script.txt", "wait 1 " + std::string(4089, '#') + "\n");
    const run_exe::outcome r = f.start({"--script", (f.root / "script.txt").string()});
    EXPECT_EQ(r.code, 0) << r.err;
}
