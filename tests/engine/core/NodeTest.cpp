/*
 * Checks the node tree itself: looking up nodes by path, finding components by type, moving nodes
 * between parents, sibling order and per-type extensions. Each test builds a small tree, usually
 * under the fixture's root, and compares the pointers that lookups return with those from
 * creation. Where a move has side effects, the journal or the captured log shows them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Journal.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/Loop.h"

namespace engine::coretest {
namespace {

using ::testing::ElementsAre;

// Three small types for the lookup tests: a Derived also matches a search for Base, while Other is
// unrelated to both.
struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};

struct Layout : NodeExtension {
    float width = 0;
};

class NodeTest : public ::testing::Test {
protected:
    Journal journal;
    testing::Loop loop;
    // Created by a member initializer after the loop, so the loop is already in place when the
    // node joins the active scene.
    Node* root = Node::Create("Root");
};

TEST_F(NodeTest, StartsUntaggedActiveAndAtTheOrigin) {
    EXPECT_EQ(root->tag(), "Untagged");
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_EQ(root->scene(), &SceneManager::ActiveScene());
    EXPECT_EQ(root->transform().localScale(), glm::vec3(1, 1, 1));
}

TEST_F(NodeTest, FindFollowsChildPathsIncludingInactiveNodes) {
    Node* a = Node::Create("A", root);
    Node* b = Node::Create("B", a);
    Node* c = Node::Create("C", b);
    a->SetActive(false);
    // Following a path ignores the active state: A is switched off here and everything below it is
    // still found.
    EXPECT_EQ(root->Find("A/B/C"), c);
    EXPECT_EQ(root->Find("A/B"), b);
    EXPECT_EQ(root->Find("A/X/C"), nullptr);
    EXPECT_EQ(root->Find(""), root);
    // A path from the scene starts with the name of a root node, while a path from a node starts
    // with its child.
    EXPECT_EQ(SceneManager::ActiveScene().Find("Root/A/B"), b);
    EXPECT_EQ(c->Path(), "Root/A/B/C");
    // C's own flag is still on, but the inactive A above it hides it from this search.
    EXPECT_EQ(Node::FindActive("C"), nullptr);
    a->SetActive(true);
    EXPECT_EQ(Node::FindActive("C"), c);
    EXPECT_EQ(Node::FindActive("Root/A/B"), b);
}

TEST_F(NodeTest, GetComponentMatchesExactAndDerivedTypesInAddOrder) {
    auto* other = root->AddComponent<Other>();
    auto* derived = root->AddComponent<Derived>();
    auto* base = root->AddComponent<Base>();
    // The first match in add order wins, even if a later component has exactly the requested type.
    EXPECT_EQ(root->GetComponent<Base>(), derived);
    EXPECT_EQ(root->GetComponent<Other>(), other);
    EXPECT_THAT(root->GetComponents<Base>(), ElementsAre(derived, base));
    EXPECT_THAT(root->GetComponents<Component>(), ElementsAre(other, derived, base));
}

TEST_F(NodeTest, GetComponentInChildrenSkipsInactiveNodesUnlessAsked) {
    Node* hidden = Node::Create("Hidden", root);
    auto* inHidden = Node::Create("Deep", hidden)->AddComponent<Other>();
    hidden->SetActive(false);
    auto* visible = Node::Create("Visible", root)->AddComponent<Other>();
    EXPECT_EQ(root->GetComponentInChildren<Other>(), visible);
    // With inactive nodes included, the tree order decides: Hidden was created before Visible, so
    // its descendant comes first.
    EXPECT_EQ(root->GetComponentInChildren<Other>(true), inHidden);
    EXPECT_THAT(root->GetComponentsInChildren<Other>(true), ElementsAre(inHidden, visible));
    // Starting the search at the inactive node itself makes no difference.
    EXPECT_EQ(hidden->GetComponentInChildren<Other>(), nullptr);
}

TEST_F(NodeTest, GetComponentInParentStartsAtTheNodeItself) {
    auto* atRoot = root->AddComponent<Other>();
    Node* child = Node::Create("Child", root);
    EXPECT_EQ(child->GetComponentInParent<Other>(), atRoot);
    auto* atChild = child->AddComponent<Other>();
    // The nearest match wins, so the child's own component now hides the root's.
    EXPECT_EQ(child->GetComponentInParent<Other>(), atChild);
}

TEST_F(NodeTest, ReparentingUnderAnInactiveParentDisablesAndBackEnables) {
    Node* shelf = Node::Create("Shelf");
    shelf->SetActive(false);
    Node* item = Node::Create("Item", root);
    item->AddComponent<Recorder>(journal, "item");
    journal.clear();

    // The shelf is inactive, so the move alone disables the item, without any call to SetActive on
    // it.
    item->SetParent(shelf);
    EXPECT_EQ(root->childCount(), 0u);
    EXPECT_EQ(item->parent(), shelf);
    // A null parent makes the item a root of the active scene, where it is active again.
    item->SetParent(nullptr);
    EXPECT_EQ(item->scene(), &SceneManager::ActiveScene());
    EXPECT_THAT(journal, ElementsAre("item.OnDisable", "item.OnEnable"));
}

TEST_F(NodeTest, ReparentingIntoItsOwnSubtreeIsRefused) {
    LogCapture log;
    Node* child = Node::Create("Child", root);
    // Accepting either call would close the tree into a loop. Both are refused with an error and
    // leave the parents as they were.
    root->SetParent(child);
    root->SetParent(root);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(log.Of(LogKind::Error).size(), 2u);
}

TEST_F(NodeTest, SiblingOrderIsTheUpdateOrder) {
    Node* a = Node::Create("A", root);
    Node* b = Node::Create("B", root);
    Node* c = Node::Create("C", root);
    a->AddComponent<Recorder>(journal, "a");
    b->AddComponent<Recorder>(journal, "b");
    c->AddComponent<Recorder>(journal, "c");
    // Uses up the Start calls, so that the later journal holds only updates.
    loop.Step();
    // The order goes from a, b, c to c, a, b and then to c, b, a, which leaves b at index 1.
    c->SetAsFirstSibling();
    a->SetAsLastSibling();
    EXPECT_EQ(b->GetSiblingIndex(), 1u);
    journal.clear();
    loop.Step();
    EXPECT_THAT(journal, ElementsAre("c.Update", "b.Update", "a.Update", "c.LateUpdate", "b.LateUpdate",
                                     "a.LateUpdate"));
}

TEST_F(NodeTest, ExtensionsAreOnePerTypeAndKnowTheirNode) {
    EXPECT_EQ(root->GetExtension<Layout>(), nullptr);
    auto& layout = root->GetOrAddExtension<Layout>();
    layout.width = 3;
    // Asking again returns the same object and doesn't make a new one, so the width set through
    // the first reference is kept.
    EXPECT_EQ(&root->GetOrAddExtension<Layout>(), &layout);
    EXPECT_EQ(&layout.node(), root);
    EXPECT_EQ(root->GetExtension<Layout>()->width, 3);
}

}  // namespace
}  // namespace engine::coretest
