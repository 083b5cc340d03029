/*
 * Keeps a first-in, first-out queue of photo paths between their arrival and their opening. A
 * handed-over path is posted to the background window, whose procedure queues it, and the message
 * loop then drains the queue whenever the program is at rest.
 */
#include "app/opened_photos.h"

#include <deque>
#include <utility>

#include "platform/window.h"
#include "program/windows.h"
#include "screens/main_menu.h"
#include "screens/splash.h"

namespace app {

namespace {

std::deque<std::string>& Queue() {
    static std::deque<std::string> queue;
    return queue;
}

}  // namespace

void TakeHandedRequest(const platform::InstanceRequest& request) {
    const platform::WindowId background = program::Windows().background;
    platform::BringToFront(background);
    // A later start without a photo only brings the window forward.
    if (request.photoPath.empty()) return;
    platform::Message message;
    message.window = background;
    message.kind = platform::MessageKind::OpenFiles;
    message.files.push_back(request.photoPath);
    platform::PostMessage(message);
}

void QueuePhotoToOpen(std::string path) { Queue().push_back(std::move(path)); }

bool AtRestForPhotos() {
    const platform::WindowId editor = program::Windows().textPopup;
    return !screens::SplashPhase() && !(editor != platform::NoWindow && platform::IsWindowVisible(editor));
}

void OpenQueuedPhotos() {
    // One at a time, looked at again after each: a photo's message box does not end the rest.
    while (!Queue().empty() && AtRestForPhotos()) {
        // The path leaves the queue before it is opened, so a photo that fails is not tried again.
        std::string path = std::move(Queue().front());
        Queue().pop_front();
        screens::FramePhotoFile(path);
    }
}

int QueuedPhotoCount() { return static_cast<int>(Queue().size()); }

}  // namespace app
