#pragma once
// Gives the desktop services' list screens their headlines (words 10 and 11)
// and the font of the player's language.
void InstallServiceTexts();
