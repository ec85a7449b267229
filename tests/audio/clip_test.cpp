// Clips: lengths read from the files, the cache, and missing or broken files.
#include <string>

#include "fixture.h"

namespace audio_test {
namespace {

using AudioClip = audio_fixture;

// Tests how clips are found, measured, cached and refused, using small sound files that each test
// writes under the fixture's asset root. Clips are requested by a path without extension, either
// straight from the audio system or through a source. Failures are judged by the captured error
// log together with the playing state, and this helper counts how often a text occurs in that log.
// Successes and failures are both remembered, so files must be written before the first request
// for their path.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(AudioClip, LengthComesFromTheFileWhateverItsFormat) {
    struct row {
        const char* path;
        std::string bytes;
        double seconds;
    };
    // The rows vary rate, channels and sample size, so a length worked out from bytes with one
    // fixed format would fail. A file with no samples must still give a clip, of length 0, rather
    // than null.
    const row rows[] = {
        {"sound/a", make_wav(0.5, 22050, 1, 16), 0.5},
        {"sound/b", make_wav(1.25, 44100, 2, 16), 1.25},
        {"sound/c", make_wav(0.2, 11025, 1, 8), 0.2},
        {"sound/d", make_wav(0.0), 0.0},
    };
    for (const row& r : rows) write_asset(std::string(r.path) + ".wav", r.bytes);
    // 132300 samples at 44100 per second make 3 seconds.
    write_asset("sound/e.ogg", make_vorbis(3 * 44100, 44100));
    for (const row& r : rows) {
        auto clip = pb::audio().load_clip(r.path);
        ASSERT_NE(clip, nullptr) << r.path;
        EXPECT_NEAR(clip->duration(), r.seconds, 1e-4) << r.path;
        EXPECT_EQ(clip->path(), r.path);
    }
    auto ogg = pb::audio().load_clip("sound/e");
    ASSERT_NE(ogg, nullptr);
    EXPECT_NEAR(ogg->duration(), 3.0, 1e-6);
}

TEST_F(AudioClip, OggIsPreferredOverWav) {
    // The two files differ in length, 1 s against 2 s, so the duration also proves which one was
    // read.
    write_asset("sound/bgm/1.wav", make_wav(1.0));
    write_asset("sound/bgm/1.ogg", make_vorbis(2 * 48000, 48000));
    auto clip = pb::audio().load_clip("sound/bgm/1");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->file().extension(), ".ogg");
    EXPECT_NEAR(clip->duration(), 2.0, 1e-6);
}

TEST_F(AudioClip, CachedByPathAndByAssetRoot) {
    write_wav("sound/sfx/touch", 0.5);
    auto first = pb::audio().load_clip("sound/sfx/touch");
    // Compares the returned handles, not the contents: the second request must give back the same
    // clip.
    EXPECT_EQ(first, pb::audio().load_clip("sound/sfx/touch"));

    // Another asset root has its own file behind the same path.
    const fs::path other = root_ / "other";
    fs::create_directories(other / "sound/sfx");
    std::ofstream(other / "sound/sfx/touch.wav", std::ios::binary) << make_wav(0.25);
    // The cache is not cleared here, so the root alone must keep the 0.5 s clip from being
    // returned for the 0.25 s file.
    pb::set_asset_root(other);
    auto second = pb::audio().load_clip("sound/sfx/touch");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NEAR(second->duration(), 0.25, 1e-4);
}

TEST_F(AudioClip, MissingClipLogsOnceNamingThePathAndPlaysNothing) {
    // Capturing starts before the sources exist, because naming the clip at creation may already
    // log the error.
    testing::internal::CaptureStderr();
    pb::audio_source& a = source("attack", {.clip = "sound/unit/1/attack"});
    pb::audio_source& b = source("damage", {});
    // The second source asks for the same absent path, yet the log may name it only once in total.
    EXPECT_FALSE(b.set_clip("sound/unit/1/attack"));
    a.play();
    a.play_if_not_playing();
    b.play();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "sound/unit/1/attack"), 1) << log;
    EXPECT_EQ(count(log, "error"), 1) << log;
    EXPECT_EQ(a.clip(), nullptr);
    EXPECT_FALSE(a.is_playing());
    EXPECT_FALSE(b.is_playing());
    EXPECT_EQ(pb::audio().active_voice_count(), 0);
}

TEST_F(AudioClip, BrokenFilesAreLoggedAndPlayNothing) {
    // Covers plain junk, a WAV cut after 20 bytes, before its format fields, and a well-formed Ogg
    // page whose content is not Vorbis. The FLAC literal is split because F is a hex digit and
    // would otherwise be read as part of the \x7f escape.
    const std::pair<const char*, std::string> files[] = {
        {"sound/junk.wav", "not a sound at all"},
        {"sound/short.wav", make_wav(0.5).substr(0, 20)},
        {"sound/junk.ogg", "OggS but nothing else"},
        {"sound/flac.ogg", make_ogg_page("\x7f" "FLAC and more bytes here", 0, 1, 0)},
    };
    for (const auto& [name, bytes] : files) write_asset(name, bytes);
    for (const char* path : {"sound/junk", "sound/short", "sound/flac"}) {
        testing::internal::CaptureStderr();
        pb::audio_source& s = source("s", {.clip = path});
        s.play();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("unreadable sound \"") + path + "\""), std::string::npos) << log;
        EXPECT_FALSE(s.is_playing()) << path;
    }
}

TEST_F(AudioClip, AFileAddedLaterLoadsAfterTheCacheIsCleared) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(pb::audio().load_clip("sound/bgm/2"), nullptr);
    testing::internal::GetCapturedStderr();
    write_wav("sound/bgm/2", 0.5);
    EXPECT_EQ(pb::audio().load_clip("sound/bgm/2"), nullptr);  // the failure is remembered
    // Writing the file was not enough, as the null result above shows; clearing the cache also
    // drops remembered failures, so the next request looks at the disk again.
    pb::audio().unload_clips();
    EXPECT_NE(pb::audio().load_clip("sound/bgm/2"), nullptr);
}

}  // namespace
}  // namespace audio_test
