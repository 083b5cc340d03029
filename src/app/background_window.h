// The background window (FRAME_BACK): the program's top-level window behind the screens.
// Closing it saves the current creation and ends the program; maximising it neither moves
// nor enlarges it. Photos handed over by a later start (OpenFiles) wait in the queue of
// opened_photos.h; drops on screens that take none end here, ignored.
#pragma once

#include "platform/window.h"

namespace app {

platform::Handling BackgroundProcedure(const platform::Message& message);

// The size a maximised background window takes: its own outer size (the 800 x 600 client
// plus borders and caption), so maximising neither moves nor enlarges the fixed screens.
constexpr platform::Size MaximizedBackgroundSize{802, 627};

}  // namespace app
