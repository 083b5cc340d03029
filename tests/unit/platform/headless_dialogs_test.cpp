// Scripted dialogs: answers come in the order scripted, requests are recorded, and a
// dialog nobody scripted fails the test and is cancelled.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/headless/headless_gtest.h"
#include "platform/print.h"

namespace platform {
namespace {

using headless::HeadlessTest;

// Scripts answers with the Expect calls, then opens dialogs through the platform functions and
// checks both what the caller got back and what was recorded. An answer is used up by a dialog of
// its own kind, in script order; a dialog of another kind is reported to the failure handler, gets
// a cancelling answer and leaves the waiting one in place. ReportFailure also opens a message box,
// so it needs a scripted answer like a direct ShowMessageBox call.
TEST_F(HeadlessTest, DialogsTakeTheScriptedAnswersInOrder) {
    headless::ExpectOpenFile("/photos/beach.jpg");
    headless::ExpectColour(MakeColour(1, 2, 3), std::array<Colour, 16>{MakeColour(9, 9, 9)});
    // Probed while the box is up: it is recorded already, the dialogs after it are not.
    std::size_t dialogsWhileShown = 0;
    // The callback runs during ShowMessageBox, when the open-file, colour and message boxes have
    // been recorded, so it counts 3 of the final 5. It captures a local by reference, so that
    // local must outlive the dialog.
    headless::ExpectMessageBox(MessageAnswer::Yes, [&] { dialogsWhileShown = headless::Dialogs().size(); });
    headless::ExpectPrintDialog(true, "printer A");
    headless::ExpectSaveFile(headless::Cancel);

    EXPECT_EQ(ShowOpenFileDialog(
                  OpenFileRequest{NoWindow, "Select a photo to frame", {{"JPEG", "*jpg"}}, "/photos", {"/samples"}}),
              "/photos/beach.jpg");
    std::array<Colour, 16> custom{};
    EXPECT_EQ(ShowColourDialog(NoWindow, MakeColour(5, 5, 5), custom), MakeColour(1, 2, 3));
    EXPECT_EQ(custom[0], MakeColour(9, 9, 9));  // the user's edits reach the caller's copy
    EXPECT_EQ(
        ShowMessageBox(NoWindow, "Delete this project?", "Quillory", MessageButtons::YesNo, MessageIcon::Question),
        MessageAnswer::Yes);
    PrintSettings kept;
    kept.orientation = PageOrientation::Landscape;  // as the last print forced it
    EXPECT_TRUE(ShowPrintDialog(NoWindow, kept));
    EXPECT_EQ(kept.serialized, "printer A");
    EXPECT_FALSE(kept.orientation.has_value());  // the new choice holds its own
    EXPECT_FALSE(ShowSaveFileDialog(SaveFileRequest{NoWindow, "Save", {}, "jpg"}));
    // Zero here means the script was used up: five answers for five dialogs.
    EXPECT_EQ(headless::UnansweredDialogs(), 0);
    EXPECT_EQ(dialogsWhileShown, 3u);

    const std::vector<headless::DialogRecord>& shown = headless::Dialogs();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].title, "Select a photo to frame");
    EXPECT_EQ(shown[0].initialFolder, "/photos");
    EXPECT_EQ(shown[0].shortcutFolders, std::vector<std::string>{"/samples"});
    EXPECT_EQ(shown[1].initialColour, MakeColour(5, 5, 5));
    // The record holds the settings as they were handed in; the caller's own copy has lost its
    // orientation by now.
    EXPECT_EQ(shown[3].keptSettings.orientation, PageOrientation::Landscape);
    // MessageBoxes picks out the message boxes alone, so its index 0 is the dialog at index 2 of
    // the full list.
    EXPECT_EQ(headless::MessageBoxes().at(0).text, "Delete this project?");
    EXPECT_EQ(shown[4].defaultExtension, "jpg");
}

TEST_F(HeadlessTest, AnUnexpectedDialogFailsTheTestAndIsCancelled) {
    std::vector<std::string> failures;
    // Collecting the failures here lets the test provoke them on purpose and still pass.
    headless::SetFailureHandler([&](const std::string& failure) { failures.push_back(failure); });
    headless::ExpectOpenFile("/photos/a.jpg");

    // A cancelled box with Yes and No buttons answers No, so an unscripted question does not go
    // ahead with the action.
    EXPECT_EQ(ShowMessageBox(NoWindow, "Really?", "Quillory", MessageButtons::YesNo, MessageIcon::Question),
              MessageAnswer::No);
    // ReportFailure also writes to standard error; the capture keeps that text out of the test
    // output, and it is dropped.
    testing::internal::CaptureStderr();
    ReportFailure("Saving the picture failed", "The disk is full.");
    testing::internal::GetCapturedStderr();
    // One failure comes from the question and one from the box that ReportFailure opened.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("Really?"), std::string::npos);
    EXPECT_NE(failures[0].find("open-file dialog"), std::string::npos);  // what the script expected
    EXPECT_FALSE(headless::Dialogs()[0].expected);
    // The answer still waits for its dialog.
    EXPECT_EQ(ShowOpenFileDialog(OpenFileRequest{}), "/photos/a.jpg");
    EXPECT_EQ(failures.size(), 2u);
}

TEST_F(HeadlessTest, AReportedFailureIsOneLineOnStandardErrorAndAMessageBox) {
    headless::ExpectMessageBox(MessageAnswer::Ok);
    testing::internal::CaptureStderr();
    ReportFailure("Saving the picture failed", "Could not write \"/x.jpg\": No space left on device.");
    std::string errors = testing::internal::GetCapturedStderr();
    // One newline in the whole output means the title and the detail share a single line.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    EXPECT_NE(errors.find("No space left on device"), std::string::npos);
    std::vector<headless::DialogRecord> boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Saving the picture failed");
    EXPECT_EQ(boxes[0].buttons, MessageButtons::Ok);
}

}  // namespace
}  // namespace platform
