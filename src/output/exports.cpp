/*
 * Carries out the save, wallpaper and e-mail commands. Both JPEG saves go through SaveCreation,
 * which settles path and profile before a single RenderToFile call; the wallpaper is rendered to a
 * fixed path and then handed to the desktop. No command returns a result: a failed write or
 * desktop change ends in ReportFailure here, with the reason from its Result appended. Nothing is
 * remembered between calls, so paths and the owner window are looked up afresh each time.
 */
#include "output/exports.h"

#include <optional>

#include "output/renderer.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/services.h"
#include "program/install_folder.h"
#include "program/settings.h"
#include "program/windows.h"

namespace output {

namespace {

constexpr const char* FailureCaption = "Quillory";

// Typographic apostrophe and quotation marks, two spaces after each full stop inside.
constexpr const char* EmailHintText =
    "To email a copy of your Quillory Photo Creation, use the Save as JPG button to save a copy of your "
    "Quillory Photo Creation to your computer\u2019s hard disk drive.  Once stored as a file on your computer, "
    "you can then \u201cattach\u201d or \u201cinsert\u201d the files into your email message for sending.  "
    "Saving your Quillory Photo Creation as a JPG file also has the benefit of you being able to attach several "
    "creations to a single email message.  And lastly, you can adjust the size of your saved creations by "
    "changing the JPG compression ratio on the Options page.";
constexpr const char* EmailHintCaption = "Morvanta Copy to Clipboard";

std::optional<std::string> AskWhereToSave() {
    platform::SaveFileRequest request;
    request.owner = program::Windows().mainMenu;
    request.title = "Save your photo creation";
    request.filters = {{"JPG files", "*.jpg"}};
    request.defaultExtension = "jpg";
    return platform::ShowSaveFileDialog(request);
}

// A chosen file gets `profile`; a dismissed (or failed) dialog the quick fallback file.
void SaveCreation(OutputProfile profile) {
    std::optional<std::string> chosen = AskWhereToSave();
    // Path and profile must hang on the same test: the caller's profile paired with a fallback
    // path would put a full-size file under a FRAME name.
    const std::string path = chosen ? *chosen : FirstFreeFallbackPath();
    platform::Result<void> written = RenderToFile(chosen ? profile : OutputProfile::QuickJpeg, path);
    if (!written)
        platform::ReportFailure(FailureCaption, "Your photo creation was not saved. " + written.ErrorMessage());
}

}  // namespace

std::string FirstFreeFallbackPath() {
    // A name that anything has, readable or not, is passed over, so nothing is replaced.
    for (int number = 0;; ++number) {
        // With FRAME_0.jpg and FRAME_2.jpg present the result is FRAME_1.jpg, so gaps are filled
        // first. The name is not reserved: a second call before anything is written gives the same
        // path.
        std::string path = program::InstallPath("FRAME_" + std::to_string(number) + ".jpg");
        if (!platform::FileExists(path)) return path;
    }
}

std::string WallpaperPath() { return platform::UserDataFolder() + "/FrameWallpaper.bmp"; }

void SaveAsJpg() { SaveCreation(OutputProfile::SavedJpeg); }

void SaveHighResJpg() { SaveCreation(OutputProfile::HighResJpeg); }

void SetWallpaper() {
    const std::string path = WallpaperPath();
    platform::Result<void> written = RenderToFile(OutputProfile::WallpaperBmp, path);
    if (!written) {
        // Asking the desktop anyway would show an older picture under the same name.
        platform::ReportFailure(FailureCaption, "The wallpaper was not changed. " + written.ErrorMessage());
        return;
    }
    // The file has to be written before this call, which passes only its path. If the desktop
    // refuses, the file stays, so the message names it.
    platform::Result<void> taken = platform::SetDesktopWallpaper(path);
    if (!taken) {
        platform::ReportFailure(FailureCaption, "The wallpaper picture was saved as \"" + path +
                                                    "\", but the desktop did not take it: " + taken.ErrorMessage());
    }
}

void EmailHint() {
    platform::ShowMessageBox(platform::NoWindow, EmailHintText, EmailHintCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::None);
}

}  // namespace output
