/*
 * Drives a text field with clicks, key presses and typed text, then checks its text, label, caret,
 * selection and the calls its listeners get. The fixture's helpers queue input and run the loop,
 * so the field has taken the input in by the time a test reads its state. Two lists record what
 * the listeners were told, which lets a test check the number and order of notifications as well
 * as the final text. Lengths come in different units: caret positions are UTF-8 byte offsets,
 * while the character limit counts UTF-16 units.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControlParts.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Input.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ContentType = ui::InputField::ContentType;
using LineType = ui::InputField::LineType;

class InputFieldTest : public ::testing::Test {
protected:
    InputFieldTest() {
        Node& label = ui.AddStretchedNode("Text", &field.node());
        field.textComponent = label.AddComponent<ui::Text>();
        Node& hint = ui.AddStretchedNode("Placeholder", &field.node());
        field.placeholder = hint.AddComponent<ui::Text>();
        // Both listeners only append, so a test can compare the whole history, and a notification
        // too many shows up as an extra entry.
        field.onValueChanged.AddListener([this](const std::string& text) { changes.push_back(text); });
        field.onEndEdit.AddListener([this](const std::string& text) { endings.push_back(text); });
        loop.Step();
    }

    // The whole string arrives in one frame and is reported as one change: typing "ab" and then
    // "c" records "ab" and "abc", with no entry for "a" alone.
    void Type(const std::string& text) {
        Input::PushText(text);
        loop.Step();
    }
    // Takes two frames, one with the key down and one with it up, so that two calls with the same
    // key count as two presses.
    void Key(KeyCode key) {
        Input::PressKey(key);
        loop.Step();
        Input::ReleaseKey(key);
        loop.Step();
    }
    // Keys pressed while the modifier is held.
    void Chord(KeyCode modifier, std::vector<KeyCode> keys) {
        // The modifier gets no frame of its own: it goes down in the same frame as the first key
        // and stays down through the frames the inner Key calls run.
        Input::PressKey(modifier);
        for (KeyCode key : keys) {
            Key(key);
        }
        Input::ReleaseKey(modifier);
        loop.Step();
    }
    void Focus() { ui.Click(field.node()); }
    std::string Selected() const { return std::string(field.selectedText()); }
    // The screen x of the boundary after count characters of the label (14
    // pixels each, from the label's left edge at 240).
    static float BoundaryX(int count) { return 240.0f + 14.0f * static_cast<float>(count); }
    // The field is 600 x 100 at the centre of a 1080 x 1920 screen, so it covers x 240 to 840 and
    // y 910 to 1010. The point (5, 5) is well outside it, and pressing there takes the selection
    // away.
    void PressElsewhere() {
        ui.PressAt({5, 5});
        ui.ReleaseAt({5, 5});
    }
    const std::string& Label() const { return field.textComponent->text(); }
    bool PlaceholderShown() const { return field.placeholder->node().activeSelf(); }

    // Before the loop: the field ends its edit when the loop shuts down.
    std::vector<std::string> changes;
    std::vector<std::string> endings;
    testing::Loop loop;
    testing::UiTestCanvas ui;
    // Has to stay below ui, which its initialiser uses: members are built in the order they are
    // declared.
    ui::InputField& field = AddControl<ui::InputField>(ui, "Field", {600, 100});
};

TEST_F(InputFieldTest, TakesTypedTextOnlyWhileFocused) {
    Type("lost");
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(PlaceholderShown());

    Focus();
    EXPECT_TRUE(field.isFocused());
    Type("ab");
    Type("c");
    EXPECT_EQ(field.text(), "abc");
    EXPECT_EQ(Label(), "abc");
    EXPECT_FALSE(PlaceholderShown());
    EXPECT_THAT(changes, ElementsAre("ab", "abc"));
}

// The text is 1 + 3 + 4 bytes long, and each Backspace must take a whole character, not a byte.
// The fourth one finds the field empty and must not notify, so the history ends after a single "".
TEST_F(InputFieldTest, BackspaceRemovesWholeCharacters) {
    Focus();
    Type("a中😀");
    Key(KeyCode::Backspace);
    EXPECT_EQ(field.text(), "a中");
    Key(KeyCode::Backspace);
    Key(KeyCode::Backspace);
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(PlaceholderShown());
    Key(KeyCode::Backspace);
    EXPECT_THAT(changes, ElementsAre("a中😀", "a中", "a", ""));
}

TEST_F(InputFieldTest, CharacterLimitCountsUtf16Units) {
    field.characterLimit = 3;
    Focus();
    Type("a😀b");  // 1 + 2 units fill it
    EXPECT_EQ(field.text(), "a😀");
    // Takes away the emoji's two units at once and leaves "a", so two of the three units are free
    // again.
    Key(KeyCode::Backspace);
    Type("😀😀");  // the second pair does not fit whole
    EXPECT_EQ(field.text(), "a😀");
    // The limit holds for text set by code too: four characters of one unit each are cut to three.
    field.SetText("中文字符");
    EXPECT_EQ(field.text(), "中文字");
}

// Runs each filter over both ways in, SetText and typing, which must agree. A minus sign counts
// only in front and a decimal point only once, so "-1.2.3x" becomes "-1.23". The masked types keep
// the real text and show one asterisk per character: "pa ss中" is eight bytes but six asterisks.
TEST_F(InputFieldTest, ContentTypeFiltersTypedAndSetText) {
    struct Case {
        ContentType type;
        const char* input;
        const char* text;
        const char* label;
    } const cases[] = {
        {ContentType::Standard, "a-1 中", "a-1 中", "a-1 中"},
        {ContentType::IntegerNumber, "-12a3-4.5", "-12345", "-12345"},
        {ContentType::Pin, "12ab34", "1234", "****"},
        {ContentType::DecimalNumber, "-1.2.3x", "-1.23", "-1.23"},
        {ContentType::Alphanumeric, "a_b 1中", "ab1", "ab1"},
        {ContentType::Password, "pa ss中", "pa ss中", "******"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        field.contentType = c.type;
        // Drops what the case before left behind, so that the next call is judged on its own
        // input.
        field.SetText("");
        field.SetText(c.input);
        EXPECT_EQ(field.text(), c.text);
        EXPECT_EQ(Label(), c.label);

        field.SetText("");
        Focus();
        Type(c.input);
        EXPECT_EQ(field.text(), c.text);
        // Ends the edit, so that the next case changes the content type of a field without focus
        // and starts again with a fresh click.
        PressElsewhere();
    }
}

TEST_F(InputFieldTest, BrokenUtf8NeverSwallowsTheCharactersAfterIt) {
    field.contentType = ContentType::Alphanumeric;
    // The lead byte E4 announces two more bytes that never come, and C3 one more that is cut off
    // by the end; only the bad bytes may go, not the letters beside them. The literal is split
    // because "a" and "b" are hex digits and would otherwise be read as part of the escape.
    field.SetText("\xE4" "ab\xC3");
    EXPECT_EQ(field.text(), "ab");
}

// The comparison is made on the filtered text: "1x2" becomes "12", which the field already holds,
// so nothing is reported. Changing the content type does not notify by itself, and setting text by
// code never counts as the end of an edit.
TEST_F(InputFieldTest, SetTextNotifiesOnlyAChange) {
    field.SetText("abc");
    field.SetText("abc");
    field.contentType = ContentType::IntegerNumber;
    field.SetText("12");
    field.SetText("1x2");  // filters to the same text
    EXPECT_THAT(changes, ElementsAre("abc", "12"));
    EXPECT_THAT(endings, IsEmpty());
}

TEST_F(InputFieldTest, EndsEditOnDeselectAndOnReturn) {
    Focus();
    Type("one");
    PressElsewhere();
    EXPECT_FALSE(field.isFocused());
    EXPECT_THAT(endings, ElementsAre("one"));

    Focus();
    Type(" two");
    Key(KeyCode::Return);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(field.text(), "one two");
    EXPECT_THAT(endings, ElementsAre("one", "one two"));
    // Losing the selection afterwards ends nothing more.
    PressElsewhere();
    EXPECT_THAT(endings, ElementsAre("one", "one two"));
}

TEST_F(InputFieldTest, PressingTheFieldAgainAfterReturnEditsAgain) {
    Focus();
    Type("a");
    Key(KeyCode::Return);
    // The field is still the selected object after Return, so the next press brings no change of
    // selection. The press itself has to start the edit again.
    ASSERT_EQ(ui::EventSystem::Current()->currentSelectedGameObject(), &field.node());
    Focus();
    EXPECT_TRUE(field.isFocused());
    Type("b");
    EXPECT_EQ(field.text(), "ab");
}

// Return and a typed line feed both become "\n" here, and neither ends the edit. In a single line
// field the same character is filtered out, even from text set by code.
TEST_F(InputFieldTest, ReturnInAMultiLineFieldStartsANewLine) {
    field.lineType = LineType::MultiLineNewline;
    Focus();
    Type("a");
    Key(KeyCode::Return);
    Type("b\n");
    EXPECT_EQ(field.text(), "a\nb\n");
    EXPECT_TRUE(field.isFocused());
    EXPECT_THAT(endings, IsEmpty());

    field.lineType = LineType::SingleLine;
    field.SetText("x\ny");
    EXPECT_EQ(field.text(), "xy");
}

// The two obstacles are tried one at a time, so that each is shown to be enough alone. No edit
// ever starts, so none may be reported as ended.
TEST_F(InputFieldTest, ReadOnlyOrBlockedFieldTakesNoFocus) {
    field.readOnly = true;
    Focus();
    Type("a");
    EXPECT_FALSE(field.isFocused());
    field.readOnly = false;
    field.SetInteractable(false);
    Focus();
    Type("a");
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(field.text(), "");
    EXPECT_THAT(endings, IsEmpty());
}

TEST_F(InputFieldTest, HidingTheFieldEndsTheEdit) {
    auto& other = AddControl<ui::InputField>(ui, "Other", {600, 100}, {0, 300});
    Focus();
    Type("a");
    // The edit has to end within this call: no frame runs before the checks below.
    field.node().SetActive(false);
    EXPECT_FALSE(field.isFocused());
    EXPECT_THAT(endings, ElementsAre("a"));

    // Shown again while another field has the focus, it takes no typing.
    ui.Click(other.node());
    field.node().SetActive(true);
    Type("b");
    EXPECT_EQ(other.text(), "b");
    EXPECT_EQ(field.text(), "a");
}

TEST_F(InputFieldTest, ArrowsHomeAndEndMoveTheCaretOverWholeCharacters) {
    Focus();
    Type("a中😀b");
    // The characters take 1 + 3 + 4 + 1 bytes. Two steps left go from 9 over "b" to 8 and over the
    // emoji to 4.
    EXPECT_EQ(field.caretPosition(), 9u);
    Key(KeyCode::LeftArrow);
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(field.caretPosition(), 4u);  // before the emoji, not inside it
    Type("x");
    EXPECT_EQ(field.text(), "a中x😀b");
    Key(KeyCode::Home);
    Key(KeyCode::Delete);
    EXPECT_EQ(field.text(), "中x😀b");
    Key(KeyCode::LeftArrow);  // already at the start
    Key(KeyCode::Backspace);  // nothing before the caret
    EXPECT_EQ(field.caretPosition(), 0u);
    Key(KeyCode::End);
    Key(KeyCode::Delete);  // nothing after it
    Key(KeyCode::LeftArrow);
    Key(KeyCode::Backspace);
    EXPECT_EQ(field.text(), "中xb");
    EXPECT_EQ(Label(), "中xb");
    // Four entries for four real edits: the Delete and Backspace presses that found nothing to
    // remove are absent.
    EXPECT_THAT(changes, ElementsAre("a中😀b", "a中x😀b", "中x😀b", "中xb"));
}

TEST_F(InputFieldTest, ShiftSelectsAndTypingOrDeletingReplacesTheSelection) {
    Focus();
    Type("hello");
    Key(KeyCode::Home);
    Chord(KeyCode::LeftShift, {KeyCode::RightArrow, KeyCode::RightArrow});
    EXPECT_EQ(Selected(), "he");
    // Typed text replaces "he" and leaves the caret behind the new letter, at 1, with nothing
    // selected.
    Type("J");
    EXPECT_EQ(field.text(), "Jllo");
    EXPECT_EQ(field.caretPosition(), 1u);
    EXPECT_EQ(Selected(), "");

    Chord(KeyCode::RightShift, {KeyCode::End});
    EXPECT_EQ(Selected(), "llo");
    // The caret stands at 4, the end of the selection. A plain step left would give 3, but the
    // selection collapses to its left edge, 1.
    Key(KeyCode::LeftArrow);  // an arrow without Shift leaves the selection at its edge
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(field.caretPosition(), 1u);

    // Shift+End extends from 1 to 4, then Shift+Left draws the moving end back to 3 while the
    // other end stays, which leaves "ll".
    Chord(KeyCode::LeftShift, {KeyCode::End, KeyCode::LeftArrow});
    EXPECT_EQ(Selected(), "ll");
    // Removes just the selection, not the character before it as well.
    Key(KeyCode::Backspace);
    EXPECT_EQ(field.text(), "Jo");
}

TEST_F(InputFieldTest, CopyCutAndPasteGoThroughTheClipboard) {
    std::string clipboard = "unchanged";
    // The hook reads and writes the local string, so the test can both see what was copied and
    // plant what is pasted next.
    Clipboard::SetHook({[&] { return clipboard; }, [&](const std::string& text) { clipboard = text; }});
    Focus();
    Type("hello world");
    Chord(KeyCode::LeftShift, {KeyCode::LeftArrow, KeyCode::LeftArrow, KeyCode::LeftArrow, KeyCode::LeftArrow,
                               KeyCode::LeftArrow});
    Chord(KeyCode::LeftControl, {KeyCode::C});
    EXPECT_EQ(clipboard, "world");
    EXPECT_EQ(field.text(), "hello world");
    // Cuts without selecting again, so copying must have left the selection in place.
    Chord(KeyCode::RightControl, {KeyCode::X});
    EXPECT_EQ(field.text(), "hello ");
    Key(KeyCode::Home);
    Chord(KeyCode::LeftControl, {KeyCode::V});
    EXPECT_EQ(field.text(), "worldhello ");

    // The caret stands behind the pasted "world", at 5, so the filtered "ab" goes in between the
    // two words.
    clipboard = "a\nb";  // a single line takes no line break
    Chord(KeyCode::LeftControl, {KeyCode::V});
    EXPECT_EQ(field.text(), "worldabhello ");
    Key(KeyCode::C);  // without Ctrl a key is no command
    EXPECT_EQ(clipboard, "a\nb");
}

TEST_F(InputFieldTest, APasswordIsNeverCopiedOrCut) {
    std::string clipboard = "unchanged";
    Clipboard::SetHook({[&] { return clipboard; }, [&](const std::string& text) { clipboard = text; }});
    field.contentType = ContentType::Password;
    Focus();
    Type("secret");
    Chord(KeyCode::LeftShift, {KeyCode::Home});
    Chord(KeyCode::LeftControl, {KeyCode::C, KeyCode::X});
    EXPECT_EQ(clipboard, "unchanged");
    EXPECT_EQ(field.text(), "secret");
    // Replaces the whole text, which shows that the refused copy and cut kept the selection and
    // that pasting into a password is allowed.
    Chord(KeyCode::LeftControl, {KeyCode::V});
    EXPECT_EQ(field.text(), "unchanged");
}

TEST_F(InputFieldTest, EditingInTheMiddleKeepsTheContentTypeAndTheLimit) {
    field.contentType = ContentType::DecimalNumber;
    field.characterLimit = 6;
    Focus();
    Type("12.5");
    Key(KeyCode::Home);
    // The sign is accepted because the caret is at the very front. The next "-" and "." come when
    // the text already has one of each, so both are dropped.
    Type("-");
    Type("-.");  // one sign, in front; one decimal point
    EXPECT_EQ(field.text(), "-12.5");
    Key(KeyCode::End);
    Clipboard::SetText("678");
    Chord(KeyCode::LeftControl, {KeyCode::V});
    // "-12.5" uses five of the six units, so the paste is cut to its first character instead of
    // being refused as a whole.
    EXPECT_EQ(field.text(), "-12.56");  // the limit lets one more in
    Key(KeyCode::Home);
    Key(KeyCode::Delete);
    Type("9");
    EXPECT_EQ(field.text(), "912.56");
}

TEST_F(InputFieldTest, ATapPutsTheCaretAtTheNearestCharacterAndADragSelects) {
    Focus();
    Type("abcdef");
    // Five pixels past boundary 2 is less than half of the 14-pixel advance, so the caret goes
    // back to 2.
    ui.PressAt({BoundaryX(2) + 5, 960});
    ui.ReleaseAt({BoundaryX(2) + 5, 960});
    EXPECT_EQ(field.caretPosition(), 2u);
    ui.PressAt({830, 960});  // past the end of the text
    ui.ReleaseAt({830, 960});
    EXPECT_EQ(field.caretPosition(), 6u);

    // Here x is 248, eight pixels into the first character and past its middle, so the drag starts
    // at boundary 1. It ends six pixels past boundary 4, which rounds to 4, and the selection is
    // bytes 1 to 4.
    ui.PressAt({BoundaryX(1) - 6, 960});
    ui.MoveTo({BoundaryX(3), 960});
    ui.MoveTo({BoundaryX(4) + 6, 960});
    ui.ReleaseAt({BoundaryX(4) + 6, 960});
    EXPECT_EQ(Selected(), "bcd");
    EXPECT_TRUE(field.isFocused());
}

TEST_F(InputFieldTest, ATapInAPasswordFindsTheCharacterBehindItsMask) {
    field.contentType = ContentType::Password;
    Focus();
    Type("中文密码");
    // The label holds four asterisks, so the boundary is found in the mask and then turned into an
    // offset in the real text: one character, three bytes.
    ui.PressAt({BoundaryX(1), 960});
    ui.ReleaseAt({BoundaryX(1), 960});
    EXPECT_EQ(field.caretPosition(), 3u);  // after the first three-byte character
}

// Each character takes three bytes: the caret goes from 6 back to 3, "一" moves it to 6, and after
// Home the two characters of "创世" bring it from 0 to 6 again.
TEST_F(InputFieldTest, CommittedInputMethodTextGoesInAtTheCaret) {
    Focus();
    Type("星区");
    Key(KeyCode::LeftArrow);
    Type("一");
    Key(KeyCode::Home);
    Type("创世");
    EXPECT_EQ(field.text(), "创世星一区");
    EXPECT_EQ(field.caretPosition(), 6u);
}

// At a rate of 1 the caret is shown for half a second and hidden for the next half. Thirty frames
// make a second, so 20, 35 and 50 frames after typing are about 0.67, 1.17 and 1.67 seconds:
// hidden, shown, hidden.
TEST_F(InputFieldTest, TheCaretBlinksWhileFocusedAndShowsAgainWhenMoved) {
    field.caretBlinkRate = 1.0f;
    EXPECT_FALSE(field.caretVisible());
    Focus();
    Type("ab");
    EXPECT_TRUE(field.caretVisible());
    loop.Step(20);  // two thirds of a second on
    EXPECT_FALSE(field.caretVisible());
    loop.Step(15);
    EXPECT_TRUE(field.caretVisible());
    loop.Step(15);
    EXPECT_FALSE(field.caretVisible());
    // Moving the caret starts the cycle again, so it shows at once although it was in its hidden
    // half.
    Key(KeyCode::LeftArrow);
    EXPECT_TRUE(field.caretVisible());

    // A rate of zero means no blinking: the caret stays visible for as long as the field has the
    // focus.
    field.caretBlinkRate = 0;
    loop.Step(20);
    EXPECT_TRUE(field.caretVisible());
    PressElsewhere();
    EXPECT_FALSE(field.caretVisible());
}

}  // namespace
}  // namespace engine::uitest
