#pragma once
// Opening the player's saved progress with the kinds of every key the game
// writes, so a file holding one of them with the wrong kind is moved aside.
#include <filesystem>
#include <optional>
#include <span>

#include "platform/io/key_value_store.h"
#include "platform/render/display.h"

// Every key of SaveData, StateSaveData and "ltype", with its kind.
std::span<const pb::key_rule> SavedKeyTypes();

// Opens pb::progress_store() on file (normally <data dir>/progress.db).
pb::status OpenSaveStore(const std::filesystem::path& file);

// The window's placement as the last windowed run left it ("windowx",
// "windowy", "windoww", "windowh", with "isfullscreen"); nothing when none was
// kept and the game is not fullscreen. Only windowed runs read and write these.
std::optional<pb::window_placement> LoadWindowPlacement();
// Keeps a placement at once, in one transaction, and the fullscreen option in memory.
void KeepWindowPlacement(const pb::window_placement& p);
