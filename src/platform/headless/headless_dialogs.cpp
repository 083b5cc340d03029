// Headless dialogs: each one shown is recorded and answered by the next scripted answer of
// its kind; one the script did not expect fails the test and is cancelled.
#include <cstdio>

#include "platform/headless/headless_state.h"

namespace platform {

using headless::DialogKind;
using headless::DialogRecord;
using headless::detail::DialogAnswer;
using headless::detail::GetState;

namespace {

// Each phrase starts with an article because Answer cuts the text up to the first space when it
// names the unexpected dialog, but uses the whole phrase for the expected one.
std::string Describe(DialogKind kind) {
    switch (kind) {
    case DialogKind::OpenFile: return "an open-file dialog";
    case DialogKind::SaveFile: return "a save-file dialog";
    case DialogKind::Folder: return "a folder dialog";
    case DialogKind::Colour: return "a colour dialog";
    case DialogKind::MessageBox: return "a message box";
    case DialogKind::Print: return "a print dialog";
    case DialogKind::Measurements: return "a measurement dialog";
    }
    return "a dialog";
}

// Records the dialog and takes its answer, or fails the test when the script holds none for it.
std::optional<DialogAnswer> Answer(DialogRecord record) {
    auto& state = GetState();
    std::optional<DialogAnswer> answer;
    // Only the front of the script is looked at. A front answer of another kind stays there: if
    // the script holds a save-file answer and a message box comes up, the box fails and the answer
    // still waits for its save-file dialog.
    if (!state.answers.empty() && state.answers.front().kind == record.kind) {
        answer = std::move(state.answers.front());
        // The answer leaves the queue before `whileShown` runs, so a dialog opened from there
        // takes the next answer, not this one again.
        state.answers.pop_front();
    }
    record.expected = answer.has_value();
    // The description and subject are taken now because the record is moved into the list just
    // below, and its strings cannot be relied on after that.
    std::string description = Describe(record.kind);
    std::string subject = record.kind == DialogKind::MessageBox ? record.text : record.title;
    // Recorded before the failure handler and `whileShown` run, so both already find this dialog
    // in Dialogs().
    state.dialogs.push_back(std::move(record));
    if (!answer) {
        std::string expected = state.answers.empty() ? "no dialog" : Describe(state.answers.front().kind);
        // Reads for example: Unexpected message box "Save?" (the script expected a save-file
        // dialog); it is cancelled.
        headless::detail::Fail("Unexpected " + description.substr(description.find(' ') + 1) + " \"" + subject +
                               "\" (the script expected " + expected + "); it is cancelled");
    }
    if (answer && answer->whileShown) answer->whileShown();
    return answer;
}

}  // namespace

std::optional<std::string> ShowOpenFileDialog(const OpenFileRequest& request) {
    DialogRecord record;
    record.kind = DialogKind::OpenFile;
    record.owner = request.owner;
    record.title = request.title;
    record.filters = request.filters;
    record.initialFolder = request.initialFolder;
    std::optional<DialogAnswer> answer = Answer(std::move(record));
    // A scripted Cancel and an unexpected dialog both give the program nullopt; only the record's
    // `expected` tells them apart. The save-file and folder dialogs work the same way.
    return answer ? answer->path : std::nullopt;
}

std::optional<std::string> ShowSaveFileDialog(const SaveFileRequest& request) {
    DialogRecord record;
    record.kind = DialogKind::SaveFile;
    record.owner = request.owner;
    record.title = request.title;
    record.filters = request.filters;
    record.defaultExtension = request.defaultExtension;
    std::optional<DialogAnswer> answer = Answer(std::move(record));
    return answer ? answer->path : std::nullopt;
}

std::optional<std::string> ShowFolderDialog(const FolderRequest& request) {
    DialogRecord record;
    record.kind = DialogKind::Folder;
    record.owner = request.owner;
    record.title = request.title;
    std::optional<DialogAnswer> answer = Answer(std::move(record));
    return answer ? answer->path : std::nullopt;
}

std::optional<Colour> ShowColourDialog(WindowId owner, Colour initial, std::array<Colour, 16>& customColours) {
    DialogRecord record;
    record.kind = DialogKind::Colour;
    record.owner = owner;
    record.initialColour = initial;
    // Copied before the answer is applied, so the record keeps the colours as the caller handed
    // them in.
    record.customColours = customColours;
    std::optional<DialogAnswer> answer = Answer(std::move(record));
    if (!answer) return std::nullopt;
    // Written back before the chosen colour is looked at, so edited custom colours reach the
    // caller even when the dialog itself is cancelled. Without scripted edits the caller's array
    // stays untouched.
    if (answer->customColours) customColours = *answer->customColours;
    return answer->colour;
}

MessageAnswer ShowMessageBox(WindowId owner, const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon) {
    DialogRecord record;
    record.kind = DialogKind::MessageBox;
    record.owner = owner;
    record.title = caption;
    record.text = text;
    record.buttons = buttons;
    record.icon = icon;
    std::optional<DialogAnswer> answer = Answer(std::move(record));
    if (answer) return answer->answer;
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

// The box goes through the script like any other, so a test that provokes such a report needs an
// ExpectMessageBox for it. The line on stderr is written first, whatever the script holds.
void ReportFailure(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "quillory: %s: %s\n", caption.c_str(), text.c_str());
    ShowMessageBox(NoWindow, text, caption, MessageButtons::Ok, MessageIcon::Error);
}

bool ShowPrintDialog(WindowId owner, PrintSettings& kept) {
    DialogRecord record;
    record.kind = DialogKind::Print;
    record.owner = owner;
    record.keptSettings = kept;
    std::optional<DialogAnswer> answer = Answer(std::move(record));
    // `kept` changes only when the dialog is confirmed; a refusal or an unexpected dialog leaves
    // the earlier settings as they were.
    if (!answer || !answer->confirm) return false;
    kept.present = true;
    kept.serialized = answer->settings;
    // Clears an orientation kept from before, so that it does not linger beside the newly chosen
    // settings.
    kept.orientation.reset();
    return true;
}

std::optional<PageMeasurements> ShowMeasurementDialog(const MeasurementRequest& request) {
    DialogRecord record;
    record.kind = DialogKind::Measurements;
    record.owner = request.owner;
    record.title = request.title;
    record.instructions = request.instructions;
    record.initialMeasurements = request.initial;
    std::optional<DialogAnswer> answer = Answer(std::move(record));
    // The callback runs only now, after Answer has recorded the dialog, and takes precedence over
    // fixed measurements. It can therefore work out its reply from what the program has done up to
    // this moment, and it may return nullopt to cancel.
    if (answer && answer->typeMeasurements) return answer->typeMeasurements();
    return answer ? answer->measurements : std::nullopt;
}

namespace headless {

namespace {

// Appends at the back while Answer takes from the front, which is what makes the script run in the
// order the Expect calls were made.
void Expect(DialogAnswer answer) { GetState().answers.push_back(std::move(answer)); }

}  // namespace

// Cancel is an answer like any other: it takes a place in the script and is used up by one dialog,
// with `path` left empty.
void ExpectOpenFile(std::optional<std::string> chosen) {
    DialogAnswer answer;
    answer.kind = DialogKind::OpenFile;
    answer.path = std::move(chosen);
    Expect(std::move(answer));
}

void ExpectSaveFile(std::optional<std::string> chosen) {
    DialogAnswer answer;
    answer.kind = DialogKind::SaveFile;
    answer.path = std::move(chosen);
    Expect(std::move(answer));
}

void ExpectFolder(std::optional<std::string> chosen) {
    DialogAnswer answer;
    answer.kind = DialogKind::Folder;
    answer.path = std::move(chosen);
    Expect(std::move(answer));
}

void ExpectColour(std::optional<Colour> chosen, std::optional<std::array<Colour, 16>> editedCustomColours) {
    DialogAnswer answer;
    answer.kind = DialogKind::Colour;
    // The two parts are independent: `chosen` may be Cancel while edited custom colours are still
    // given.
    answer.colour = chosen;
    answer.customColours = editedCustomColours;
    Expect(std::move(answer));
}

void ExpectMessageBox(MessageAnswer reply, std::function<void()> whileShown) {
    DialogAnswer answer;
    answer.kind = DialogKind::MessageBox;
    answer.answer = reply;
    answer.whileShown = std::move(whileShown);
    Expect(std::move(answer));
}

void ExpectPrintDialog(bool confirm, std::string chosenSettings) {
    DialogAnswer answer;
    answer.kind = DialogKind::Print;
    // With `confirm` false the settings are stored but not used, because ShowPrintDialog returns
    // before reading them.
    answer.confirm = confirm;
    answer.settings = std::move(chosenSettings);
    Expect(std::move(answer));
}

void ExpectMeasurements(std::optional<PageMeasurements> typed) {
    DialogAnswer answer;
    answer.kind = DialogKind::Measurements;
    answer.measurements = std::move(typed);
    Expect(std::move(answer));
}

void ExpectMeasurements(std::function<std::optional<PageMeasurements>()> typing) {
    DialogAnswer answer;
    answer.kind = DialogKind::Measurements;
    answer.typeMeasurements = std::move(typing);
    Expect(std::move(answer));
}

// Also counts answers stuck behind a front one whose kind never came up, since Answer does not
// skip ahead.
int UnansweredDialogs() { return static_cast<int>(GetState().answers.size()); }

// Hands out the live list: it grows with each dialog, so do not hold a reference to one of its
// records while further dialogs may be shown. MessageBoxes returns copies instead.
const std::vector<DialogRecord>& Dialogs() { return GetState().dialogs; }

std::vector<DialogRecord> MessageBoxes() {
    std::vector<DialogRecord> boxes;
    for (const DialogRecord& record : GetState().dialogs) {
        if (record.kind == DialogKind::MessageBox) boxes.push_back(record);
    }
    return boxes;
}

}  // namespace headless

}  // namespace platform
