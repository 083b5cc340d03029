// Headless controls: the sorted list's order, search and selection, the number box's
// digits-only typing, and the Command a user's choice posts.
#include <vector>

#include "platform/controls.h"
#include "platform/headless/headless_gtest.h"

namespace platform {
namespace {

// Drives a sorted list and a number box both through the calls a program makes and through
// headless calls that stand for the user. The fixture opens a popup holding the two controls, and
// the popup's handler stores the id of an arriving Command in commands. Such messages are posted,
// so a test runs RunUntilIdle before it looks at commands. Items reads the list back by index for
// whole-list comparisons.
class HeadlessControlsTest : public headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        RegisterWindowClass(WindowClass{"POPUP", [this](const Message& message) {
                                            if (message.kind == MessageKind::Command)
                                                commands.push_back(message.commandId);
                                            return Handling::Default;
                                        }});
        popup = CreateWindow(WindowSpec{"POPUP", "Text Object", WindowStyle::Popup, NoWindow, {0, 0, 412, 413}, true});
        // The last value, 101, is the control id that comes back as commandId when the user picks
        // an item.
        list = CreateControl(ControlSpec{ControlKind::SortedList, popup, {24, 252, 190, 160}, 101});
        numberBox = CreateControl(ControlSpec{ControlKind::NumberBox, popup, {168, 530, 40, 24}, 0});
        headless::RunUntilIdle();
    }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (int i = 0; i < ListItemCount(list); ++i) items.push_back(ListItem(list, i));
        return items;
    }

    WindowId popup = NoWindow, list = NoWindow, numberBox = NoWindow;
    std::vector<int> commands;
};

TEST_F(HeadlessControlsTest, TheListKeepsItemsInNameOrderWithoutCaseAndTheSelectionOnItsItem) {
    for (const char* face :
         {"liberation serif", "Liberation Sans", "DejaVu Sans", "\xC3\x89lan", "Arial", "arial black", "ARIAL"}) {
        AddListItem(list, face);
        if (std::string(face) == "Liberation Sans") SelectListItem(list, 0);  // before "liberation serif"
    }
    // ASCII letters without case ("arial black" before "DejaVu Sans"); equal names in byte order.
    EXPECT_EQ(Items(), (std::vector<std::string>{"ARIAL", "Arial", "arial black", "DejaVu Sans", "Liberation Sans",
                                                 "liberation serif", "\xC3\x89lan"}));
    // Four names (DejaVu Sans, Arial, arial black, ARIAL) were sorted in ahead of the selected
    // item after it was chosen at index 0, so its index moved to 4.
    EXPECT_EQ(SelectedListItem(list), 4);  // still "Liberation Sans"

    // The search matches the start of a name without case and gives the first hit: items 4 and 5
    // both begin this way.
    EXPECT_EQ(FindListItem(list, "LIBERATION"), 4);
    EXPECT_EQ(FindListItem(list, "liberation se"), 5);
    EXPECT_EQ(FindListItem(list, "Times"), -1);
    // Seven items have indexes 0 to 6, so 7 is just past the end and clears the selection.
    SelectListItem(list, 7);
    EXPECT_EQ(SelectedListItem(list), -1);
    ClearList(list);
    EXPECT_EQ(ListItemCount(list), 0);
}

TEST_F(HeadlessControlsTest, OnlyTheUsersChoicePostsACommand) {
    AddListItem(list, "Arial");
    AddListItem(list, "DejaVu Sans");
    SelectListItem(list, 0);
    headless::RunUntilIdle();
    EXPECT_TRUE(commands.empty());

    headless::ChooseListItem(list, 1);
    headless::RunUntilIdle();
    EXPECT_EQ(commands, std::vector<int>{101});
    EXPECT_EQ(SelectedListItem(list), 1);
}

TEST_F(HeadlessControlsTest, ANumberBoxTakesOnlyDigitsFromTheKeyboard) {
    SetControlText(numberBox, "-5");  // the program may set any text
    EXPECT_EQ(ControlText(numberBox), "-5");
    SetControlText(numberBox, "");
    headless::TypeIntoControl(numberBox, "1a2.-3 ");
    EXPECT_EQ(ControlText(numberBox), "123");
}

}  // namespace
}  // namespace platform
