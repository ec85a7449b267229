// Audio sources on the simulated clock: playing, finishing, restarting,
// pausing, looping, several at once, and stopping with their objects.
#include <cmath>

#include "fixture.h"

namespace audio_test {
namespace {

// Runs audio sources against WAV files written for the test and checks their state after a counted
// amount of simulated time. Sound moves on when advance() or a direct update() steps the audio
// system, so a test places itself exactly before or after a clip's end by choosing how long to
// step. Sources hang on objects in the harness engine, while voices belong to the shared audio
// system, which is why tests check both the source's own state and the system's voice count. Later
// tests fill the voices to see which sound gives way, and the last compares two identical runs.
class AudioSource : public audio_fixture {
protected:
    // The base SetUp has to run first: it creates root_ and makes it the asset root, and write_wav
    // puts its files below that directory.
    void SetUp() override {
        audio_fixture::SetUp();
        // At 60 updates a second the three clips last 30, 15 and 30 updates. The sums in the tests
        // below rest on these lengths.
        write_wav("sound/sfx/touch", 0.5);
        write_wav("sound/sfx/pop", 0.25);
        write_wav("sound/bgm/1", 0.5);
    }
};

TEST_F(AudioSource, PlaysForTheClipsLengthThenFinishes) {
    pb::audio_source& s = source("touch", {.clip = "sound/sfx/touch"});
    // Fatal on purpose: without a loaded clip the timing checks below would mean nothing.
    ASSERT_NE(s.clip(), nullptr);
    EXPECT_FALSE(s.is_playing());
    s.play();
    EXPECT_TRUE(s.is_playing());
    // 0.45 s is 27 updates, three short of the end; the 0.1 s that follows adds 6, making 33 and
    // passing update 30.
    advance(0.45);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.45, 1e-4);
    advance(0.1);
    EXPECT_FALSE(s.is_playing());
    EXPECT_FALSE(s.is_paused());
    // A finished sound goes back to position zero instead of resting at its end, and its voice is
    // given up.
    EXPECT_EQ(s.time(), 0.0);
    EXPECT_EQ(pb::audio().active_voice_count(), 0);
}

TEST_F(AudioSource, PlayRestartsASoundAlreadyPlaying) {
    pb::audio_source& s = source("touch", {.clip = "sound/sfx/touch"});
    s.play();
    advance(0.3);
    s.play();
    EXPECT_EQ(s.time(), 0.0);
    advance(0.4);  // 0.7 s after the first play: only the restart keeps it going
    EXPECT_TRUE(s.is_playing());
    // The restart replaces the first playback: one source holds one voice, not two overlapping
    // ones.
    EXPECT_EQ(pb::audio().active_voice_count(), 1);
}

TEST_F(AudioSource, PlayIfNotPlayingLeavesAPlayingSoundAloneAndRestartsAFinishedOne) {
    pb::audio_source& music = source("titlebgm", {.clip = "sound/bgm/1", .loop = true});
    music.play_if_not_playing();
    advance(0.2);
    music.play_if_not_playing();
    // A restart here would have put the position back to 0, so 0.2 shows that the second call left
    // the music alone.
    EXPECT_NEAR(music.time(), 0.2, 1e-4);

    pb::audio_source& s = source("touch", {.clip = "sound/sfx/touch"});
    s.play();
    // 36 updates against a clip of 30, so the sound has ended by itself and the next call has to
    // start it again.
    advance(0.6);
    ASSERT_FALSE(s.is_playing());
    s.play_if_not_playing();
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0);
}

TEST_F(AudioSource, PauseHoldsThePositionAndResumeContinuesFromIt) {
    pb::audio_source& s = source("gamebgm", {.clip = "sound/sfx/touch"});
    s.play();
    advance(0.2);
    s.pause();
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(s.is_paused());
    advance(1.0);  // longer than the clip: a held sound does not run out
    EXPECT_TRUE(s.is_paused());
    EXPECT_NEAR(s.time(), 0.2, 1e-4);
    s.resume();
    EXPECT_TRUE(s.is_playing());
    advance(0.2);
    EXPECT_NEAR(s.time(), 0.4, 1e-4);
    // The held second does not count: 0.2 + 0.2 + 0.15 = 0.55 s of actual playing, just past the
    // 0.5 s clip.
    advance(0.15);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioSource, ResumeAndPauseDoNothingOutsideTheirState) {
    pb::audio_source& s = source("touch", {.clip = "sound/sfx/touch"});
    s.resume();  // idle: resume never starts a sound
    EXPECT_FALSE(s.is_playing());
    s.pause();  // idle: nothing to hold
    EXPECT_FALSE(s.is_paused());
    s.play();
    advance(0.1);
    s.resume();  // playing: no jump, no restart
    EXPECT_NEAR(s.time(), 0.1, 1e-4);
    s.pause();
    // Pauses do not stack: after two of them, a single resume is enough to continue.
    s.pause();
    s.resume();
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.1, 1e-4);
}

