#pragma once
// The battle's automation: the state dump's "battle" and "progress" sections
// and the script conditions player_turn, monsters_turn and battle_over.
void RegisterBattleAutomation();
