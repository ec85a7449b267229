/*
 * Provides the desktop's game services, sharing and permissions, and installs them together with
 * the ads into the shared service set. Reports go straight into two SQLite tables on the progress
 * store's connection, and both the list screens and the state dump read them back from there, so
 * no copy is held in memory. The list screens and the share notice are overlay canvases found and
 * closed by object name. Sharing and the permission check work on the same screenshot folder. The
 * capture hook and the text source are globals read at the moment of use, so they may be set after
 * installation.
 */
#include "platform/services/desktop_services.h"

#include <SDL.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <fstream>

#include "platform/base/dump_sections.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/io/atomic_file.h"
#include "platform/io/key_value_store.h"
#include "platform/services/desktop_overlay.h"
#include "platform/services/online_services.h"

namespace pb {

// Defined with the ads (desktop_ads.cpp).
std::unique_ptr<rewarded_video> make_desktop_video(video_switch mode);
std::unique_ptr<interstitial_ads> make_desktop_interstitial();
nlohmann::ordered_json placeholder_video_dump();

namespace {

frame_capture g_capture;
service_text_source g_texts;

std::string utc_now() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    // The stamp takes 20 characters and a terminator, as in 2001-02-03T04:05:06Z. Its fixed width
    // makes stamps sort by time as plain text.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// The store's connection with the two tables of the game services, made on
// first use (the store may have been reopened since: the tables then already exist).
sqlite3* games_db() {
    // The connection is borrowed from the store and is asked for on each call, since it may have
    // changed. It must not be closed here.
    sqlite3* db = progress_store().connection();
    if (!db) return nullptr;
    const char* schema =
        "CREATE TABLE IF NOT EXISTS leaderboard (id TEXT PRIMARY KEY NOT NULL, best INTEGER NOT NULL,"
        " last INTEGER NOT NULL, date TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS achievement (id TEXT PRIMARY KEY NOT NULL, first_time TEXT NOT NULL);";
    if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        PB_LOG_WARN("game services: cannot keep reports: %s", sqlite3_errmsg(db));
        return nullptr;
    }
    return db;
}

// Runs one statement with text and integer bindings (in order); false on failure.
bool run(sqlite3* db, const char* sql, std::string_view text, const std::string& date, const int64_t* value) {
    // The statement's parameters are numbered: ?1 is the identifier, ?2 the date and ?3 the
    // optional value. A statement may use them in another order or twice, as the score insert
    // does.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    // The length is passed because a string_view need not end in a null. SQLITE_TRANSIENT makes
    // SQLite take its own copy, so the caller's buffers need not outlive the bind.
    sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
    // Null for statements without a ?3, such as the achievement insert.
    if (value) sqlite3_bind_int64(st, 3, *value);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    // Success is SQLITE_DONE, which fits statements that return no rows. A SELECT that finds a row
    // would count as a failure here.
    return rc == SQLITE_DONE;
}

std::string column_text(sqlite3_stmt* st, int i) {
    const auto* t = sqlite3_column_text(st, i);
    // SQLite's pointer is valid only until the next step or finalize, so the text is copied into a
    // string at once. A null column becomes an empty string.
    return t ? reinterpret_cast<const char*>(t) : "";
}

// --- list screens ---------------------------------------------------------------------

void close_overlay(const char* name) {
    if (!engine::exists()) return;
    if (game_object* o = engine::current().find(name)) engine::current().destroy(*o);
}

void show_list_screen(bool achievements) {
    if (!engine::exists()) return;
    engine& e = engine::current();
    // Both screens are closed first, so opening one replaces the other and opening the same one
    // again rebuilds it with fresh rows.
    close_overlay("leaderboardscreen");
    close_overlay("achievementscreen");
    // Asked for on each opening, so a change of language shows the next time. Without a source the
    // texts stay empty and the fallbacks below apply.
    const service_screen_texts texts = g_texts ? g_texts(achievements) : service_screen_texts{};
    game_object& root = overlay::make_canvas(e, achievements ? "achievementscreen" : "leaderboardscreen",
                                             overlay::k_list_order, true, color::rgb(0x000000, 0.55f));
    game_object& panel = overlay::child(root, "panel", {0, -10}, {960, 620});
    panel.add_component<ui_image>(ui_image_def{.picture = "ui/panel", .raycast_target = true});
    overlay::image(panel, "header", {0, 290}, {640, 120}, "ui/panel_header");
    overlay::image(panel, "icon", {-250, 296}, {80, 80}, achievements ? "ui/icon_medal" : "ui/icon_trophy");
    overlay::text(panel, "title", {30, 296}, {440, 80}, texts.title, 46, texts.font);
    // The button captures only which list it belongs to and finds the screen by name when clicked,
    // so no pointer to the root is held.
    overlay::icon_button(panel, "servicesclosebtn", {440, 270}, "ui/icon_close",
                         [achievements] { close_overlay(achievements ? "achievementscreen" : "leaderboardscreen"); });

    // One row per identifier, in name order: the name and, under it, what
    // the numbers or the date mean; the best score or the tick on the right.
    const auto read = [](const std::function<std::string(std::string_view)>& f, std::string_view v) {
        // Calling an empty std::function throws, so a missing reader falls back to the stored text
        // itself.
        return f ? f(v) : std::string(v);
    };
    const auto labelled = [](const std::string& label, const std::string& value) {
        // A label "Last" and a value "120" give "Last  120"; with no label the value stands alone.
        return label.empty() ? value : label + "  " + value;
    };
    struct row { std::string name, below, value_label, value; };
    std::vector<row> rows;
    if (achievements) {
        for (const auto& a : stored_achievements()) {
            // Not passed through read: its fallback would print the identifier as if it were an
            // explanation.
            const std::string how = texts.how ? texts.how(a.id) : std::string{};
            const std::string when = labelled(texts.unlocked, read(texts.date, a.first_time));
            // The separator is added only when there is an explanation before it. The two value
            // fields stay empty because achievements draw a tick instead.
            rows.push_back({read(texts.name, a.id), how.empty() ? when : how + "   |   " + when, "", ""});
        }
    } else {
        for (const auto& l : stored_leaderboards())
            rows.push_back({read(texts.name, l.id),
                            labelled(texts.last, std::to_string(l.last)) + "   |   " + read(texts.date, l.date),
                            texts.best, std::to_string(l.best)});
    }
    // A list that scrolls when it is longer than the panel shows.
    const bool empty = rows.empty();
    if (empty) rows.push_back({texts.empty.empty() ? "-" : texts.empty, "", "", ""});
    constexpr float row_gap = 100.0f;
    // The view shows 440 units, so four rows (400) fit and a fifth (500) makes the content taller
    // than the view.
    const float height = static_cast<float>(rows.size()) * row_gap;
    ui_scroll_view& view = create_scroll_view(panel, "list", ui_rect_def{.position = {0, -40}, .size = {840, 440}},
                                              {840, height}, ui_scroll_view_def{.horizontal = false});
    game_object& content = view.content()->owner();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are placed by their centres, measured from the middle of the content and going
        // down. With three rows the height is 300 and the centres are 100, 0 and -100. Each row is
        // 92 high, which leaves a gap of 8.
        const float y = height * 0.5f - row_gap * 0.5f - static_cast<float>(i) * row_gap;
        game_object& r = overlay::child(content, "row" + std::to_string(i), {0, y}, {820, 92});
        r.add_component<ui_image>(ui_image_def{.picture = "ui/panel_inner", .raycast_target = false});
        // The line of an empty list is centred on its own, without the date, score or tick of a
        // real row.
        if (empty) {
            overlay::text(r, "name", {0, 0}, {760, 60}, rows[i].name, 28, texts.font);
            continue;
        }
        overlay::text(r, "name", {-130, 14}, {520, 44}, rows[i].name, 30, texts.font, text_align::middle_left);
        overlay::text(r, "date", {-50, -24}, {680, 28}, rows[i].below, 20, texts.font, text_align::middle_left);
        if (achievements) {
            overlay::image(r, "tick", {360, 8}, {56, 56}, "ui/icon_check");
        } else {
            overlay::image(r, "best", {156, 14}, {36, 36}, "ui/icon_star");
            overlay::text(r, "bestlabel", {210, 14}, {70, 30}, rows[i].value_label, 20, texts.font, text_align::middle_left);
            overlay::text(r, "value", {322, 14}, {146, 44}, rows[i].value, 30, texts.font, text_align::middle_right);
        }
    }
}

