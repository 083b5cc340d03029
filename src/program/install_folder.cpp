#include "program/install_folder.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/services.h"
#include "platform/text.h"
#include "program/settings.h"

namespace program {

std::string FindInstallFolder(const std::string& executablePath) {
    std::string folder;
    if (platform::ReadSettingText("InstallPath", folder) && !folder.empty()) {
        if (folder.back() != '/') folder += '/';
        return folder;
    }
    std::string::size_type slash = executablePath.rfind('/');
    return slash == std::string::npos ? std::string("./") : executablePath.substr(0, slash + 1);
}

std::string InstallPath(const std::string& relative) {
    const std::string& folder = Settings().installFolder;
    if (!folder.empty() && folder.back() != '/' && !relative.empty() && relative.front() != '/') {
        return folder + "/" + relative;
    }
    return folder + relative;
}

namespace {

// "folder/<name>", the name found in any mix of ASCII case; "" when the folder has no such entry.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
    std::optional<std::vector<std::string>> entries = platform::ListFolder(folder);
    if (!entries) return {};
    for (const std::string& entry : *entries) {
        if (platform::EqualIgnoringAsciiCase(entry, name)) return folder + "/" + entry;
    }
    return {};
}

}  // namespace

std::string FindArtFile(const std::string& name) {
    const std::string plain = InstallPath("GameArt/" + name);
    if (platform::FileExists(plain)) return plain;
    std::string installFolder = Settings().installFolder;
    while (installFolder.size() > 1 && installFolder.back() == '/') installFolder.pop_back();
    const std::string artFolder = FindIgnoringCase(installFolder, "gameart");
    return artFolder.empty() ? std::string() : FindIgnoringCase(artFolder, name);
}

}  // namespace program