TEST_F(AudioSource, StopEndsPlayingAndPausedSoundsAndTheNextPlayStartsAtTheBeginning) {
    pb::audio_source& s = source("touch", {.clip = "sound/sfx/touch"});
    s.play();
    advance(0.2);
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(pb::audio().active_voice_count(), 0);
    // Stop drops the held position, so resume finds nothing to continue, whether the sound was
    // playing or, as below, paused when it was stopped.
    s.resume();
    EXPECT_FALSE(s.is_playing());

    s.play();
    advance(0.2);
    s.pause();
    s.stop();
    EXPECT_FALSE(s.is_paused());
    s.resume();
    EXPECT_FALSE(s.is_playing());
    s.play();
    EXPECT_EQ(s.time(), 0.0);

    // A paused sound is not playing, so play-if-not-playing starts it afresh.
    advance(0.2);
    s.pause();
    s.play_if_not_playing();
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0);
}

TEST_F(AudioSource, LoopingSoundKeepsPlayingPastItsEnd) {
    pb::audio_source& s = source("rain", {.clip = "sound/bgm/1", .loop = true});
    s.play();
    // 78 updates make 1.3 s: two full passes of 0.5 s and 0.3 s into the third, so time() is the
    // position within the clip, not the total played.
    advance(1.3);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.3, 1e-3);
    advance(60.0);
    EXPECT_TRUE(s.is_playing());
    s.stop();
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioSource, LoopIsReadWhenPlayStarts) {
    pb::audio_source& s = source("rain", {.clip = "sound/bgm/1", .loop = true});
    s.play();
    // Changing the flag leaves the running playback as it was: at 0.8 s it is in its second pass.
    // The next play() picks up the new value and ends within 0.55 s.
    s.set_loop(false);
    advance(0.8);
    EXPECT_TRUE(s.is_playing());
    s.play();  // now without looping
    advance(0.55);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioSource, SeveralSourcesPlayAtOnceAndFinishOnTheirOwn) {
    pb::audio_source& touch = source("touch", {.clip = "sound/sfx/touch"});
    pb::audio_source& pop = source("pop", {.clip = "sound/sfx/pop"});
    pb::audio_source& pop2 = source("pop2", {.clip = "sound/sfx/pop"});
    touch.play();
    pop.play();
    advance(0.1);
    pop2.play();
    EXPECT_EQ(pb::audio().active_voice_count(), 3);
    EXPECT_NE(touch.clip(), pop.clip());
    EXPECT_EQ(pop.clip(), pop2.clip());  // one cached clip, two voices
    // pop has now run 0.3 s of its 0.25 s and is over; pop2, started 0.1 s later, is at 0.2 s and
    // still sounds, as does touch at 0.3 s of 0.5 s.
    advance(0.2);
    EXPECT_FALSE(pop.is_playing());
    EXPECT_TRUE(pop2.is_playing());
    EXPECT_TRUE(touch.is_playing());
    pop2.stop();
    EXPECT_TRUE(touch.is_playing());
    EXPECT_EQ(pb::audio().active_voice_count(), 1);
}

TEST_F(AudioSource, ChangingTheClipStopsTheSound) {
    pb::audio_source& s = source("gamebgm", {.clip = "sound/sfx/touch"});
    s.play();
    // The return value reports that the new clip was accepted, not that anything plays; the source
    // stays silent until play().
    EXPECT_TRUE(s.set_clip("sound/sfx/pop"));
    EXPECT_FALSE(s.is_playing());
    s.play();
    EXPECT_EQ(s.clip()->path(), "sound/sfx/pop");
    // The same clip again changes nothing.
    EXPECT_TRUE(s.set_clip("sound/sfx/pop"));
    EXPECT_TRUE(s.is_playing());
}

