#pragma once
// The process-wide game state: tables, texts, quests, progress, options and the
// state that several scenes share. Reached as globalsingleton::Instance(); every
// part of the game reads and writes its fields directly.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "state/constants.h"
#include "state/data_rules.h"
#include "state/monsterdata.h"
#include "state/questdata.h"
#include "state/singleton.h"
#include "state/stagedata.h"
#include "state/unitdata.h"

struct save_batch;

class globalsingleton : public Singleton<globalsingleton> {
public:
    enum GAMEMODE : int32_t { campain_mode = 0, infinity_mode = 1 };
    // In the order of data_rules::languages.
    enum LANGUAGETYPE : int32_t { lng_en = 0, lng_kr = 1, lng_jp = 2, lng_cn = 3 };
    static_assert(lng_cn + 1 == data_rules::language_count, "one language value per language code");
    enum TURNSTATE : int32_t { game_myturn = 0, game_myturnend = 1, game_enemyturn = 2, game_enemyturnend = 3 };
    enum REALWORLDSTATE : int32_t { real_start = 0, real_run = 1, real_stop = 2 };

    // Public so tests can build a fresh state; the game uses Instance() only.
    globalsingleton() = default;

    std::vector<unitdata> defaultunit;
    std::vector<monsterdata> defaultmonster;
    std::vector<questdata> myquests;
    std::vector<std::string> unitnames;
    std::vector<std::string> skillnames;
    std::vector<std::string> monsternames;
    std::vector<std::string> words;
    std::vector<std::string> messages;
    std::vector<std::string> questmessages;
    // Captions of the settings beyond the switches (the options' second page).
    std::vector<std::string> settingwords;
    // The battle's hints and marks: 0 not ready, 1 ready, 2 new best, 3 turns survived, 4 combo.
    std::vector<std::string> battlewords;
    // Names, labels and formats of the screens around the battle (screenwords.h names the entries).
    std::vector<std::string> screenwords;
    std::vector<std::string> onlinewords;  // the online leaderboards' screens and setting
    std::vector<stagedata> defaultstage;
    int32_t totalscore = 0;
    int32_t nowturncount = 0;
    int32_t bestturncount = 0;
    int32_t totalmonsterkill = 0;
    int32_t totalcombook = 0;
    int32_t totalquestok = 0;
    int32_t nowscore = 0;
    TURNSTATE tstate = game_myturn;
    int32_t totalcash = 0;
    int32_t nowunit = 0;
    int32_t bestscore = 0;
    bool isbgm = true;
    bool issfx = true;
    bool ishighquality = false;
    bool isfirstexcute = false;
    bool isfirstapp = true;
    int32_t rewardtype = 0;
    LANGUAGETYPE ltype = lng_en;  // may hold an out-of-range stored value, read as English
    int32_t nowstage = 0;
    bool isreview = false;
    int32_t wstate = 0;
    int32_t totalenergy = 30;
    int64_t energynowtime = 0;
    int32_t energyaddtime = 0;
    // Settings beyond the switches, each under its own key. The switches keep
    // their meaning: music or sound off is silent whatever its volume.
    int32_t bgmvolume = 100;    // music volume, 0..100 %; saved "bgmvolume"
    int32_t sfxvolume = 100;    // sound-effects volume, 0..100 %; saved "sfxvolume"
    bool isshake = true;        // screen shake shown; saved "isshake"
    bool isflash = true;        // screen flashes shown; saved "isflash"
    bool isfullscreen = false;  // the window fills the screen; saved "isfullscreen"
    // Frames per second the window is held to: one of k_framerates, 0 for
    // unlimited (vsync, if any, still paces); saved "framerate".
    static constexpr int32_t k_framerates[4] = {30, 60, 120, 0};
    int32_t framerate = 60;
    GAMEMODE gmode = infinity_mode;
    REALWORLDSTATE realwstate = real_start;

    // Saved progress (the process-wide pb::progress_store()). Each save is one
    // transaction: it lands whole or not at all; a failure is logged and returned.
    pb::status SaveData();       // progress, options, units and quests
    pb::status StateSaveData();  // campaign and energy state
    // Both of the above as one transaction: an event that changes both (a
    // cleared stage pays its reward and marks the stage) is saved whole or not at all.
    pb::status SaveDataAndState();
    // Restores everything once per intro pass, after the tables are loaded. A
    // store without "totalcash" is a first start: three new quests, then a save.
    // Keys missing from a known store keep the values in memory.
    void LoadData();
    // True once LoadData has run in this process.
    bool isloaded = false;
    // SaveDataAndState, when progress was restored (isloaded): a run
    // that never loaded it (a sandbox, a gallery) leaves the store as it is.
    // Used when the game quits or goes to the background.
    pb::status SaveAll();
    // For a caller with nothing more to do about a failed save: the save has
    // reported the failure (once, however often it repeats, and the session's
    // end says whether any save reached the disk), and the values stay in
    // memory for the next save. Notes at debug level what stayed unsaved.
    static void NoteUnsaved(const pb::status& saved, const char* what);
    // Hands the volumes, shake, flashes and fullscreen to the platform; LoadData
    // ends with it, the options call it as they change.
    void ApplySettings() const;

    // Pays a watched rewarded video by rewardtype: 0 a free unit draw (on
    // "unitpopupmgr"), 1 twenty currency, 2 a revive (on "unit"), 3 ten energy
    // (above the cap too). The screens take part through state/reward_targets.h;
    // rewards for a screen that is not loaded are skipped; every reward is saved
    // when given.
    void SetAds();

    // Quests. Every quest whose kind and subject (a unit, a monster kind or -1)
    // match advances by one. The int form takes a stored kind value.
    void CheckQuest(quest_kind kind, int32_t subject) { CheckQuest(quest_value(kind), subject); }
    void CheckQuest(int32_t value1, int32_t value3);
    // Draws a new quest; inserts it at slot num when isinsert, else appends it.
    void CreateQuest(bool isinsert, int32_t num);
    // Builds every quest's content from its template: "#" target, "@" subject name.
    void CreateQuestMessage();
    int32_t GetMyUnitNum() const;        // owned units among 0..8
    int32_t GetRandMyUnit() const;       // a uniformly drawn owned unit
    int32_t GetDeadMonsterNum() const;   // kinds among 0..31 killed in this process
    int32_t GetRandDeadMonster() const;  // a uniformly drawn killed kind
    // A uniformly drawn monster kind of the given tier; kind 0 when none has it.
    int32_t GetMobnum(int32_t tear) const;

    // The kind (a quest_kind value) a roll r in 0..156 gives a new quest (weights out of 157).
    static int32_t QuestKindOfRoll(int32_t r);
    // Inclusive target range of a quest kind value (clamped to the known kinds).
    static void QuestTargetRange(int32_t kind, int32_t& lowest, int32_t& highest);
    // Currency reward of a quest kind value for a target (32-bit float products,
    // truncated); 0 for an unknown kind.
    static int32_t QuestReward(int32_t kind, int32_t target);

private:
    // The keys of SaveData and of StateSaveData, into a transaction begun by the caller.
    void WriteData(save_batch& b) const;
    void WriteStateData(save_batch& b) const;
};
