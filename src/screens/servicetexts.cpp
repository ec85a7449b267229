#include "screens/servicetexts.h"

#include "platform/desktop_services.h"
#include "platform/online_services.h"
#include "state/globalsingleton.h"
#include "ui/baseui.h"

void InstallServiceTexts() {
    pb::set_service_text_source([](bool achievements) {
        const globalsingleton& g = globalsingleton::Instance();
        const size_t word = achievements ? 11 : 10;
        return pb::service_screen_texts{.title = word < g.words.size() ? g.words[word] : std::string{},
                                        .font = baseui::FontOf(g.ltype)};
    });
    pb::set_online_text_source([] {
        const globalsingleton& g = globalsingleton::Instance();
        return pb::online_texts{.words = g.onlinewords, .font = baseui::FontOf(g.ltype)};
    });
}
