#include "app/background_window.h"

#include "app/opened_photos.h"
#include "projects/projects.h"

namespace app {

using platform::Handling;
using platform::MessageKind;

Handling BackgroundProcedure(const platform::Message& message) {
    switch (message.kind) {
    case MessageKind::Create: return Handling::Handled;
    case MessageKind::Paint: {
        // Nothing to draw: the black class background shows only where no screen covers it.
        platform::DeviceContext context = platform::BeginPaint(message.window);
        return Handling::Handled;
    }
    case MessageKind::Close:
        projects::SaveProject();
        platform::PostQuitMessage(0);
        return Handling::Handled;
    case MessageKind::Destroy: platform::PostQuitMessage(0); return Handling::Handled;
    case MessageKind::OpenFiles:
        // From another start: each photo waits until the program is at rest.
        for (const std::string& path : message.files) QueuePhotoToOpen(path);
        return Handling::Handled;
    case MessageKind::DropFiles: return Handling::Handled;  // on a screen that takes no drops
    case MessageKind::GetMinMaxInfo:
        if (message.minMax != nullptr) {
            message.minMax->maximizedSize = MaximizedBackgroundSize;
            platform::Rect rect = platform::WindowRect(message.window);
            message.minMax->maximizedPosition = {rect.x, rect.y};
        }
        return Handling::Handled;
    default: return Handling::Default;
    }
}

}  // namespace app
