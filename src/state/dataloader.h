#pragma once
// Loads the text lists of the current language and the three data tables into
// the game state. The intro runs setfisrtlanguage() and then the ten loaders in
// the order below (LoadAll does exactly that). Each loader empties its target
// and fills it again, so a second pass replaces everything.
//
// A resource that is missing or breaks one of the data rules (state/data_rules.h,
// the same rules tools/datacheck reports) fails the loader with one message
// naming the resource, the row and the key, e.g.
//   data/common/stages: row 17: key "mob3": missing wave
// and leaves the target empty. Rows are counted from 0, like the records. Every
// key a row needs must be present, and a text list has exactly the entries the
// screens address.
#include <string>

#include "platform/base/result.h"
#include "state/globalsingleton.h"

class dataloader {
public:
    explicit dataloader(globalsingleton& state = globalsingleton::Instance()) : gstate(state) {}

    // Language folder of the text lists, "data/en/" etc.; set by setfisrtlanguage().
    std::string lng;

    // lng from gstate.ltype: kr, jp, cn by their values, English for any other.
    void setfisrtlanguage();

    pb::status LoadUnitName();       // lng + "unit" -> unitnames (9)
    pb::status LoadSkillName();      // lng + "skill" -> skillnames (9)
    pb::status LoadMonsterName();    // lng + "monster" -> monsternames (32)
    pb::status LoadUIWord();         // lng + "words" -> words (33)
    pb::status LoadUIMessage();      // lng + "message" -> messages (7)
    pb::status LoadQuestMessages();  // lng + "questmessage" -> questmessages (13)
    pb::status LoadSettingWords();   // lng + "settings" -> settingwords (7)
    pb::status LoadBattleWords();    // lng + "battle" -> battlewords (5)
    pb::status LoadScreenWords();    // lng + "screens" -> screenwords (51)
    pb::status LoadOnlineWords();    // lng + "online" -> onlinewords (13), the online leaderboards

    // Need unitnames and skillnames loaded.
    pb::status LoadDefaultUnitData();
    // Needs monsternames loaded.
    pb::status LoadDefaultMonsterData();
    // Checks wave monster kinds against the loaded monster table.
    pb::status LoadDefaultStageData();

    // setfisrtlanguage() and the ten loaders in order; stops at the first failure.
    pb::status LoadAll();

private:
    globalsingleton& gstate;
};
