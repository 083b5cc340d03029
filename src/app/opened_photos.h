// Photos from outside the program's own screens: the one on the command line and those that
// later starts hand over. Each waits until the program is at rest (the splash over, the
// caption editor closed, and no dialog, message box or held button running below the
// message loop) and then begins a new creation as the main menu's frame photo does with that
// file chosen, from whichever screen shows (screens::FramePhotoFile). Waiting loses nothing
// of what the user is doing; a photo that cannot be used is explained and forgotten.
#pragma once

#include <string>

#include "platform/single_instance.h"

namespace app {

// A later start's request, as the instance service delivers it while the program waits for
// input: the window comes to the front at once (also over a dialog that is open), and its
// photo reaches the background window as an OpenFiles message.
void TakeHandedRequest(const platform::InstanceRequest& request);

void QueuePhotoToOpen(std::string path);
// The message loop's step after every message, when no handler runs below it.
void OpenQueuedPhotos();
// The splash is over and the caption editor is not showing.
bool AtRestForPhotos();
int QueuedPhotoCount();

}  // namespace app
