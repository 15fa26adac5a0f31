/*
 * Builds singly and doubly linked lists whose nodes hold a bare data pointer. Each insert
 * allocates one node, and removal, clearing or unlinking frees nodes but leaves the data to its
 * owner. The functions keep head, tail and count in step, with head and tail both null when a list
 * is empty. DList_FreeNodes is the exception: it sees no header, so its caller has to reset one.
 */
#include "sdk/containers/list.h"

#include "base/memory/allocator.h"

void List_Init(List_tdst_List *list, List_tdpfn_Compare compare) {
    list->pst_Head = nullptr;
    list->pst_Tail = nullptr;
    list->ul_Count = 0;
    list->pfn_Compare = compare;
}

uint32_t List_Insert(List_tdst_List *list, void *data) {
    auto *node = static_cast<List_tdst_Node *>(Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(List_tdst_Node)));
    node->p_Data = data;
    node->pst_Next = nullptr;

    List_tdst_Node *previous = nullptr;
    List_tdst_Node *next = nullptr;
    if (list->pfn_Compare) {
        // With an ascending order, inserting 5 into 3, 5, 8 stops at the old 5 with previous on 3,
        // giving 3, 5, 5, 8. A walk that finds no stop leaves next null and previous on the tail.
        for (next = list->pst_Head; next; previous = next, next = next->pst_Next) {
            if (list->pfn_Compare(node, next) <= 0) break;
        }
    } else {
        previous = list->pst_Tail;
    }
    node->pst_Next = next;
    if (previous) previous->pst_Next = node;
    else list->pst_Head = node;
    if (!next) list->pst_Tail = node;
    return ++list->ul_Count;
}

void List_Remove(List_tdst_List *list, void *data) {
    List_tdst_Node *previous = nullptr;
    for (List_tdst_Node *node = list->pst_Head; node; previous = node, node = node->pst_Next) {
        if (node->p_Data != data) continue;
        if (previous) previous->pst_Next = node->pst_Next;
        else list->pst_Head = node->pst_Next;
        // For a sole node previous is null, so head and tail both end up null.
        if (list->pst_Tail == node) list->pst_Tail = previous;
        list->ul_Count--;
        Mem_Free(node);
        return;
    }
}

void List_Clear(List_tdst_List *list) {
    List_tdst_Node *node = list->pst_Head;
    while (node) {
        // The link is read before the free, since the node is gone afterwards.
        List_tdst_Node *next = node->pst_Next;
        Mem_Free(node);
        node = next;
    }
    list->pst_Head = nullptr;
    list->pst_Tail = nullptr;
    list->ul_Count = 0;
}

DList_tdst_Node *DList_Append(DList_tdst_List *list, void *data) {
    auto *node = static_cast<DList_tdst_Node *>(Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(DList_tdst_Node)));
    node->p_Data = data;
    node->pst_Next = nullptr;
    node->pst_Prev = list->pst_Tail;
    if (list->pst_Tail) list->pst_Tail->pst_Next = node;
    else list->pst_Head = node;
    list->pst_Tail = node;
    list->ul_Count++;
    return node;
}

void DList_Unlink(DList_tdst_List *list, DList_tdst_Node *node) {
    if (node->pst_Prev) node->pst_Prev->pst_Next = node->pst_Next;
    else list->pst_Head = node->pst_Next;
    if (node->pst_Next) node->pst_Next->pst_Prev = node->pst_Prev;
    else list->pst_Tail = node->pst_Prev;
    list->ul_Count--;
    Mem_Free(node);
}

void DList_FreeNodes(DList_tdst_Node *first) {
    while (first) {
        DList_tdst_Node *next = first->pst_Next;
        Mem_Free(first);
        first = next;
    }
}
