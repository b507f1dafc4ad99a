// Intrusive doubly-linked lists.
//
// ozmLinkList<T> links elements that carry their own prev and next pointers (members named
// prev and next by default). The list owns its elements: Remove, RemoveAt and Clear hand each
// element to DeleteElement, whose base form deletes it when the flag is set; lists of
// reference-counted elements override DeleteElement to release instead. With the flag false an
// element is only unlinked and belongs to the caller again.
//
// The destructor runs Clear. A derived list whose DeleteElement differs from the base must
// call Clear in its own destructor: by the time the base destructor runs, only the base
// disposal is left.
//
// ozmPtrList<Node> is the same list over small separately allocated nodes whose links are
// their first two fields.
//
// Not locked; one thread. An element is in at most one list at a time through these links.
#pragma once

#include <cstdint>

template <class T, T* T::*Prev = &T::prev, T* T::*Next = &T::next> class ozmLinkList {
public:
    ozmLinkList() = default;
    virtual ~ozmLinkList() { Clear(); }
    ozmLinkList(const ozmLinkList&) = delete;
    ozmLinkList& operator=(const ozmLinkList&) = delete;

    // Disposes of an element leaving the list: deleted when flag is set.
    virtual void DeleteElement(T* element, bool flag)
    {
        if (flag && element)
            delete element;
    }

    // Links element (whose links must be null) at the tail.
    virtual T* Append(T* element)
    {
        LinkAtEnd(element);
        ++count;
        return element;
    }

    // Removes the element at index (from 0); an index outside 0..count-1 removes nothing.
    virtual void RemoveAt(int index, bool flag)
    {
        T* element = nullptr;
        if (index >= 0 && index < count) {
            element = head;
            for (int i = 0; element && i < index; ++i)
                element = element->*Next;
        }
        Remove(element, flag);
    }

    // Unlinks element, which must belong to this list, and hands it to DeleteElement.
    virtual void Remove(T* element, bool flag)
    {
        if (!element)
            return;
        Unlink(element);
        DeleteElement(element, flag);
        --count;
    }

    // Links element before `before`; a null `before` appends.
    virtual T* InsertBefore(T* element, T* before)
    {
        if (!before)
            return Append(element);
        LinkBefore(element, before);
        ++count;
        return element;
    }

    // Links element after `after`; a null `after` makes it the new head.
    virtual T* InsertAfter(T* element, T* after)
    {
        if (!after) {
            if (head)
                LinkBefore(element, head);
            else
                LinkAtEnd(element);
        } else if (T* following = after->*Next) {
            LinkBefore(element, following);
        } else {
            LinkAtEnd(element);
        }
        ++count;
        return element;
    }

    // Exchanges the places of two elements of this list.
    virtual void Swap(T* a, T* b)
    {
        if (!a || !b || a == b)
            return;
        if (a->*Next == b) {
            Unlink(b);
            LinkBefore(b, a);
        } else if (b->*Next == a) {
            Unlink(a);
            LinkBefore(a, b);
        } else {
            T* afterA = a->*Next;
            T* afterB = b->*Next;
            Unlink(a);
            Unlink(b);
            PlaceBefore(a, afterB);
            PlaceBefore(b, afterA);
        }
    }

    // Unlinks every element and deletes it (DeleteElement with the flag set).
    void Clear()
    {
        T* element = head;
        while (element) {
            T* following = element->*Next;
            element->*Prev = nullptr;
            element->*Next = nullptr;
            DeleteElement(element, true);
            element = following;
        }
        head = tail = nullptr;
        count = 0;
    }

    int32_t count = 0;
    T* head = nullptr;
    T* tail = nullptr;

private:
    void Unlink(T* element)
    {
        T* before = element->*Prev;
        T* after = element->*Next;
        if (before)
            before->*Next = after;
        else
            head = after;
        if (after)
            after->*Prev = before;
        else
            tail = before;
        element->*Prev = nullptr;
        element->*Next = nullptr;
    }

    void LinkBefore(T* element, T* before)
    {
        T* previous = before->*Prev;
        element->*Prev = previous;
        element->*Next = before;
        before->*Prev = element;
        if (previous)
            previous->*Next = element;
        else
            head = element;
    }

    void LinkAtEnd(T* element)
    {
        element->*Prev = tail;
        element->*Next = nullptr;
        if (tail)
            tail->*Next = element;
        else
            head = element;
        tail = element;
    }

    void PlaceBefore(T* element, T* before)
    {
        if (before)
            LinkBefore(element, before);
        else
            LinkAtEnd(element);
    }
};

// The node list: the same list over nodes whose first two fields are prev and next.
template <class Node> class ozmPtrList : public ozmLinkList<Node> {
};
