#pragma once
// The names of the scene objects that other code looks up: the scenes that
// create these objects and the code that finds them both use this table, so
// a rename cannot leave a lookup behind. Parts of one scene are wired to each
// other when the scene is built (the battle's through gamemgr) and need no
// name; a name stays for objects of another scene or popup, or that survive
// scene loads.
namespace objectnames {

// --- the battle scene ("game") ---------------------------------------------------
inline constexpr const char* gamemgr = "gamemgr";
inline constexpr const char* unit = "unit";
inline constexpr const char* monstermgr = "monstermgr";
inline constexpr const char* itemmgr = "itemmgr";
inline constexpr const char* damagenummgr = "damagenummgr";
inline constexpr const char* alivepopup = "alivepopupmgr";   // the revive offer
inline constexpr const char* gameoverpopup = "gameoverpopup";  // the result

// --- surviving scene loads ----------------------------------------------------------
inline constexpr const char* questcanvas = "questCanvas";      // the quest popup, the battle's pause screen
inline constexpr const char* messagecanvas = "messageCanvas";  // the message popup
inline constexpr const char* videoadsmgr = "videoadsmgr";      // the rewarded-video requester
inline constexpr const char* soundmgr = "SoundMgr";            // the sound channels (ui/sfxmgr.h)

// --- the title scene ("title") ------------------------------------------------------
inline constexpr const char* titlemgr = "titlemgr";
inline constexpr const char* optionpopupmgr = "optionpopupmgr";  // the options popup
// The cube counter's icon (title, battle and roster), where collected cubes fly to.
inline constexpr const char* cashicon = "cashicon";

// --- the campaign map ("campainmap") --------------------------------------------------
inline constexpr const char* campainmgr = "campainmgr";

}  // namespace objectnames
