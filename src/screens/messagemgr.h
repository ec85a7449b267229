#pragma once
// The one message popup of the game ("messageCanvas"): quit question, lack of
// currency or energy, no unit chosen, a caller's own error text and the review
// question. It lives for the whole process; callers find it by name, call
// SetMessageType and the popup opens itself. OK runs the action of the type
// shown, cancel only closes.
#include <cstdint>
#include <string>

#include "platform/base/math.h"
#include "ui/baseui.h"

class messagepopupmgr : public baseui {
public:
    enum MESSAGETYPE : int32_t { game_exit = 0, cube_lack = 1, unit_unselect = 2, energy_lack = 3, error_msg = 4, review_msg = 5 };
    enum MESSAGEBTNTYPE : int32_t { btn_one = 0, btn_two = 1 };
    // Passed by every caller; what is shown does not depend on it.
    enum MESSAGECOSTTYPE : int32_t { cost_none = 0, cost_cube = 1, cost_heart = 2 };

    MESSAGETYPE mtype = game_exit;  // the type shown last
    std::string errormsg;           // the text of error_msg; set before SetMessageType
    std::string storelink;          // the page the review question opens (set by the template)

    // Shows the message: buttons by btype, the text of type, then opens the
    // popup (again at once when it is already showing; right after the close
    // when it is closing, so a notice raised by an OK action is not lost).
    void SetMessageType(MESSAGETYPE type, MESSAGEBTNTYPE btype, MESSAGECOSTTYPE ctype, int nvalue, int value);
    void SetOpenPopUp() override;
    // Opens a message that came while the popup was closing.
    void update() override;

protected:
    void awake() override;
    void start() override;
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;

private:
    // Runs the OK action of mtype.
    bool MessageOkFuntion();
    void SaveButtonPlace();
    void Close();

    int32_t numvalue = 0;
    int32_t costvalue = 0;
    pb::vec2 savebtnpos{};  // the OK button's designed place
    bool hassavedpos = false;
    int opencount = 0;     // openings so far: an OK action that opened a new message keeps it
    bool closing = false;  // a close is under way
    bool reopen = false;   // a message came during the close: open when it is done
};
