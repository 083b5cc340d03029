// The user's own folders, the same on both backends: where the program keeps its data and
// where the user's pictures are.
#include <glib.h>

#include <cstdlib>
#include <string>

#include "platform/services.h"

namespace platform {

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string(g_get_home_dir());
}

}  // namespace

std::string UserDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string base =
        dataHome != nullptr && dataHome[0] == '/' ? std::string(dataHome) : HomeFolder() + "/.local/share";
    std::string folder = base + "/quillory";
    g_mkdir_with_parents(folder.c_str(), 0700);
    return folder;
}

std::string UserPicturesFolder() {
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    return pictures != nullptr && pictures[0] == '/' ? std::string(pictures) : HomeFolder();
}

}  // namespace platform
