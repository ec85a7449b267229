/*
 * Registers two callbacks through which the service screens fetch their texts. The language, font
 * and words are read inside the callbacks, when they run, and not at installation.
 */
#include "screens/servicetexts.h"

#include "platform/services/desktop_services.h"
#include "platform/services/online_services.h"
#include "screens/screenwords.h"
#include "state/globalsingleton.h"
#include "ui/baseui.h"

void InstallServiceTexts() {
    pb::set_service_text_source([](bool achievements) {
        const globalsingleton& g = globalsingleton::Instance();
        // The achievements list takes its headline from word 11, the leaderboards from word 10; a
        // shorter list leaves the headline empty.
        const size_t word = achievements ? 11 : 10;
        using namespace screenwords;
        return pb::service_screen_texts{
            .title = word < g.words.size() ? g.words[word] : std::string{},
            .font = baseui::FontOf(g.ltype),
            .name = [](std::string_view id) { return ServiceName(id); },
            .how = [](std::string_view id) { return AchievementHow(id); },
            .date = [](std::string_view utc) { return LocalDate(utc); },
            .best = Word(best_label),
            .last = Word(last_label),
            .unlocked = Word(unlocked_label),
            .empty = Word(achievements ? no_achievements : no_scores)};
    });
    // The online texts use the same font choice but a word list of their own, onlinewords.
    pb::set_online_text_source([] {
        const globalsingleton& g = globalsingleton::Instance();
        return pb::online_texts{.words = g.onlinewords, .font = baseui::FontOf(g.ltype)};
    });
}
