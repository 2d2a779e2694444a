#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControlParts.h"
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
        field.onValueChanged.AddListener([this](const std::string& text) { changes.push_back(text); });
        field.onEndEdit.AddListener([this](const std::string& text) { endings.push_back(text); });
        loop.Step();
    }

    void Type(const std::string& text) {
        Input::PushText(text);
        loop.Step();
    }
    void Key(KeyCode key) {
        Input::PressKey(key);
        loop.Step();
        Input::ReleaseKey(key);
        loop.Step();
    }
    void Focus() { ui.Click(field.node()); }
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
    Key(KeyCode::Backspace);
    Type("😀😀");  // the second pair does not fit whole
    EXPECT_EQ(field.text(), "a😀");
    field.SetText("中文字符");
    EXPECT_EQ(field.text(), "中文字");
}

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
        field.SetText("");
        field.SetText(c.input);
        EXPECT_EQ(field.text(), c.text);
        EXPECT_EQ(Label(), c.label);

        field.SetText("");
        Focus();
        Type(c.input);
        EXPECT_EQ(field.text(), c.text);
        PressElsewhere();
    }
}

TEST_F(InputFieldTest, BrokenUtf8NeverSwallowsTheCharactersAfterIt) {
    field.contentType = ContentType::Alphanumeric;
    field.SetText("\xE4" "ab\xC3");
    EXPECT_EQ(field.text(), "ab");
}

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
    ASSERT_EQ(ui::EventSystem::Current()->currentSelectedGameObject(), &field.node());
    Focus();
    EXPECT_TRUE(field.isFocused());
    Type("b");
    EXPECT_EQ(field.text(), "ab");
}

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

}  // namespace
}  // namespace engine::uitest
