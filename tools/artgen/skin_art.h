// The skin as drawn images, before it is packed: every background, overlay and button
// image under its skin name, made once per run and shared by the pack writer and the
// contact sheet.
#pragma once

#include <string>
#include <vector>

#include "draw_kit.h"
#include "skin_layout.h"

namespace artgen::ui {

struct SkinImageArt {
    std::string name;
    Canvas canvas;
};

struct SkinArt {
    std::vector<SkinImageArt> images;  // in the order the pack holds them
    const Canvas* Find(const std::string& name) const;
};

// Draws the whole skin the first time it is asked for; later calls return the same art.
const SkinArt& BuildSkinArt();

// Checks the drawn skin against the layout table: every name present once, every button
// image covering its hit rectangle from its draw point, visibly a button there, pressed
// images clearly different, no two images of a screen overlapping, the clear areas free
// of labels, shared images sitting on identical backgrounds. Prints each fault to standard
// error and returns false when there is any.
bool VerifySkinArt(const SkinArt& art);

// A screen composed as the program paints it: the background and every button, all in
// their normal or all in their pressed look.
Canvas ComposeScreen(const SkinArt& art, Screen screen, Look look);

}  // namespace artgen::ui