TEST_F(AudioSource, VolumeIsClampedToTheUnitRange) {
    pb::audio_source& s = source("touch", {.clip = "sound/sfx/touch", .volume = 3.0f});
    EXPECT_EQ(s.volume(), 1.0f);
    s.set_volume(-1.0f);
    EXPECT_EQ(s.volume(), 0.0f);
    s.set_volume(0.25f);
    EXPECT_EQ(s.volume(), 0.25f);
    // NaN compares false with both bounds, so a plain clamp could let it through; it has to come
    // out as silence.
    s.set_volume(std::nanf(""));
    EXPECT_EQ(s.volume(), 0.0f);
}

TEST_F(AudioSource, DeactivatingTheObjectOrItsParentStopsTheSound) {
    pb::game_object& mgr = h_.eng().create_object("SoundMgr");
    pb::game_object& channel = h_.eng().create_object("titlebgm", &mgr);
    auto& s = channel.add_component<pb::audio_source>(pb::audio_source_def{.clip = "sound/bgm/1", .loop = true});
    s.play();
    // Only the parent is switched off, yet the child's sound must stop and free its voice, because
    // a child of an inactive object is inactive too.
    mgr.set_active(false);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(pb::audio().active_voice_count(), 0);
    s.play();  // an inactive object plays nothing
    EXPECT_FALSE(s.is_playing());
    mgr.set_active(true);
    EXPECT_FALSE(s.is_playing());  // coming back does not restart it
    s.play();
    EXPECT_TRUE(s.is_playing());
}

TEST_F(AudioSource, DestroyedObjectStopsAndLeavesNoVoiceBehind) {
    pb::audio_source& s = source("monster", {.clip = "sound/bgm/1", .loop = true});
    s.play();
    pb::game_object& obj = s.owner();
    h_.eng().destroy(obj);
    // The voice is released by destroy() itself, before the object is freed. After the next frame
    // s and obj refer to a dead object, so the remaining check asks the audio system alone.
    EXPECT_EQ(pb::audio().active_voice_count(), 0);
    h_.frames(1);  // freed at the end of the frame
    advance(1.0);
    EXPECT_TRUE(pb::audio().dump().empty());
}

// Two separate holds are at work: the app's, covering all sounds, and a source's own pause.
// Lifting the first must not lift the second.
TEST_F(AudioSource, AppPauseHoldsEverySoundUntilTheAppReturns) {
    pb::audio_source& music = source("titlebgm", {.clip = "sound/bgm/1", .loop = true});
    pb::audio_source& s = source("touch", {.clip = "sound/sfx/touch"});
    music.play();
    s.play();
    advance(0.1);
    s.pause();
    pb::audio().set_app_paused(true);
    advance(2.0);
    EXPECT_NEAR(music.time(), 0.1, 1e-4);
    pb::audio().set_app_paused(false);
    EXPECT_TRUE(music.is_playing());
    EXPECT_TRUE(s.is_paused());  // paused by the game: still paused
    advance(0.1);
    EXPECT_NEAR(music.time(), 0.2, 1e-4);
    EXPECT_NEAR(s.time(), 0.1, 1e-4);
}

TEST_F(AudioSource, WhenEveryVoiceIsBusyTheOldestEffectMakesWay) {
    std::vector<pb::audio_source*> effects;
    for (int i = 0; i < pb::audio_system::k_voice_count; ++i) {
        // Each its own clip, so the per-clip cap stays out of it.
        write_wav("sound/sfx/fx" + std::to_string(i), 0.5);
        effects.push_back(&source("fx" + std::to_string(i), {.clip = "sound/sfx/fx" + std::to_string(i)}));
        // No time passes between these plays, so all the effects stand at position 0 and "oldest"
        // has to follow the order of the play() calls.
        effects.back()->play();
    }
    pb::audio_source& late = source("late", {.clip = "sound/sfx/pop"});
    late.play();
    EXPECT_TRUE(late.is_playing());
    EXPECT_FALSE(effects[0]->is_playing());
    EXPECT_TRUE(effects[1]->is_playing());
    EXPECT_EQ(pb::audio().active_voice_count(), pb::audio_system::k_voice_count);
}

