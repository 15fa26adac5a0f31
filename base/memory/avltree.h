// Intrusive AVL trees keyed by unsigned 32-bit values.
//
// The nodes live inside the records they order (free extents, packed runs,
// metapage records); the tree only links them. Two node shapes share one
// algorithm: AvlNode32 keeps its links as 32-bit words (the node lies in the
// low arena, so its address fits) and is five words long; AvlNodeNative keeps
// native pointers for records of the C heap. A node whose key equals existing
// keys goes before them. The tree keeps its first and last node and its count.
// The balance byte holds the node's height. No locking: owners hold theirs.
//
// A tree may keep a value per node summarising the node's subtree (say, the
// largest of some field of the records below it): its Augment type recomputes
// a node's value from the node's record and its children, and the tree calls
// it wherever a subtree changes shape. The value lives in the record, so the
// node shapes stay the same; after a change to what a node's value depends
// on, the owner calls Refresh.
#pragma once

#include "base/memory/address32.h"

#include <cstdint>
#include <type_traits>

struct AvlNode32 {
    uint32_t parent, left, right;
    uint32_t key;
    uint8_t height;
    uint8_t spare;
};
static_assert(sizeof(AvlNode32) == 20, "two nodes must fit a 40-byte extent");

struct AvlTree32 {
    uint32_t root, first, last;
    uint32_t count;
};

struct AvlNodeNative {
    AvlNodeNative *parent, *left, *right;
    uint32_t key;
    uint8_t height;
};

struct AvlTreeNative {
    AvlNodeNative *root, *first, *last;
    uint32_t count;
};

template <class Node> struct AvlLinks;

template <> struct AvlLinks<AvlNode32> {
    using Link = uint32_t;
    using Tree = AvlTree32;
    static AvlNode32 *Get(uint32_t link) { return Mem_WordTo<AvlNode32>(link); }
    static uint32_t Put(AvlNode32 *node) { return Mem_PtrToWord(node); }
};

template <> struct AvlLinks<AvlNodeNative> {
    using Link = AvlNodeNative *;
    using Tree = AvlTreeNative;
    static AvlNodeNative *Get(AvlNodeNative *link) { return link; }
    static AvlNodeNative *Put(AvlNodeNative *node) { return node; }
};

// The augment of trees that keep no subtree value.
struct AvlNoAugment {
    template <class Node> static void Update(Node *) {}
};