// --- game services ----------------------------------------------------------------------------

class local_game_services final : public game_services {
public:
    // The flag only feeds signed_in(). Reports are stored and the lists open whatever its value.
    explicit local_game_services(bool signed_out) : signed_in_(!signed_out) {}
    bool signed_in() const override { return signed_in_; }
    void report_score(std::string_view leaderboard, int64_t value) override {
        sqlite3* db = games_db();
        if (!db) return;
        // The first report sets best and last alike. Later ones keep the higher best but always
        // take the new last and date: with 500 stored, a report of 300 leaves best 500 and last
        // 300. Here excluded is the row that the insert would have added.
        const char* sql =
            "INSERT INTO leaderboard (id, best, last, date) VALUES (?1, ?3, ?3, ?2) "
            "ON CONFLICT (id) DO UPDATE SET best = max(best, excluded.best), last = excluded.last, date = excluded.date";
        // The name is logged with its length, since a string_view need not end in a null.
        if (!run(db, sql, leaderboard, utc_now(), &value))
            PB_LOG_WARN("game services: score for \"%.*s\" not kept: %s", static_cast<int>(leaderboard.size()),
                        leaderboard.data(), sqlite3_errmsg(db));
    }
    void unlock_achievement(std::string_view achievement) override {
        sqlite3* db = games_db();
        if (!db) return;
        // A repeated unlock changes nothing, so the first date stays. The statement still ends in
        // SQLITE_DONE, so a repeat is not logged as a failure.
        const char* sql = "INSERT INTO achievement (id, first_time) VALUES (?1, ?2) ON CONFLICT (id) DO NOTHING";
        if (!run(db, sql, achievement, utc_now(), nullptr))
            PB_LOG_WARN("game services: achievement \"%.*s\" not kept: %s", static_cast<int>(achievement.size()),
                        achievement.data(), sqlite3_errmsg(db));
    }
    void show_leaderboards() override { show_list_screen(false); }
    void show_achievements() override { show_list_screen(true); }

private:
    bool signed_in_;
};

