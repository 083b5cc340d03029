/*
 * Turns the argument list into one CommandLine. A single pass sorts arguments into options and
 * photos, and help, version or an unknown option ends it at once. Only after a full pass are the
 * photos counted and the path made absolute, so a Run result carries at most one photo.
 */
#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "platform/single_instance.h"

namespace app {

const std::string_view Usage =
    "Usage: quillory [PHOTO]\n"
    "Put a photo into a decorative picture frame.\n"
    "\n"
    "With PHOTO, Quillory begins a new creation from that photo once its splash\n"
    "picture has shown. When Quillory is already running, that window comes to the\n"
    "front and is given the photo instead, and this command ends at once.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

const std::string_view Version = "quillory 6.24\n";

namespace {

CommandLine Refusal(std::string problem) {
    CommandLine refused;
    refused.action = CommandAction::Refuse;
    refused.problem = std::move(problem);
    return refused;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine command;
    std::vector<std::string> photos;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // Only the first "--" is swallowed: "-- -a.jpg" gives the photo -a.jpg, and a second "--"
        // would itself be a photo name.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            command.action = CommandAction::ShowHelp;
            return command;
        } else if (!optionsEnded && argument == "--version") {
            command.action = CommandAction::ShowVersion;
            return command;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            // A lone "-" fails the size test and counts as a photo name.
            return Refusal("unknown option '" + argument + "'");
        } else {
            photos.push_back(argument);
        }
    }
    if (photos.size() > 1) return Refusal("only one photo can be opened at a time");
    if (photos.size() == 1) {
        // An empty photo in the result means none was given, so an empty argument is refused here.
        if (photos.front().empty()) return Refusal("the photo's name is empty");
        // The running program may have another current folder: the path goes on absolute.
        std::error_code failed;
        std::filesystem::path absolute = std::filesystem::absolute(photos.front(), failed);
        // From /home/u/pics, "../a.jpg" becomes /home/u/a.jpg; when absolute() fails, the name
        // goes on as typed.
        command.photo = failed ? photos.front() : absolute.lexically_normal().string();
        if (command.photo.size() > platform::InstanceMaxPathBytes) return Refusal("the photo's path is too long");
    }
    return command;
}

}  // namespace app
