#include "ui/click_sound.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/services.h"
#include "program/install_folder.h"
#include "program/settings.h"

namespace ui {

namespace {

std::optional<platform::Bytes>& KeptWave() {
    static std::optional<platform::Bytes> wave;
    return wave;
}

std::optional<platform::Bytes> ReadClickFile() {
    const std::string& installFolder = program::Settings().installFolder;
    // The path with the folder in lower case first (what installs that keep it so have), then
    // the file found in any mix of case.
    platform::Result<platform::Bytes> wave = platform::ReadWholeFile(installFolder + "//gameart//click.wav");
    if (wave) return wave.TakeValue();
    const std::string clickFile = program::FindArtFile("click.wav");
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

}  // namespace ui