// --- sharing and permissions ---------------------------------------------------------------

// A short line at the bottom of the screen for three seconds of real time.
class notice_timer : public behaviour {
public:
    float left = 3.0f;
    void update() override {
        // Real time, so the notice also goes away while the game's time scale is 0.
        left -= eng().time().unscaled_delta;
        if (left <= 0.0f) eng().destroy(owner());
    }
};

void show_notice(const std::string& line, bool ok) {
    if (!engine::exists()) return;
    engine& e = engine::current();
    // A new notice replaces the one still showing and starts its own three seconds.
    close_overlay("sharenotice");
    // Not modal, so no shade is made, the colour goes unused and the game below keeps its touches.
    game_object& root = overlay::make_canvas(e, "sharenotice", overlay::k_notice_order, false, {});
    // The timer sits on the root, so destroying its owner takes the bar, icon and text along.
    root.add_component<notice_timer>();
    game_object& bar = overlay::child(root, "bar", {0, -290}, {1200, 96});
    bar.add_component<ui_image>(ui_image_def{.tint = color::rgb(0x2a1f3d, 0.85f), .raycast_target = false});
    overlay::image(bar, "icon", {-550, 0}, {64, 64}, ok ? "ui/icon_share" : "ui/icon_close");
    overlay::text(bar, "text", {40, 0}, {1080, 84}, line, 22, "", text_align::middle_left).wrap = true;
}

