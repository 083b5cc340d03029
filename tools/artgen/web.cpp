// GenerateWebPages: the maker's pages shipped in "Web/" (the program opens them when no web
// site address is set): the home page, installing frame packs, updates and help, sharing one
// style sheet in the colours of the program.
#include <string>
#include <vector>

#include "art_files.h"
#include "artgen.h"

namespace artgen::ui {
namespace {

// Writes a small static web site from text held in string literals: one style sheet and four HTML
// pages. GenerateWebPages goes through a table of Page records; for each one Render wraps the
// ready-made body in a shared header, navigation and footer, and Bytes converts the text for
// WriteLooseFile. Pages and style sheet refer to one another by relative name, so they must stay
// together in one folder. The palette is the set of variables in :root, but some rules repeat a
// colour as plain numbers: the button shadow's 22, 84, 91 is --accent-deep, #16545b, in decimal.
const char* const kStyleSheet = R"css(/* Quillory pages: a light gallery wall, charcoal text, one teal accent. */
:root {
  --wall: #f3efe7;
  --band: #fbf9f4;
  --paper: #fdfcf9;
  --line: #d8cfbf;
  --ink: #2d2d2d;
  --ink-soft: #6a645a;
  --accent: #1f6f78;
  --accent-deep: #16545b;
  --accent-pale: #d6e9ea;
}
* { box-sizing: border-box; }
html { background: var(--wall); }
body {
  margin: 0;
  color: var(--ink);
  font: 16px/1.55 "Liberation Sans", "DejaVu Sans", Arial, sans-serif;
}
a { color: var(--accent); }
a:hover { color: var(--accent-deep); }
header.site {
  background: var(--band);
  border-bottom: 1px solid var(--line);
  box-shadow: 0 2px 8px rgba(61, 48, 32, 0.08);
}
header.site .inner, main, footer .inner { max-width: 900px; margin: 0 auto; padding: 0 24px; }
header.site .inner { display: flex; align-items: center; gap: 18px; height: 72px; }
.brand { display: flex; align-items: center; gap: 12px; text-decoration: none; }
.brand svg { width: 34px; height: 34px; }
.brand span {
  font: italic bold 30px "Liberation Serif", "DejaVu Serif", Georgia, serif;
  color: var(--accent);
}
nav { margin-left: auto; display: flex; gap: 6px; flex-wrap: wrap; }
nav a {
  text-decoration: none;
  color: var(--ink);
  padding: 7px 14px;
  border-radius: 8px;
  border: 1px solid transparent;
  font-weight: bold;
  font-size: 14px;
}
nav a:hover { border-color: var(--line); background: var(--paper); }
nav a.here { background: var(--accent); color: #fff; }
main { padding-top: 28px; padding-bottom: 40px; }
h1 { font: italic bold 40px/1.15 "Liberation Serif", "DejaVu Serif", Georgia, serif; color: var(--accent); margin: 8px 0 6px; }
h1 + .lead { margin-top: 0; }
h2 { font-size: 22px; margin: 34px 0 10px; }
h3 { font-size: 17px; margin: 22px 0 6px; }
.lead { font-size: 19px; color: var(--ink-soft); }
.card {
  background: var(--paper);
  border: 1px solid var(--line);
  border-radius: 10px;
  padding: 18px 22px;
  margin: 16px 0;
  box-shadow: 0 2px 6px rgba(61, 48, 32, 0.08);
}
.cards { display: grid; grid-template-columns: repeat(auto-fit, minmax(250px, 1fr)); gap: 16px; }
.cards .card { margin: 0; }
.cards h3 { margin-top: 0; }
code, pre { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 14px; }
code { background: #ebe5da; padding: 1px 5px; border-radius: 4px; }
pre {
  background: #2d2d2d;
  color: #f3efe7;
  padding: 14px 18px;
  border-radius: 8px;
  overflow-x: auto;
  line-height: 1.5;
}
pre code { background: none; padding: 0; }
pre .note { color: #9fc9cd; }
table { border-collapse: collapse; width: 100%; margin: 10px 0; background: var(--paper); }
th, td { text-align: left; padding: 8px 12px; border-bottom: 1px solid var(--line); vertical-align: top; }
th { background: #ece6db; font-size: 14px; }
.button {
  display: inline-block;
  background: var(--accent);
  color: #fff;
  text-decoration: none;
  font-weight: bold;
  padding: 10px 18px;
  border-radius: 9px;
  box-shadow: 0 2px 5px rgba(22, 84, 91, 0.35);
}
.button:hover { background: var(--accent-deep); color: #fff; }
.version {
  display: inline-block;
  background: var(--accent-pale);
  color: var(--accent-deep);
  font-weight: bold;
  padding: 2px 10px;
  border-radius: 999px;
  font-size: 14px;
}
ol.steps { padding-left: 22px; }
ol.steps li { margin: 6px 0; }
.key { display: inline-block; border: 1px solid var(--line); border-bottom-width: 2px; border-radius: 5px;
       padding: 0 6px; background: var(--paper); font-size: 14px; }
footer { border-top: 1px solid var(--line); background: var(--band); color: var(--ink-soft); font-size: 14px; }
footer .inner { padding-top: 16px; padding-bottom: 22px; display: flex; justify-content: space-between; flex-wrap: wrap; gap: 8px; }
)css";

// Inline SVG, so the header needs no extra picture file. The drawing is 24 units wide and the
// .brand svg rule shows it at 34 pixels; it carries no width or height of its own, so that rule
// has to stay. The fill #1f6f78 repeats the value of --accent and must be changed along with it.
// aria-hidden keeps screen readers to the word beside it. The literals join into one string
// without line breaks.
const char* const kMark =
    R"(<svg viewBox="0 0 24 24" aria-hidden="true"><rect x="1" y="1" width="22" height="22" rx="4" fill="#1f6f78"/>)"
    R"(<rect x="5" y="5" width="14" height="14" rx="1" fill="#fff"/>)"
    R"(<path d="M6.2 17.8L10.2 11.6L12.8 14.6L14.8 12.6L17.8 17.8Z" fill="#1f6f78"/>)"
    R"(<circle cx="14.6" cy="8.8" r="1.6" fill="#1f6f78"/></svg>)";

// One row of the site. The file member has three uses: the name written to disk, the target of the
// navigation link, and the key by which Render recognises the current page, so it must be unique.
// The rows are filled by position and all four members have the same type, so two swapped values
// would still compile. The pointers own nothing; they refer to string literals, which live as long
// as the program.
struct Page {
    const char* file;
    const char* navTitle;
    const char* title;
    const char* body;
};

// Bodies like this one are pasted into main unchanged, so they must be valid HTML with special
// characters written as entities. The raw literal ends only at its html delimiter, so quotes and
// brackets need no escaping. At full width main has 900 - 2 x 24 = 852 pixels for the cards: three
// columns need 3 x 250 + 2 x 16 = 782 and fit, four would need 1048, so the fourth card starts a
// second row. The links at the end name other pages' files by hand and must follow a rename in
// GenerateWebPages.
const char* const kHome = R"html(
<h1>Your photos, beautifully framed</h1>
<p class="lead">Quillory puts a photo of yours into a decorative picture frame, ready to print at its real size,
save as a picture or set as your desktop wallpaper. <span class="version">Version 6.24</span></p>

<div class="cards">
  <div class="card"><h3>Eight print sizes</h3><p>8&times;10, 10&times;8, 8.5&times;11, 11&times;8.5, 5&times;7,
    7&times;5, 4&times;6 and 6&times;4 inches, each printed on one page at its real size.</p></div>
  <div class="card"><h3>Frames in groups</h3><p>Natural wood, gilded, gallery mats, playful frames for children and
    more. Add new groups at any time with <a href="qlp_frame_packs.html">frame packs</a>.</p></div>
  <div class="card"><h3>Make it yours</h3><p>Move, grow, shrink, rotate and mirror the photo behind the frame's
    opening, pick a matte colour and add up to 25 captions.</p></div>
  <div class="card"><h3>Keep it</h3><p>Save a JPEG at 100 pixels per inch or three times that, set a wallpaper,
    print it, or come back later: every creation is kept as a project.</p></div>
</div>

<h2>Frame your first photo</h2>
<ol class="steps">
  <li>Start Quillory. After the welcome picture the main menu opens.</li>
  <li>Click <b>Frame a photo</b> and choose a picture, or click <b>Choose a frame</b> to pick the frame first.</li>
  <li>In the workspace, pick the print size along the top, drag the photo into place and use <b>Larger</b>,
    <b>Smaller</b> and <b>Rotate</b> until it sits well in the opening.</li>
  <li>Click <b>Save JPEG</b>, <b>Print</b> or <b>Wallpaper</b>. <b>Back</b> keeps your creation as a project.</li>
</ol>
<p><a class="button" href="qlp_support.html">How to use every screen</a>
&nbsp; <a class="button" href="qlp_frame_packs.html">Get more frames</a></p>
)html";

// The smallest picture sizes in the table follow from 150 pixels per inch and the first print size
// of each row: for 4X6 that is 4 x 150 = 600 by 6 x 150 = 900. Change the rate in the text below
// and the table together. Inside the pre blocks line breaks and spaces show up as typed, which is
// why their lines start at the left edge and the notes are aligned with spaces; indenting them
// like the other markup would shift them on the page.
const char* const kFramePacks = R"html(
<h1>Frame packs</h1>
<p class="lead">A frame pack adds groups of frames to Quillory. Install it with one command,
<code>quillory-pack install</code>; the next start shows the new groups in the frame browser.</p>

<h2>What is in a pack</h2>
<p>Every frame comes in four shapes of art, one for each art folder, so that it fits every print size.
Each art folder holds one folder per group with the group's <code>frame.pak</code>: an archive of the frames'
PNG pictures, the same file names in all four. The 6X4 folder also holds the group's picture,
<code>tag.bmp</code>, shown in the frame browser.</p>
<table>
  <tr><th>art folder</th><th>used for the print sizes</th><th>smallest frame picture</th></tr>
  <tr><td><code>8X10</code></td><td>8&times;10 and 8.5&times;11 (portrait)</td><td>1200 &times; 1500 pixels</td></tr>
  <tr><td><code>10X8</code></td><td>10&times;8 and 11&times;8.5 (landscape)</td><td>1500 &times; 1200 pixels</td></tr>
  <tr><td><code>4X6</code></td><td>4&times;6 and 5&times;7 (portrait)</td><td>600 &times; 900 pixels</td></tr>
  <tr><td><code>6X4</code></td><td>6&times;4 and 7&times;5 (landscape)</td><td>900 &times; 600 pixels</td></tr>
</table>

<h2>Installing a pack</h2>
<p>A pack comes as a ZIP file or as a folder holding the four art folders, with the pack's groups inside them.</p>
<ol class="steps">
  <li>Close Quillory.</li>
  <li>Open a terminal and install the pack:
    <pre><code>quillory-pack install ~/Downloads/seaside-frames.zip</code></pre>
    The pack is checked first; a damaged pack, or one whose files would land outside their group folders, is
    refused and nothing changes. If one of its groups is already installed, the command says so and changes
    nothing: install it with <code>quillory-pack install --replace ~/Downloads/seaside-frames.zip</code> to
    replace that group with the pack's.</li>
  <li>Start Quillory and click <b>Choose a frame</b>. The new group is listed with its picture.</li>
</ol>
<p>The pack goes into your own art folders: for Quillory installed on the system they are in
<code>~/.local/share/quillory</code>, beside your projects; for a Quillory that runs from its own folder, that
folder. For a pack whose group is called <code>Seaside</code> the folders end up like this:</p>
<pre><code>8X10/Seaside/frame.pak      <span class="note">portrait art for 8x10 and 8.5x11</span>
10X8/Seaside/frame.pak      <span class="note">landscape art for 10x8 and 11x8.5</span>
4X6/Seaside/frame.pak       <span class="note">portrait art for 4x6 and 5x7</span>
6X4/Seaside/frame.pak       <span class="note">landscape art for 6x4 and 7x5</span>
6X4/Seaside/tag.bmp         <span class="note">the group's picture in the frame browser</span>
6X4/Seaside/TAGS/           <span class="note">small previews of its frames, made as it installs</span></code></pre>
<p>To remove a group you added, close Quillory and delete its folder from all four art folders.</p>

<h2>Making your own pack</h2>
<p>Draw each frame as a PNG picture with a fully transparent opening where the photo shows through and a fully
opaque frame around it. Make one picture per art folder, at least 150 pixels per inch of the print size (the
table above), and give a frame the same file name in all four folders: the name without <code>.png</code> is the
frame's caption in the frame browser. Then pack each folder with the <code>quillory-pack</code> tool that comes
with Quillory:</p>
<pre><code>quillory-pack create 8X10/Seaside/frame.pak art-8x10/Driftwood.png art-8x10/Shells.png
quillory-pack create 10X8/Seaside/frame.pak art-10x8/Driftwood.png art-10x8/Shells.png
quillory-pack create 4X6/Seaside/frame.pak  art-4x6/Driftwood.png  art-4x6/Shells.png
quillory-pack create 6X4/Seaside/frame.pak  art-6x4/Driftwood.png  art-6x4/Shells.png
quillory-pack check .                       <span class="note">the folder holding the four art folders</span>
quillory-pack install .                     <span class="note">try it in your own Quillory</span></code></pre>
<p><code>quillory-pack create PACK FILE...</code> writes the pack <code>PACK</code> holding the files under their
own names. <code>quillory-pack check DIR</code> looks at the folder layout under <code>DIR</code>: the four art
folders, the same frame names in each, every frame a picture that opens and has a transparent area, and the
group picture. It prints what is wrong and ends with a failure status when anything is.
<code>quillory-pack list PACK</code> prints the names inside a pack.</p>
<p>Add a <code>tag.bmp</code> to <code>6X4/Seaside/</code>: a picture that shows what the group offers. It is shown
at 192 &times; 128 pixels, so a picture of that shape looks best.</p>
)html";

// The version number stands here twice, and again in kHome, kSupport and the footer in Render; no
// shared constant ties them together, so a new release means editing each of them. The feature
// list also repeats figures from kHome, such as the eight print sizes, the 25 captions and the 100
// pixels per inch, and the two should agree.
const char* const kUpdates = R"html(
<h1>Updates</h1>
<p class="lead">The current version of Quillory is <span class="version">6.24</span></p>

<h2>Which version do I have?</h2>
<p>The version is written in the lower right corner of the welcome picture that Quillory shows for a few
seconds when it starts.</p>

<h2>Installing a new version</h2>
<ol class="steps">
  <li>Close Quillory.</li>
  <li>Install the new version the way you installed this one: its package, or into the same folder.</li>
  <li>Your projects in <code>MyFrames</code>, the frame packs you added and your settings stay as they are.</li>
</ol>

<h2>In version 6.24</h2>
<ul>
  <li>Eight print sizes from 4&times;6 to 11&times;8.5 inches, printed at their real size.</li>
  <li>A sample library of frame groups: natural wood, gilded and ornate, gallery mats, playful and
    celebration frames.</li>
  <li>Photos can be moved, scaled, rotated and mirrored behind the frame; up to 25 captions in any installed
    font, size and colour.</li>
  <li>Saving as JPEG at 100 pixels per inch, or at three times that for large prints; desktop wallpaper;
    printing with calibration for printers that shift or scale.</li>
  <li>Every creation is kept as a project and can be reopened or deleted in <b>My projects</b>.</li>
  <li>New frame groups install as frame packs; see <a href="qlp_frame_packs.html">Frame packs</a>.</li>
</ul>
)html";

// The button names, option ranges and file locations here are plain text with no link to the code
// they describe, so a change to the program's screens or folders has to be carried over by hand.
// The folder ~/.local/share/quillory is named in kFramePacks too, and MyFrames in kUpdates. The
// links to the frame packs page depend on its file name in GenerateWebPages.
const char* const kSupport = R"html(
<h1>Help and support</h1>
<p class="lead">How each screen of Quillory works, and answers to common questions.
<span class="version">Version 6.24</span></p>

<h2>Main menu</h2>
<table>
  <tr><th>button</th><th>what it does</th></tr>
  <tr><td><b>Frame a photo</b></td><td>Starts a new creation: choose a photo, then pick a frame with the
    <b>Frame</b> button of the workspace.</td></tr>
  <tr><td><b>Choose a frame</b></td><td>Starts a new creation with the frame browser.</td></tr>
  <tr><td><b>Get more frames</b></td><td>Opens the <a href="qlp_frame_packs.html">frame packs</a> page.</td></tr>
  <tr><td><b>My projects</b></td><td>Shows your saved creations.</td></tr>
  <tr><td><b>Options</b></td><td>Quality, steps, display, photo folder and print calibration.</td></tr>
  <tr><td><b>Exit</b></td><td>Closes Quillory.</td></tr>
  <tr><td>the framed picture</td><td>Your last project. Click it to open that project again.</td></tr>
</table>

<h2>Choosing a frame</h2>
<p>The frame browser first shows the frame groups. Click a group to see its frames, six to a page; the arrows
turn the pages. Click a frame to put it around your photo. <b>Back</b> returns from the frames to the groups,
and from the groups to where you came from.</p>

<h2>The workspace</h2>
<table>
  <tr><th>control</th><th>what it does</th></tr>
  <tr><td>print sizes along the top</td><td>Choose the size and orientation of the print. The chosen size is
    shown in teal.</td></tr>
  <tr><td><b>Matte</b></td><td>The colour around your photo, seen where the photo does not cover the opening.</td></tr>
  <tr><td><b>Text</b></td><td>Opens the caption window (below).</td></tr>
  <tr><td><b>Mirror</b> / <b>Flip</b></td><td>Mirror the photo left to right / turn it upside down.</td></tr>
  <tr><td><b>Rotate</b></td><td>Hold the left mouse button to turn the photo anticlockwise, the right button to
    turn it clockwise.</td></tr>
  <tr><td><b>Larger</b> / <b>Smaller</b></td><td>Grow or shrink the photo, or the selected caption. A right click
    makes a finer step.</td></tr>
  <tr><td><b>Photo</b> / <b>Frame</b></td><td>Load another photo / choose another frame.</td></tr>
  <tr><td>the two arrows</td><td>The previous or next frame of the same group.</td></tr>
  <tr><td><b>Save JPEG</b> / <b>Hi-res JPEG</b></td><td>Save the creation at 100 pixels per inch, or at three
    times that for large, sharp prints.</td></tr>
  <tr><td><b>Wallpaper</b></td><td>Sets the creation as your desktop wallpaper.</td></tr>
  <tr><td><b>E-mail</b></td><td>Explains how to send a saved JPEG with your e-mail program.</td></tr>
  <tr><td><b>Print</b></td><td>Prints the creation on one page at its real size.</td></tr>
  <tr><td><b>Back</b></td><td>Keeps the creation as a project and returns to the main menu.</td></tr>
</table>
<p>On the picture itself: drag the photo to move it; turn the mouse wheel to zoom; hold <span class="key">Space</span>
to see the whole photo through the frame; click a caption to select it, drag it to move it, and press
<span class="key">Delete</span> to remove it.</p>

<h2>Captions</h2>
<p>Type the text, choose a font from the list, and switch <b>Bold</b>, <b>Italic</b> and <b>Colour</b> as you
like. <b>OK</b> places a new caption in the middle of the picture. To change a caption, select it on the picture
first, then click <b>Text</b>. Resize a selected caption with <b>Larger</b> and <b>Smaller</b>.</p>

<h2>My projects</h2>
<p>Each creation is kept when you leave the workspace. Click a picture to open it again; right-click a picture
to delete it (Quillory asks first).</p>

<h2>Options</h2>
<table>
  <tr><th>row</th><th>meaning</th></tr>
  <tr><td>Picture quality</td><td>JPEG quality of saved pictures: 30 gives small files, 100 the best pictures.</td></tr>
  <tr><td>Grow and shrink step</td><td>How much one click on <b>Larger</b> or <b>Smaller</b> changes the photo,
    1 to 5 percent.</td></tr>
  <tr><td>Rotation step</td><td>Degrees per step while <b>Rotate</b> is held, 1 to 5.</td></tr>
  <tr><td>Display</td><td>Full screen or a window; used from the next start.</td></tr>
  <tr><td>Photo folder</td><td>The folder where choosing a photo starts.</td></tr>
  <tr><td>Print calibration</td><td>If prints come out shifted, enter how far to move them to the right and down,
    in screen pixels. If they come out too large or too small, enter the printed width and height in percent.
    The usual values are 0, 0, 100 and 100. They are stored when you leave with <b>Back</b>.</td></tr>
</table>

<h2>Questions</h2>
<h3>Where are my files?</h3>
<p>Projects are in the <code>MyFrames</code> folder of the install folder, as <code>frame_00001.qlp</code> with
its picture <code>frame_00001.jpg</code>. For Quillory installed on the system the install folder is your own
<code>~/.local/share/quillory</code>; for a Quillory that runs from its own folder, that folder. Settings are in <code>~/.config/quillory/settings.ini</code>; the
wallpaper picture is <code>~/.local/share/quillory/FrameWallpaper.bmp</code>.</p>
<h3>A new frame group does not appear</h3>
<p>Install packs with <code>quillory-pack install</code>, which checks them first. For a group copied in by
hand, check that its folder is in all four art folders, with <code>tag.bmp</code> under <code>6X4</code>, and run
<code>quillory-pack check</code> on the install folder; see <a href="qlp_frame_packs.html">Frame packs</a>.</p>
<h3>I hear no click</h3>
<p>Quillory plays its click through the desktop's sound server; without one it stays silent and works as usual.</p>
)html";

// Builds the whole document in memory by appending its parts in page order and touches no file.
// Nothing is escaped: titles, file names and bodies go in as they are, so an ampersand or angle
// bracket in them must already be an entity. The page should be one of the entries in pages;
// otherwise the result is complete but no navigation link is highlighted.
std::string Render(const Page& page, const std::vector<Page>& pages) {
    // The charset comes before the title because the title holds the first character outside
    // ASCII, and a browser has to know the encoding to read it.
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Without this line phones lay the page out at desktop width and shrink it, and the wrapping
    // navigation and card grid would not adapt to the narrow screen.
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The explicit std::string is needed because two character pointers cannot be added. The dash
    // is stored in the compiler's encoding for ordinary literals, which has to be UTF-8 to match
    // the charset above: the three bytes E2 80 94.
    html += std::string("<title>") + page.title + " \u2014 Quillory</title>\n";
    // The name must match the one GenerateWebPages writes. Being relative, it works when the page
    // is opened straight from disk as well as from a server.
    html += "<link rel=\"stylesheet\" href=\"quillory.css\">\n</head>\n<body>\n";
    // The header, its inner div and the nav opened in the next lines stay open across the loop and
    // are closed together after it.
    html += "<header class=\"site\"><div class=\"inner\">\n";
    // The brand link relies on the home page being called index.html, whatever the page table
    // says.
    html += std::string("<a class=\"brand\" href=\"index.html\">") + kMark + "<span>Quillory</span></a>\n<nav>";
    // Goes over the full table on every page, the current one included, so the menu has the same
    // entries in the same order throughout and a new row in the table shows up everywhere.
    for (const Page& p : pages) {
        // Wrapping p.file in std::string makes this compare the text; two bare pointers would
        // compare addresses. On qlp_updates.html only the Updates link gets the class here. In the
        // style sheet nav a.here has to stay below nav a:hover: both selectors weigh the same, so
        // the later one wins and the current page keeps its teal background under the mouse.
        html += std::string("<a href=\"") + p.file + "\"" +
                (std::string(p.file) == page.file ? " class=\"here\"" : "") + ">" + p.navTitle + "</a>";
    }
    // Closes the elements in the reverse of the order they were opened; the main opened here is
    // closed with the footer text.
    html += "</nav>\n</div></header>\n<main>\n";
    // The raw literals begin with a line break right after their opening bracket, which leaves an
    // empty line here that browsers ignore.
    html += page.body;
    // The two spans are pushed to opposite ends by the footer's flex rule and wrap on narrow
    // windows. The version is typed out here as well.
    html +=
        "</main>\n<footer><div class=\"inner\"><span>Quillory 6.24</span>"
        "<span>&copy; Morvanta. Frames for your favourite photos.</span></div></footer>\n</body>\n</html>\n";
    return html;
}

// Copies the characters one for one, without a terminating zero or a byte order mark. Where char
// is signed, a UTF-8 byte such as E2 is held as -30 and becomes 226 again in the unsigned result,
// so the encoding survives. The braces pick the constructor from two iterators, since iterators
// cannot be taken as byte values.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace
}  // namespace artgen::ui

namespace artgen {

// Returns true only when every file was written. It stops at the first failure and does not remove
// what it has written by then, so after false the folder may hold part of the site.
bool GenerateWebPages(const std::string& outputFolder) {
    using namespace ui;
    // The full table has to exist before the first page is rendered, because each page's menu
    // lists all of them. Row order is menu order. To add a page, add its body and a row here;
    // links inside the bodies are not derived from this table.
    const std::vector<Page> pages = {
        {"index.html", "Home", "Your photos, beautifully framed", kHome},
        {"qlp_frame_packs.html", "Frame packs", "Frame packs", kFramePacks},
        {"qlp_updates.html", "Updates", "Updates", kUpdates},
        {"qlp_support.html", "Help and support", "Help and support", kSupport},
    };
    // The separator is added here, so outputFolder needs none at its end. For the current folder
    // pass a dot: an empty string would give /Web/, at the root of the file system.
    const std::string folder = outputFolder + "/Web/";
    // The style sheet goes out once for all pages, and if it fails no page is attempted. The
    // literal becomes a temporary string that lives until the call has finished.
    if (!WriteLooseFile(folder + "quillory.css", Bytes(kStyleSheet))) return false;
    // Each page is rendered just before it is written, so only one finished document is held at a
    // time.
    for (const Page& page : pages)
        if (!WriteLooseFile(folder + page.file, Bytes(Render(page, pages)))) return false;
    // Reached after five successful writes: the style sheet and the four pages.
    return true;
}

}  // namespace artgen
