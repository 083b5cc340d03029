// Batch framing: many photos framed at once with one frame, no project needed, as an event
// photographer frames hundreds of pictures:
//   quillory-render --frame GROUP/FRAME --format 6x4 [--fit] [--profile NAME] [--quality N]
//                   [--install-folder DIR] PHOTO... --output-folder DIR
// Each photo is placed as a new creation from a photo places it (the photo's top-left corner
// at the canvas's, its long side filling the canvas), or fitted to the frame's opening with
// --fit, and rendered as quillory-render renders a project: DIR/NAME.jpg (NAME.bmp for the
// wallpaper profile) after the photo's file name, "NAME-2" and on when two photos share a name
// or a name would overwrite one of the photos. The frame is decoded once and shared; the
// photos are framed on all cores. A photo that fails is reported on standard error with its
// reason and the others are still framed. Exit status: 0 all framed, 1 some photo or the frame
// failed, 2 the command line was wrong (an unknown frame, format or option, no photos, no
// output folder).
#pragma once

namespace batch {

// Whether the command line asks for batch framing (it names --frame or --output-folder).
bool IsBatchCommandLine(int argc, char** argv);

// Runs the batch the command line asks for; returns the exit status. Reads the program's
// settings as quillory-render does and writes no setting.
int RunBatch(int argc, char** argv);

}  // namespace batch
