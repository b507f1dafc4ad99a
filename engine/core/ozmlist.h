// The named singly-linked list.
//
// An ozmList<T> owns its nodes. Each node carries a name token, a payload and the link to the
// next node. The payload is either a pointer (T = X*) or a record embedded in the node (any
// other T). What happens to a payload when its node is destroyed depends on its type:
//   - a pointer to an ozmObject is released (Release(true)), unless the node's flags are
//     kOzmNodeKeepPayload: the list then only refers to the object;
//   - a pointer to any other record is destroyed and freed;
//   - an embedded payload is destroyed with the node.
//
// Destroying a node destroys every node that follows it, so destroying the head empties the
// list (the owner then sets head and tail to null; Clear does all of it). The chain is walked
// in a loop, never by recursion, so a list of any length can be destroyed.
//
// Not locked; one thread.
#pragma once

#include "engine/core/ozmerror.h"
#include "engine/core/ozmfilename.h"
#include "engine/core/ozmobject.h"
#include "engine/core/ozmtoken.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Node flag: the payload is not released with the node.
constexpr uint32_t kOzmNodeKeepPayload = 2;

template <class T> struct ozmListPayload {
    // Embedded payloads are destroyed with their node.
    static void Dispose(T&, uint32_t) {}
};

template <class T> struct ozmListPayload<T*> {
    static void Dispose(T*& payload, uint32_t flags)
    {
        if (!payload || flags == kOzmNodeKeepPayload)
            return;
        if constexpr (std::is_base_of_v<ozmObject, T>)
            payload->Release(true);
        else
            delete payload;
        payload = nullptr;
    }
};

template <class T> struct ozmListNode {
    ozmListNode() = default;
    ozmListNode(const ozmListNode&) = delete;
    ozmListNode& operator=(const ozmListNode&) = delete;

    // Disposes of the payload, then destroys every following node.
    ~ozmListNode()
    {
        ozmListPayload<T>::Dispose(payload, flags);
        ozmListNode* node = next;
        next = nullptr;
        while (node) {
            ozmListNode* following = node->next;
            node->next = nullptr; // so its destructor does not walk on
            delete node;
            node = following;
        }
    }

    ozmToken name;
    T payload{};
    ozmListNode* next = nullptr;
    uint32_t flags = 0;
};

template <class T> class ozmList {
public:
    using Node = ozmListNode<T>;

    ozmList() = default;
    ~ozmList() { Clear(); }
    ozmList(const ozmList&) = delete;
    ozmList& operator=(const ozmList&) = delete;

    // Links a new node with payload and a token made from name at the tail.
    Node* Append(T payload, const char* name)
    {
        Node* node = new Node;
        node->payload = std::move(payload);
        node->name.Set(name);
        if (!head) {
            head = tail = node;
        } else {
            tail->next = node;
            tail = node;
        }
        return node;
    }

    // First node whose name equals name exactly (case-sensitive). With fileNameOnly both names
    // are compared from their file-name start, so folders do not matter.
    Node* Find(const char* name, bool fileNameOnly) const
    {
        if (!name || !head)
            return nullptr;
        const char* key = fileNameOnly ? name + FindFileNameStart(name) : name;
        for (Node* node = head; node; node = node->next) {
            const char* text = node->name.GetText();
            if (!text)
                continue;
            if (fileNameOnly)
                text += FindFileNameStart(text);
            if (std::strcmp(text, key) == 0)
                return node;
        }
        return nullptr;
    }

    // The payload at index (from 0), or null past the end. Embedded payloads are returned by
    // address.
    auto GetAt(int index) const
    {
        Node* node = index < 0 ? nullptr : head;
        for (int i = 0; node && i < index; ++i)
            node = node->next;
        if constexpr (std::is_pointer_v<T>)
            return node ? node->payload : static_cast<T>(nullptr);
        else
            return node ? &node->payload : static_cast<T*>(nullptr);
    }

    // Unlinks and destroys node (that node only). A node not in the list is reported (error 9)
    // and nothing changes.
    void Remove(Node* node)
    {
        if (!node || !head)
            return;
        Node* previous = nullptr;
        Node* current = head;
        while (current && current != node) {
            previous = current;
            current = current->next;
        }
        if (!current) {
            OZM_REPORT(OZM_E_NOT_IN_LIST, OZM_WARNING);
            return;
        }
        if (previous)
            previous->next = node->next;
        else
            head = node->next;
        if (tail == node)
            tail = previous;
        node->next = nullptr;
        delete node;
    }

    // Destroys every node.
    void Clear()
    {
        delete head;
        head = tail = nullptr;
    }

    Node* head = nullptr;
    Node* tail = nullptr;
};