template <class Node, class Augment = AvlNoAugment> class Avl {
    using L = AvlLinks<Node>;
    using Tree = typename L::Tree;

public:
    static void Init(Tree &tree) { tree = Tree{}; }
    static Node *Root(const Tree &t) { return L::Get(t.root); }
    static Node *First(const Tree &t) { return L::Get(t.first); }
    static Node *Last(const Tree &t) { return L::Get(t.last); }
    static Node *Left(const Node *n) { return L::Get(n->left); }
    static Node *Right(const Node *n) { return L::Get(n->right); }
    static Node *Parent(const Node *n) { return L::Get(n->parent); }

    static Node *Next(const Node *n) {
        if (Node *r = Right(n)) {
            while (Node *l = Left(r)) r = l;
            return r;
        }
        Node *p = Parent(n);
        while (p && Right(p) == n) {
            n = p;
            p = Parent(p);
        }
        return p;
    }

    static Node *Prev(const Node *n) {
        if (Node *l = Left(n)) {
            while (Node *r = Right(l)) l = r;
            return l;
        }
        Node *p = Parent(n);
        while (p && Left(p) == n) {
            n = p;
            p = Parent(p);
        }
        return p;
    }

    // First node whose key is at least key (the latest filed among equals).
    static Node *LowerBound(const Tree &t, uint32_t key) {
        Node *n = Root(t), *best = nullptr;
        while (n) {
            if (n->key >= key) {
                best = n;
                n = Left(n);
            } else {
                n = Right(n);
            }
        }
        return best;
    }

    // First node whose key is above key.
    static Node *UpperBound(const Tree &t, uint32_t key) {
        Node *n = Root(t), *best = nullptr;
        while (n) {
            if (n->key > key) {
                best = n;
                n = Left(n);
            } else {
                n = Right(n);
            }
        }
        return best;
    }

    // Last node whose key is below key.
    static Node *Below(const Tree &t, uint32_t key) {
        Node *n = Root(t), *best = nullptr;
        while (n) {
            if (n->key < key) {
                best = n;
                n = Right(n);
            } else {
                n = Left(n);
            }
        }
        return best;
    }

    static void Insert(Tree &t, Node *node, uint32_t key) {
        node->key = key;
        node->left = node->right = L::Put(nullptr);
        Update(node);
        Node *parent = nullptr;
        Node *n = Root(t);
        bool left = false;
        while (n) {
            parent = n;
            left = key <= n->key;
            n = left ? Left(n) : Right(n);
        }
        node->parent = L::Put(parent);
        if (!parent) t.root = L::Put(node);
        else if (left) parent->left = L::Put(node);
        else parent->right = L::Put(node);
        if (!t.count || key <= First(t)->key) t.first = L::Put(node);
        if (!t.count || key > Last(t)->key) t.last = L::Put(node);
        ++t.count;
        Rebalance(t, parent);
    }

    static void Remove(Tree &t, Node *node) {
        if (L::Get(t.first) == node) t.first = L::Put(Next(node));
        if (L::Get(t.last) == node) t.last = L::Put(Prev(node));
        Node *parent = Parent(node);
        Node *fix;
        if (Left(node) && Right(node)) {
            Node *s = Right(node);
            while (Left(s)) s = Left(s);
            if (Parent(s) == node) {
                fix = s;
            } else {
                fix = Parent(s);
                fix->left = s->right;
                if (Node *r = Right(s)) r->parent = L::Put(fix);
                s->right = node->right;
                Right(node)->parent = L::Put(s);
            }
            s->left = node->left;
            Left(node)->parent = L::Put(s);
            s->height = node->height;
            ReplaceChild(t, parent, node, s);
        } else {
            Node *child = Left(node) ? Left(node) : Right(node);
            ReplaceChild(t, parent, node, child);
            fix = parent;
        }
        --t.count;
        Rebalance(t, fix);
    }

    // Changes a node's key, moving it only when the order requires it (a
    // smaller key can only pass its predecessor, a larger one its successor).
    static void Rekey(Tree &t, Node *node, uint32_t key) {
        bool smaller = key < node->key;
        Node *passed = smaller ? Prev(node) : key > node->key ? Next(node) : nullptr;
        if (passed && (smaller ? passed->key > key : passed->key < key)) {
            Remove(t, node);
            Insert(t, node, key);
        } else {
            node->key = key;
            Refresh(node);
        }
    }

    // Recomputes the subtree values of n and of its ancestors.
    static void Refresh(Node *n) {
        if constexpr (!std::is_same_v<Augment, AvlNoAugment>)
            for (; n; n = Parent(n)) Augment::Update(n);
    }

private:
    static int Height(const Node *n) { return n ? n->height : 0; }
    static void Update(Node *n) {
        int l = Height(Left(n)), r = Height(Right(n));
        n->height = static_cast<uint8_t>((l > r ? l : r) + 1);
        Augment::Update(n);
    }

    static void ReplaceChild(Tree &t, Node *parent, Node *old, Node *child) {
        if (child) child->parent = L::Put(parent);
        if (!parent) t.root = L::Put(child);
        else if (Left(parent) == old) parent->left = L::Put(child);
        else parent->right = L::Put(child);
    }

    // Turns n's right child into the subtree root; returns it.
    static Node *RotateLeft(Tree &t, Node *n) {
        Node *r = Right(n);
        n->right = r->left;
        if (Node *rl = Left(r)) rl->parent = L::Put(n);
        ReplaceChild(t, Parent(n), n, r);
        r->left = L::Put(n);
        n->parent = L::Put(r);
        Update(n);
        Update(r);
        return r;
    }

    static Node *RotateRight(Tree &t, Node *n) {
        Node *l = Left(n);
        n->left = l->right;
        if (Node *lr = Right(l)) lr->parent = L::Put(n);
        ReplaceChild(t, Parent(n), n, l);
        l->right = L::Put(n);
        n->parent = L::Put(l);
        Update(n);
        Update(l);
        return l;
    }

    // Restores heights and balance from n up to the root. Without subtree
    // values the walk ends at the first balanced node whose height did not
    // change, as nothing above it depends on the change.
    static void Rebalance(Tree &t, Node *n) {
        while (n) {
            int height = n->height;
            Update(n);
            int balance = Height(Left(n)) - Height(Right(n));
            if (balance > 1) {
                if (Height(Left(Left(n))) < Height(Right(Left(n)))) RotateLeft(t, Left(n));
                n = RotateRight(t, n);
            } else if (balance < -1) {
                if (Height(Right(Right(n))) < Height(Left(Right(n)))) RotateRight(t, Right(n));
                n = RotateLeft(t, n);
            } else if (std::is_same_v<Augment, AvlNoAugment> && n->height == height) {
                return;
            }
            n = Parent(n);
        }
    }
};
