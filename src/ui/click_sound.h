// The click sound every screen but the workspace plays when a button is pressed. The wave is
// read from the install folder's "GameArt/click.wav" at the first click and kept for the run;
// playing blocks until the click has been heard, so what a press drew before it stays on
// screen while it plays. Without the file, or without a sound server, the press is silent.
#pragma once

namespace ui {

void PlayClickSound();

// Forgets the kept wave, so the next click reads the file again (for tests).
void ForgetClickSound();

}  // namespace ui
