/*
 * Covers messages addressed by node name and handler name, which are queued by the sender and
 * delivered by the frame loop. Receivers register their handlers in Awake and write what arrives
 * to the journal of the fixture. The tests look at the journal or the captured log only after a
 * Step, since nothing is delivered before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "Journal.h"
#include "engine/core/Node.h"
#include "engine/core/SendMessage.h"
#include "engine/core/testing/Loop.h"

namespace engine::coretest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Receiver : Component {
    Journal* journal = nullptr;
    void Awake() override {
        // Reads journal only when a message arrives, so AddReceiver may set the pointer after
        // AddComponent has returned.
        RegisterMessageHandler("OnResult", [this](const std::string& text) {
            journal->push_back(node().Path() + " got " + text);
        });
    }
};

class SendMessageTest : public ::testing::Test {
protected:
    Receiver* AddReceiver(Node* node) {
        auto* receiver = node->AddComponent<Receiver>();
        receiver->journal = &journal;
        return receiver;
    }

    Journal journal;
    testing::Loop loop;
};

TEST_F(SendMessageTest, IsDeliveredOnTheNextFrameToTheActiveNodeOfThatName) {
    // An inactive node of the same name is created first, so a lookup that ignored the active
    // state could pick the wrong one.
    Node* hidden = Node::Create("Receiver");
    AddReceiver(hidden);
    hidden->SetActive(false);
    AddReceiver(Node::Create("Receiver", Node::Create("Holder")));

    // Sends from another thread. The join makes sure the message is queued before the Step, and
    // the empty journal shows that the sender didn't run the handler itself.
    std::thread([] { SendMessage("Receiver", "OnResult", "{\"code\":1}"); }).join();
    EXPECT_THAT(journal, IsEmpty());
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("Holder/Receiver got {\"code\":1}"));
}

TEST_F(SendMessageTest, MessageWithoutReceiverIsLoggedWithoutItsText) {
    AddReceiver(Node::Create("Receiver"));
    LogCapture log;
    // Two different misses: first no node has the name, then the node exists but has no such
    // handler. Each gives one warning, and neither may quote the message text.
    SendMessage("Nobody", "OnResult", "secret-token");
    SendMessage("Receiver", "OnOther", "secret-token");
    loop.Step();
    EXPECT_THAT(journal, IsEmpty());
    auto warnings = log.Of(LogKind::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    for (const auto& warning : warnings) {
        EXPECT_THAT(warning.message, ::testing::Not(::testing::HasSubstr("secret-token")));
    }
}

TEST_F(SendMessageTest, ThrowingHandlerIsLoggedAndTheNextMessageStillArrives) {
    Node* node = Node::Create("Receiver");
    AddReceiver(node);
    // This handler sits on a second component of the same node, so both messages go to one node,
    // and the failure of the first must not cost the second.
    node->AddComponent<Host>()->RegisterMessageHandler("Fail", [](const std::string&) {
        throw std::runtime_error("handler failed");
    });
    LogCapture log;
    SendMessage("Receiver", "Fail", "");
    SendMessage("Receiver", "OnResult", "later");
    loop.Step();
    EXPECT_EQ(log.Of(LogKind::Exception).size(), 1u);
    EXPECT_THAT(journal, ElementsAre("Receiver got later"));
}

}  // namespace
}  // namespace engine::coretest