std::filesystem::path screenshot_dir(const std::filesystem::path& data_dir) {
    // An empty folder must stay empty. Joined with the name it would become a relative path, and
    // pictures would land in whatever directory the program runs from.
    return data_dir.empty() ? std::filesystem::path{} : data_dir / "screenshots";
}

class desktop_share final : public screenshot_share {
public:
    explicit desktop_share(std::filesystem::path data_dir) : dir_(screenshot_dir(data_dir)) {}
    void share(std::string_view file_name, std::string_view text, std::string_view /*subject*/) override {
        status s = save(file_name, text);
        // Only failures are announced here; save shows the success notice itself because it knows
        // the final path.
        if (!s) {
            PB_LOG_WARN("%s", s.message().c_str());
            show_notice(s.message(), false);
        }
    }

private:
    status save(std::string_view file_name, std::string_view text) {
        if (dir_.empty()) return error{"screenshot not shared: no data folder"};
        // Only the last part of the name: a name can never lead out of the folder.
        std::filesystem::path name = std::filesystem::path(std::string(file_name)).filename();
        // filename() turns "a/b.png" into "b.png" but gives nothing for "a/" and leaves ".." as it
        // is, so these cases get a fixed name.
        if (name.empty() || name == "." || name == "..") name = "screenshot.png";
        // The extension is appended, not replaced, and compared by case: "shot.jpg" becomes
        // "shot.jpg.png" and "shot.PNG" becomes "shot.PNG.png".
        if (name.extension() != ".png") name += ".png";
        std::error_code ec;
        // A folder that already exists is not an error. The error_code form reports failure
        // through ec instead of throwing.
        std::filesystem::create_directories(dir_, ec);
        if (ec) return error{"screenshot not shared: cannot make \"" + dir_.string() + "\": " + ec.message()};
        if (!g_capture) return error{"screenshot not shared: no picture of the screen"};
        const std::filesystem::path png = dir_ / name;
        // The picture comes first, so a failed capture leaves no text file and an untouched
        // clipboard. If the text file fails after it, the picture stays on disk.
        if (status s = g_capture(png); !s) return s;
        std::filesystem::path txt = png;
        txt.replace_extension(".txt");
        if (status s = write_file_atomically(txt, text, "share text"); !s) return s;
        // SDL expects a null-terminated string, which a string_view does not promise.
        const std::string clip(text);
        SDL_SetClipboardText(clip.c_str());
        show_notice(png.string(), true);
        return {};
    }
    std::filesystem::path dir_;
};

class desktop_permissions final : public permissions {
public:
    explicit desktop_permissions(std::filesystem::path data_dir) : dir_(screenshot_dir(data_dir)) {}
    // Every permission the game asks for is about saving pictures.
    bool has(std::string_view /*permission*/) const override {
        // With no data folder there is nowhere to save, so the answer is no before the disk is
        // touched.
        if (dir_.empty()) return false;
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        if (ec || !std::filesystem::is_directory(dir_, ec)) return false;
        // Writing is tested by really creating a file, since the folder's existence alone does not
        // show that files can be made in it.
        const std::filesystem::path probe = dir_ / ".write-test";
        {
            // The inner block closes the stream before the file is removed; some systems refuse to
            // delete an open file.
            std::ofstream out(probe);
            if (!out) return false;
        }
        std::filesystem::remove(probe, ec);
        return true;
    }
    // There is no system dialog on the desktop: the folder's rights decide.
    void request(std::string_view /*permission*/) override {}

private:
    std::filesystem::path dir_;
};

}  // namespace

