/*
 * Checks List and DList by reading their nodes, head, tail and count directly. A List holds
 * pointers to the caller's items, and the comparator given to List_Init decides whether an insert
 * sorts or appends, so each List test calls List_Init before it inserts. The id of an Item tells
 * equal keys apart and so shows the exact order.
 */
#include "sdk/containers/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
    int key;
    int id;
};

// Negative when the new item belongs before the existing one, 0 for equal keys; the keys here are
// too small for the subtraction to overflow.
int Ascending(const List_tdst_Node *newNode, const List_tdst_Node *existing) {
    return static_cast<const Item *>(newNode->p_Data)->key - static_cast<const Item *>(existing->p_Data)->key;
}

std::vector<int> Ids(const List_tdst_List &list) {
    std::vector<int> ids;
    for (List_tdst_Node *n = list.pst_Head; n; n = n->pst_Next) ids.push_back(static_cast<Item *>(n->p_Data)->id);
    return ids;
}

class ListTest : public ::testing::Test {
protected:
    // The items are locals of the test body and are gone by now, so clearing may deal with the
    // nodes but not read p_Data.
    void TearDown() override { List_Clear(&list); }
    List_tdst_List list;
};

TEST_F(ListTest, OrderedInsertGoesBeforeEqualKeys) {
    Item items[] = {{3, 1}, {1, 2}, {3, 3}, {3, 4}, {0, 5}, {9, 6}};
    List_Init(&list, Ascending);
    EXPECT_EQ(List_Insert(&list, &items[0]), 1u);
    EXPECT_EQ(List_Insert(&list, &items[1]), 2u);
    EXPECT_EQ(List_Insert(&list, &items[2]), 3u);
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 1})) << "a new 3 goes before the existing 3";
    List_Insert(&list, &items[3]);
    List_Insert(&list, &items[4]);
    List_Insert(&list, &items[5]);
    // Item 4 lands before the equal 3s, item 5 at the head and item 6 at the tail, so the keys
    // read 0, 1, 3, 3, 3, 9.
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 2, 4, 3, 1, 6}));
    EXPECT_EQ(list.pst_Tail->p_Data, &items[5]);
    EXPECT_EQ(list.ul_Count, 6u);
}

TEST_F(ListTest, UnorderedInsertAppends) {
    Item items[] = {{3, 1}, {1, 2}, {2, 3}};
    List_Init(&list, nullptr);
    for (Item &i : items) List_Insert(&list, &i);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.pst_Tail->p_Data, &items[2]);
}

TEST_F(ListTest, RemoveKeepsHeadTailAndCount) {
    Item items[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}};
    List_Init(&list, nullptr);
    for (Item &i : items) List_Insert(&list, &i);
    // Same key as the listed items but another address: removal goes by the data pointer, and one
    // that is not found changes nothing.
    Item absent = {0, 9};
    List_Remove(&list, &absent);
    EXPECT_EQ(list.ul_Count, 4u);
    List_Remove(&list, &items[1]);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 4}));
    List_Remove(&list, &items[3]);
    EXPECT_EQ(list.pst_Tail->p_Data, &items[2]);
    List_Remove(&list, &items[0]);
    EXPECT_EQ(list.pst_Head->p_Data, &items[2]);
    EXPECT_EQ(list.ul_Count, 1u);
    List_Remove(&list, &items[2]);
    EXPECT_EQ(list.pst_Head, nullptr);
    EXPECT_EQ(list.pst_Tail, nullptr);
    EXPECT_EQ(list.ul_Count, 0u);
    List_Insert(&list, &items[0]);
    EXPECT_EQ(Ids(list), (std::vector<int>{1}));
}

TEST_F(ListTest, ClearEmptiesTheList) {
    Item item = {0, 1};
    List_Init(&list, nullptr);
    List_Insert(&list, &item);
    List_Insert(&list, &item);
    List_Clear(&list);
    EXPECT_EQ(list.pst_Head, nullptr);
    EXPECT_EQ(list.pst_Tail, nullptr);
    EXPECT_EQ(list.ul_Count, 0u);
}

TEST(DListTest, AppendUnlinkAndFree) {
    DList_tdst_List list = {};
    int a = 0, b = 0, c = 0;
    DList_Append(&list, &a);
    // The node is kept because unlinking takes the node, not the data pointer.
    DList_tdst_Node *middle = DList_Append(&list, &b);
    DList_Append(&list, &c);
    EXPECT_EQ(list.ul_Count, 3u);
    EXPECT_EQ(list.pst_Tail->pst_Prev, middle);
    DList_Unlink(&list, middle);
    EXPECT_EQ(list.pst_Head->pst_Next, list.pst_Tail);
    EXPECT_EQ(list.pst_Tail->pst_Prev, list.pst_Head);
    EXPECT_EQ(list.pst_Tail->p_Data, &c);
    EXPECT_EQ(list.ul_Count, 2u);
    DList_FreeNodes(list.pst_Head);
}

} // namespace
