#pragma once
// Gives the desktop services' list screens their headlines (words 10 and 11),
// the font of the player's language and the names, labels and dates of their rows.
void InstallServiceTexts();
