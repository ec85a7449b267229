// The sound object: its channels, which channel each kind plays, loading the
// per-battle clips, overlap, pause/resume/stop and surviving scene loads.
#include <ostream>

#include "fixture.h"
#include "platform/audio/audio.h"

namespace {

// The fixture supplies the sound object and the lookup of a channel by name; this class adds a
// list of what is sounding, so a test can compare the whole set at once and notice an extra
// channel too.
class SoundMgr : public ui_test::screen_fixture {
protected:
    // Channels sounding right now, by name.
    std::vector<std::string> playing() {
        std::vector<std::string> names;
        for (pb::game_object* c : sound->children())
            if (c->get_component<pb::audio_source>()->is_playing()) names.push_back(c->name());
        return names;
    }
};

TEST_F(SoundMgr, TemplateHasOneChannelPerKindWithItsClip) {
    EXPECT_EQ(sound->child_count(), 23u);
    // The loop counts on the kinds being numbered without gaps from titlebgm (0) to gamewin (22),
    // which makes 23, the same as the child count above.
    for (int k = sfxmgr::titlebgm; k <= sfxmgr::gamewin; ++k) {
        const char* name = sfxmgr::ChannelName(static_cast<sfxmgr::SFXTYPE>(k));
        pb::audio_source& s = channel(name);
        // A fatal check, so a missing clip ends the test before the path checks below would go
        // through a null pointer.
        ASSERT_NE(s.clip(), nullptr) << name;  // every clip is in the build
        const std::string n = name;
        // Checked both ways: the three named channels must loop and the others must not.
        EXPECT_EQ(s.loop(), n == "titlebgm" || n == "gamebgm" || n == "rain") << name;
    }
    EXPECT_EQ(channel("titlebgm").clip()->path(), "sound/bgm/title");
    EXPECT_EQ(channel("win").clip()->path(), "sound/sfx/win");
    EXPECT_EQ(channel("jump").clip()->path(), "sound/sfx/jump");
}

struct play_case {
    const char* name;
    int type;
    const char* channel;
};
void PrintTo(const play_case& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the table parameter to a fixture that already has a base class of its
// own.
class PlayKind : public SoundMgr, public ::testing::WithParamInterface<play_case> {};

// The comparison takes in the full list of sounding channels, so a second channel started by
// mistake fails as well.
TEST_P(PlayKind, PlaysItsChannelOnly) {
    sfxmgr::PlaySound(sound, static_cast<sfxmgr::SFXTYPE>(GetParam().type), true);
    EXPECT_EQ(playing(), std::vector<std::string>{GetParam().channel});
}

// Numbers outside 0 .. 22 fall back to the touch channel; 23 is the first one past gamewin and -1
// the first one below titlebgm.
INSTANTIATE_TEST_SUITE_P(Kinds, PlayKind,
                         ::testing::Values(play_case{"gamewin_plays_win", 22, "win"},
                                           play_case{"guard", 21, "guard"}, play_case{"titlebgm", 0, "titlebgm"},
                                           play_case{"above_the_table", 23, "touch"},
                                           play_case{"far_above", 1000, "touch"}, play_case{"negative", -1, "touch"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct load_case {
    const char* name;
    int type, num;
    const char* channel;
    const char* clip;
};
void PrintTo(const load_case& c, std::ostream* os) { *os << c.name; }

class LoadClip : public SoundMgr, public ::testing::WithParamInterface<load_case> {};

// Numbers count from 0 while the clip folders count from 1: unit 8 loads "sound/unit/9/damage" and
// music 2 loads "sound/bgm/3". A kind without numbered clips, such as slow, ignores the number.
TEST_P(LoadClip, PutsTheNumberedClipIntoItsChannel) {
    const load_case& c = GetParam();
    sfxmgr::LoadSFX(sound, static_cast<sfxmgr::SFXTYPE>(c.type), c.num);
    const pb::audio_clip* clip = channel(c.channel).clip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->path(), c.clip);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoadClip,
                         ::testing::Values(load_case{"attack_of_unit_0", 16, 0, "attack", "sound/unit/1/attack"},
                                           load_case{"damage_of_unit_8", 17, 8, "damage", "sound/unit/9/damage"},
                                           load_case{"battle_music_2", 1, 2, "gamebgm", "sound/bgm/3"},
                                           load_case{"other_kinds_keep_their_clip", 9, 3, "slow", "sound/sfx/slow"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SoundMgr, MusicWithoutOverlapGoesOnEffectsWithOverlapRestart) {
    pb::audio_source& music = channel("titlebgm");
    sfxmgr::PlaySound(sound, sfxmgr::titlebgm, false);
    // Audio time moves on by hand here, so the position checked below is known: 1.0 if the second
    // call let the music run on, 0 if it restarted it.
    pb::audio().update(1.0f);
    sfxmgr::PlaySound(sound, sfxmgr::titlebgm, false);
    EXPECT_TRUE(music.is_playing());
    EXPECT_NEAR(music.time(), 1.0, 1e-3);

    pb::audio_source& hit = channel("hit");
    sfxmgr::PlaySound(sound, sfxmgr::hit, true);
    pb::audio().update(0.05f);
    sfxmgr::PlaySound(sound, sfxmgr::hit, true);
    // With overlap the second call starts the clip again, so the 0.05 seconds already played are
    // gone.
    EXPECT_NEAR(hit.time(), 0.0, 1e-6);
    sfxmgr::PlaySound(sound, sfxmgr::pop, true);  // other kinds sound beside it
    EXPECT_EQ(playing(), (std::vector<std::string>{"titlebgm", "pop", "hit"}));  // in child order
}

struct control_case {
    const char* name;
    int type;
    const char* channel;
};
void PrintTo(const control_case& c, std::ostream* os) { *os << c.name; }

class ControlKind : public SoundMgr, public ::testing::WithParamInterface<control_case> {};

// Playing and controlling do not pick the same channel for every kind: slow and gamewin play on
// their own channels, but pause, resume and stop reach touch for them.
TEST_P(ControlKind, PauseResumeStopActOnTheirChannel) {
    const auto type = static_cast<sfxmgr::SFXTYPE>(GetParam().type);
    // Start both the kind's own channel and the one the controls act on.
    sfxmgr::PlaySound(sound, type, true);
    pb::audio_source& target = channel(GetParam().channel);
    // Started directly, because for those two kinds PlaySound has not touched the target channel.
    target.play();
    pb::audio().update(0.02f);
    sfxmgr::PauseSound(sound, type);
    EXPECT_TRUE(target.is_paused());
    // Half a second passes during the pause; if it counted, the position below would be 0.52
    // instead of 0.02.
    pb::audio().update(0.5f);
    sfxmgr::UnPauseSound(sound, type);
    EXPECT_TRUE(target.is_playing());
    EXPECT_NEAR(target.time(), 0.02, 1e-3);  // resumed where it was held
    sfxmgr::StopSound(sound, type);
    // Stopped is a state apart from paused, so both flags have to be off.
    EXPECT_FALSE(target.is_playing());
    EXPECT_FALSE(target.is_paused());
    // Applies to slow and gamewin, where the stop must not spill over to the channel that
    // PlaySound started.
    if (std::string(GetParam().channel) != sfxmgr::ChannelName(type)) {
        EXPECT_TRUE(channel(sfxmgr::ChannelName(type)).is_playing()) << "the kind's own channel is left alone";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ControlKind,
                         ::testing::Values(control_case{"titlebgm", 0, "titlebgm"},
                                           control_case{"gamebgm", 1, "gamebgm"},
                                           control_case{"rain", 19, "rain"}, control_case{"touch", 2, "touch"},
                                           control_case{"slow_acts_on_touch", 9, "touch"},
                                           control_case{"gamewin_acts_on_touch", 22, "touch"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SoundMgr, SurvivesSceneLoadsAndKeepsPlaying) {
    h.eng().register_scene("next", [](pb::engine& e) { e.create_object("titlemgr"); });
    h.frames(1);  // sfxmgr's start marks the object
    sfxmgr::PlaySound(sound, sfxmgr::titlebgm, false);
    // Fatal, because the checks below mean nothing if the scene did not change.
    ASSERT_TRUE(h.load_scene("next"));
    // Comparing the pointer shows that the same object lived on, not that a new one with that name
    // was made.
    EXPECT_EQ(h.find("SoundMgr"), sound);
    EXPECT_TRUE(channel("titlebgm").is_playing());
    EXPECT_EQ(h.find("canvas"), nullptr);  // the scene's own objects are gone
}

}  // namespace
