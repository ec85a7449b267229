#pragma once
// Opening the player's saved progress with the kinds of every key the game
// writes, so a file holding one of them with the wrong kind is moved aside.
#include <filesystem>
#include <span>

#include "platform/key_value_store.h"

// Every key of SaveData, StateSaveData and "ltype", with its kind.
std::span<const pb::key_rule> SavedKeyTypes();

// Opens pb::progress_store() on file (normally <data dir>/progress.db).
pb::status OpenSaveStore(const std::filesystem::path& file);
