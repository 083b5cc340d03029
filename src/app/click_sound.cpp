#include "app/click_sound.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "archive/program_settings.h"
#include "platform/files.h"
#include "platform/services.h"

namespace app {

namespace {

std::optional<platform::Bytes>& KeptWave() {
    static std::optional<platform::Bytes> wave;
    return wave;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The entry of `folder` called `name` in any mix of case; empty when there is none.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
    std::optional<std::vector<std::string>> entries = platform::ListFolder(folder);
    if (!entries) return {};
    for (const std::string& entry : *entries) {
        if (SameNameIgnoringCase(entry, name)) return folder + "/" + entry;
    }
    return {};
}

std::optional<platform::Bytes> ReadClickFile() {
    const std::string& installFolder = archive::Settings().installFolder;
    // The path as the program has always formed it; the art folder is written "GameArt" on
    // disk, and names are case-sensitive here, so look the two parts up without case next.
    platform::Result<platform::Bytes> wave = platform::ReadWholeFile(installFolder + "//gameart//click.wav");
    if (wave) return wave.TakeValue();
    const std::string artFolder = FindIgnoringCase(installFolder, "gameart");
    if (artFolder.empty()) return std::nullopt;
    const std::string clickFile = FindIgnoringCase(artFolder, "click.wav");
    if (clickFile.empty()) return std::nullopt;
    wave = platform::ReadWholeFile(clickFile);
    if (!wave) return std::nullopt;
    return wave.TakeValue();
}

}  // namespace

void PlayClickSound() {
    std::optional<platform::Bytes>& wave = KeptWave();
    if (!wave) wave = ReadClickFile();
    if (wave) platform::PlayWave(*wave);
}

void ForgetClickSound() { KeptWave().reset(); }

}  // namespace app