// Thirty monsters hurt by one blast each play their own source, all with the
// same clip: only the newest few sound, the rest make way oldest first.
TEST_F(AudioSource, OneClipSoundsAtMostItsInstanceCapAtOnce) {
    // Taken from the audio system, so the expectations below follow the cap if it changes.
    constexpr int cap = pb::audio_system::k_instances_per_clip;
    std::vector<pb::audio_source*> cries;
    for (int i = 0; i < 30; ++i) {
        cries.push_back(&source("monster" + std::to_string(i), {.clip = "sound/sfx/touch"}));
        cries.back()->play();
        // One update per cry, so after the loop cry i has run 30 - i updates. The newest ones are
        // well short of the clip's 30 and cannot have ended by themselves.
        advance(1.0 / 60.0);
    }
    pb::audio_source& other = source("pop", {.clip = "sound/sfx/pop"});
    other.play();
    EXPECT_EQ(pb::audio().active_voice_count(), cap + 1);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(cries[size_t(i)]->is_playing(), i >= 30 - cap) << i;
    EXPECT_TRUE(other.is_playing());  // other clips are not counted against it

    // A sound paused by the game keeps its place and does not count; a
    // looping one is never taken over.
    cries[29]->pause();
    pb::audio_source& bed = source("bed", {.clip = "sound/sfx/touch", .loop = true});
    bed.play();
    // This is one play more than the cap allows. The new cries first push out the older ones still
    // sounding, then the last pushes out cries[0], leaving cries[1] to cries[cap]. The looping bed
    // sounds beside them without using up a place.
    for (int i = 0; i < cap + 1; ++i) cries[size_t(i)]->play();
    EXPECT_TRUE(cries[29]->is_paused());
    EXPECT_TRUE(bed.is_playing());
    EXPECT_FALSE(cries[0]->is_playing());
    for (int i = 1; i < cap + 1; ++i) EXPECT_TRUE(cries[size_t(i)]->is_playing()) << i;
}

TEST_F(AudioSource, MusicAndPausedSoundsAreNeverTakenOver) {
    std::vector<pb::audio_source*> music;
    for (int i = 0; i < pb::audio_system::k_voice_count; ++i) {
        music.push_back(&source("bgm" + std::to_string(i), {.clip = "sound/bgm/1", .loop = i % 2 == 0}));
        music.back()->play();
        // Odd entries do not loop and are paused before the next one starts, so they never add up
        // against the per-clip cap, although all share one clip.
        if (i % 2) music.back()->pause();
    }
    // Capturing begins after the voices are filled, so the log holds just what the refused play()
    // writes.
    testing::internal::CaptureStderr();
    pb::audio_source& late = source("late", {.clip = "sound/sfx/pop"});
    late.play();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(late.is_playing());
    EXPECT_NE(log.find("busy"), std::string::npos) << log;
    for (size_t i = 0; i < music.size(); ++i)
        EXPECT_TRUE(i % 2 ? music[i]->is_paused() : music[i]->is_playing()) << i;
}

TEST_F(AudioSource, SameScriptGivesTheSameDump) {
    const auto run = [this] {
        // Starting the audio system afresh, with a new harness, keeps the first run and the
        // fixture's own setup from leaking into the result.
        pb::audio().init(pb::audio_mode::simulated);
        pb::harness h;
        auto& music = h.eng().create_object("gamebgm").add_component<pb::audio_source>(
            pb::audio_source_def{.clip = "sound/bgm/1", .loop = true});
        auto& fx = h.eng().create_object("touch").add_component<pb::audio_source>(
            pb::audio_source_def{.clip = "sound/sfx/touch"});
        music.play();
        for (int frame = 0; frame < 100; ++frame) {
            // Plays at frames 0, 37 and 74. The last has had 26 updates when the loop ends, fewer
            // than the clip's 30, so the effect is still in the dump.
            if (frame % 37 == 0) fx.play();
            // The pause comes before update 50 and the resume before update 70, so updates 50 to
            // 69 leave the music where it was.
            if (frame == 50) music.pause();
            if (frame == 70) music.resume();
            pb::audio().update(pb::harness::k_frame);
        }
        return h.dump()["audio"];
    };
    const nlohmann::ordered_json first = run();
    EXPECT_EQ(first, run());
    // Fatal, because indexing a const JSON array past its end is undefined; the entries are read
    // only once both are known to exist.
    ASSERT_EQ(first.size(), 2u) << first.dump();
    EXPECT_EQ(first[0]["object"], "gamebgm");
    EXPECT_EQ(first[0]["clip"], "sound/bgm/1");
    EXPECT_EQ(first[0]["loop"], true);
    // 80 frames of playing (100 less the 20 paused) on a 0.5 s loop.
    EXPECT_NEAR(first[0]["time"].get<double>(), std::fmod(80.0 / 60.0, 0.5), 1e-3);
    EXPECT_EQ(first[1]["object"], "touch");
}

}  // namespace
}  // namespace audio_test
