#include "app/game_registry.h"

#include "platform/app.h"
#include "platform/data_dir.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "scenes/gallery.h"
#include "scenes/sandbox.h"
#include "state/dataloader.h"
#include "state/savestore.h"

namespace pb {

status load_game() {
    // Progress first: the language choice lives in it. A store that cannot be
    // opened is reported and the game plays on in memory, as on a first start.
    const std::string& dir_option = current_app_options().data_dir;
    auto dir = dir_option.empty() ? default_data_dir() : prepare_data_dir(dir_option);
    if (!dir) {
        PB_LOG_WARN("progress will not be kept: %s", dir.message().c_str());
    } else if (status s = OpenSaveStore(*dir / std::string(progress_store_file)); !s) {
        PB_LOG_WARN("progress will not be kept: %s", s.message().c_str());
    }
    dataloader loader;
    return loader.LoadAll();
}

void register_game_scenes(engine& e) {
    sandbox::register_scene(e);
    gallery::register_scene(e);
}

const char* first_scene_name() { return "sandbox"; }

}  // namespace pb