result<service_switches> parse_service_switches(std::string_view list) {
    service_switches s;
    size_t at = 0;
    // The test includes at == size so that an empty list or a trailing comma gives one last empty
    // word, which is skipped. For "video-never,signed-out" (22 characters) the words start at 0
    // and 12, then at becomes 23 and the loop ends.
    while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view w = list.substr(at, end - at);
        // Words must match exactly, so a space after a comma makes a word unknown. When several
        // video words are given, the last one wins.
        if (w == "video-never") s.video = video_switch::never;
        else if (w == "video-fails") s.video = video_switch::fails;
        else if (w == "video-finishes") s.video = video_switch::finishes;
        else if (w == "video-skips") s.video = video_switch::skips;
        else if (w == "signed-out") s.signed_out = true;
        else if (!w.empty())
            return error{"unknown service switch \"" + std::string(w) +
                         "\" (video-never, video-fails, video-finishes, video-skips, signed-out)"};
        at = end + 1;
    }
    return s;
}

bool close_service_screen() {
    if (!engine::exists()) return false;
    for (const char* name : {"leaderboardscreen", "achievementscreen"}) {
        game_object* o = engine::current().find(name);
        // A screen already marked as destroyed counts as closed, so a second back key before it is
        // gone is not swallowed by it.
        if (o && !o->destroyed()) {
            engine::current().destroy(*o);
            return true;
        }
    }
    return false;
}

void set_frame_capture(frame_capture capture) { g_capture = std::move(capture); }
void set_service_text_source(service_text_source source) { g_texts = std::move(source); }

std::vector<leaderboard_entry> stored_leaderboards() {
    std::vector<leaderboard_entry> out;
    sqlite3* db = games_db();
    sqlite3_stmt* st = nullptr;
    // The null test comes first, so nothing is prepared without a connection. A failed prepare
    // leaves st null, so returning here leaks no statement.
    if (!db || sqlite3_prepare_v2(db, "SELECT id, best, last, date FROM leaderboard ORDER BY id", -1, &st, nullptr) != SQLITE_OK)
        return out;
    // The loop ends on the last row or on an error; either way the rows read so far are returned.
    while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back({column_text(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2), column_text(st, 3)});
    sqlite3_finalize(st);
    return out;
}

std::vector<achievement_entry> stored_achievements() {
    std::vector<achievement_entry> out;
    sqlite3* db = games_db();
    sqlite3_stmt* st = nullptr;
    if (!db || sqlite3_prepare_v2(db, "SELECT id, first_time FROM achievement ORDER BY id", -1, &st, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) out.push_back({column_text(st, 0), column_text(st, 1)});
    // The statement is released before returning, because an unfinalized one would keep the
    // store's connection from closing cleanly.
    sqlite3_finalize(st);
    return out;
}

void install_desktop_services(const desktop_services_def& def) {
    service_set& s = services();
    // Assigning to the slots destroys whatever services were installed before, so pointers taken
    // from an earlier set do not outlive this call.
    s.games = std::make_unique<local_game_services>(def.switches.signed_out);
    s.video = make_desktop_video(def.switches.video);
    s.interstitial = make_desktop_interstitial();
    s.share = std::make_unique<desktop_share>(def.data_dir);
    s.permission = std::make_unique<desktop_permissions>(def.data_dir);
    s.games->initialise();
    // Without this call the interstitial would never report itself ready.
    s.interstitial->load();

    // The callback captures nothing and looks the services up when a dump is taken, so it shows
    // the set installed at that moment and not the one made here.
    register_dump_section("services", [] {
        nlohmann::ordered_json j;
        const service_set& now = services();
        j["signed_in"] = now.games && now.games->signed_in();
        nlohmann::ordered_json boards = nlohmann::ordered_json::array();
        // Read from the database for each dump. The queries order by identifier, so equal contents
        // give the same order every time.
        for (const auto& l : stored_leaderboards())
            boards.push_back({{"id", l.id}, {"best", l.best}, {"last", l.last}, {"date", l.date}});
        j["leaderboards"] = boards;
        nlohmann::ordered_json achs = nlohmann::ordered_json::array();
        for (const auto& a : stored_achievements()) achs.push_back({{"id", a.id}, {"first_time", a.first_time}});
        j["achievements"] = achs;
        j["video"] = placeholder_video_dump();
        j["online"] = online_dump();
        return j;
    });
}

}  // namespace pb
