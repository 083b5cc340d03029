// The maker's web pages: the home page, "qlp_frame_packs.html", "qlp_updates.html" and
// "qlp_support.html". The site's address is the text setting "WebSite"; without it the
// pages shipped in the install folder's "Web/" folder stand in, with "index.html" as the
// home page. Pages open in the desktop's default handler; a page that cannot be opened is
// explained to the user, since opening it was the user's own request.
#pragma once

#include <string>
#include <string_view>

namespace ui {

constexpr std::string_view HomePage = "";
constexpr std::string_view FramePacksPage = "qlp_frame_packs.html";
constexpr std::string_view UpdatesPage = "qlp_updates.html";
constexpr std::string_view SupportPage = "qlp_support.html";

// The address of the page (HomePage for the site itself).
std::string MakerPageAddress(std::string_view page);

// Opens the page; on failure a message box names the page and the reason.
void OpenMakerPage(std::string_view page);

}  // namespace ui
