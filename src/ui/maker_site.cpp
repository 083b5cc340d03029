/*
 * Builds the address of a maker page, on the configured site or in the install folder, and opens
 * it on request. The setting is read on each call.
 */
#include "ui/maker_site.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "program/install_folder.h"
#include "program/settings.h"

namespace ui {

std::string MakerPageAddress(std::string_view page) {
    std::string site;
    if (platform::ReadSettingText("WebSite", site) && !site.empty()) {
        if (page.empty()) return site;
        // A site kept as "site" or "site/" gives "site/qlp_updates.html" either way.
        if (site.back() != '/') site += '/';
        return site + std::string(page);
    }
    return program::InstallPath("Web/") + std::string(page.empty() ? std::string_view("index.html") : page);
}

void OpenMakerPage(std::string_view page) {
    const std::string address = MakerPageAddress(page);
    platform::Result<void> opened = platform::OpenWebPage(address);
    if (!opened) {
        platform::ReportFailure("Quillory", "The page " + address + " could not be opened: " + opened.ErrorMessage());
    }
}

}  // namespace ui
