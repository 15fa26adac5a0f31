// Engine lists: small linked lists of data pointers.
//
// List_tdst_List is a singly linked list whose nodes hold one data pointer; an
// optional ordering callback keeps it sorted as nodes are inserted. The
// DList_ functions serve doubly linked lists such as the pointer-table
// registry. Nodes come from the default allocator and go back through their
// owner allocator. Lists are used by the engine thread only; nothing is locked.
#pragma once

#include <cstdint>

struct List_tdst_Node {
    List_tdst_Node *pst_Next;
    void *p_Data;
};

// Compares a node being inserted with an existing node; a result <= 0 places
// the new node before the existing one.
typedef int (*List_tdpfn_Compare)(const List_tdst_Node *newNode, const List_tdst_Node *existing);

struct List_tdst_List {
    List_tdst_Node *pst_Head;
    List_tdst_Node *pst_Tail;
    uint32_t ul_Count;
    List_tdpfn_Compare pfn_Compare;
};

void List_Init(List_tdst_List *list, List_tdpfn_Compare compare);
// Returns the new count. With a callback the node goes before the first node
// that compares <= 0 (so before equal nodes), else at the tail.
uint32_t List_Insert(List_tdst_List *list, void *data);
// Unlinks and frees the first node holding data; absent data changes nothing.
void List_Remove(List_tdst_List *list, void *data);
void List_Clear(List_tdst_List *list);

struct DList_tdst_Node {
    DList_tdst_Node *pst_Next;
    DList_tdst_Node *pst_Prev;
    void *p_Data;
};

struct DList_tdst_List {
    DList_tdst_Node *pst_Head;
    DList_tdst_Node *pst_Tail;
    uint32_t ul_Count;
};

DList_tdst_Node *DList_Append(DList_tdst_List *list, void *data);
// Unlinks and frees one node of the list.
void DList_Unlink(DList_tdst_List *list, DList_tdst_Node *node);
// Frees a chain of nodes starting at first (the list header is not touched).
void DList_FreeNodes(DList_tdst_Node *first);
