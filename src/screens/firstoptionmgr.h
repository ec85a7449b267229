#pragma once
// The first-run quality popup ("firstoptionmgr", title scene): asks whether to
// use high-quality graphics, each visit of the title until the first battle.
// The answer is saved at once and shown on the options' graphics switch.
//
// Controls: texts 0..2 the question and the words "High", "Low"; buttons
// "onbtn" and "offbtn".
#include <string>

#include "ui/baseui.h"

class firstoptionmgr : public baseui {
protected:
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;

private:
    void Choose(bool highquality);
};
