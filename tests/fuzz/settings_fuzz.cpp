// Any bytes as the settings file: every setting the program reads, then one value written as
// the program writes them. Whatever the file holds, the write succeeds, the written value
// reads back, and every other value that could be read before reads the same afterwards.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/services.h"

namespace {

std::string settingsPath;

const std::vector<std::string> ProgramNames = {"CompValue",        "CurrentFrame",  "FrameCount",     "FullScreen",
                                               "GrowStep",         "HORZ_OFF",      "HORZ_PCT",       "InstallPath",
                                               "KVCurrentProject", "KVNextProject", "KVSplashScreen", "PhotoPath",
                                               "RotStep",          "VERT_OFF",      "VERT_PCT",       "WebSite"};

// The program's names and the names the bytes themselves give ("name=" at a line's start).
std::vector<std::string> NamesIn(std::string_view text) {
    std::vector<std::string> names = ProgramNames;
    std::size_t start = 0;
    while (start < text.size() && names.size() < 64) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && equals > 0) names.emplace_back(line.substr(0, equals));
        start = end + 1;
    }
    return names;
}

struct Values {
    std::map<std::string, std::int32_t> numbers;
    std::map<std::string, std::string> texts;
};

Values ReadAll(const std::vector<std::string>& names) {
    Values values;
    for (const std::string& name : names) {
        std::int32_t number = 0;
        if (platform::ReadSettingNumber(name, number)) values.numbers[name] = number;
        std::string text;
        if (platform::ReadSettingText(name, text)) values.texts[name] = text;
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory where the system has it: every write is flushed to disk, as the program flushes it.
    char inMemory[] = "/dev/shm/quillory-settings-fuzz-XXXXXX";
    char onDisk[] = "/tmp/quillory-settings-fuzz-XXXXXX";
    const char* folder = mkdtemp(inMemory);
    if (folder == nullptr) folder = mkdtemp(onDisk);
    if (folder == nullptr) std::abort();
    setenv("XDG_CONFIG_HOME", folder, 1);
    settingsPath = platform::SettingsFilePath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A write may have replaced the folder's content, never the folder: made once, kept.
    (void)mkdir(settingsPath.substr(0, settingsPath.rfind('/')).c_str(), 0700);
    std::FILE* file = std::fopen(settingsPath.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    const std::vector<std::string> names = NamesIn({reinterpret_cast<const char*>(data), size});
    const Values before = ReadAll(names);
    if (!platform::WriteSettingNumber("KVSplashScreen", 7)) std::abort();
    std::int32_t written = 0;
    if (!platform::ReadSettingNumber("KVSplashScreen", written) || written != 7) std::abort();

    const Values after = ReadAll(names);
    for (const auto& [name, number] : before.numbers) {
        if (name == "KVSplashScreen") continue;
        auto kept = after.numbers.find(name);
        if (kept == after.numbers.end() || kept->second != number) std::abort();
    }
    for (const auto& [name, text] : before.texts) {
        if (name == "KVSplashScreen") continue;
        auto kept = after.texts.find(name);
        if (kept == after.texts.end() || kept->second != text) std::abort();
    }
    unlink((settingsPath + ".damaged").c_str());
    return 0;
}
