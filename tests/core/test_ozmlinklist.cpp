/*
 * Exercises the intrusive doubly linked list template, whose elements carry their own prev and
 * next pointers. Each test builds a list with Append and the insert calls, changes it, and then
 * checks head, tail, count and every back link through Values, so one broken link anywhere fails
 * the test. Element bumps an optional counter in its destructor, which lets the tests tell removal
 * that deletes an element from removal that only unlinks it. A derived list overrides
 * DeleteElement to show that Clear and Remove dispose of elements through that virtual hook.
 */
#include "engine/core/ozmlinklist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list only needs public prev and next pointers, both null while the element is unlinked;
// freedCount, when set, lets a test count how many elements the list deleted.
struct Element {
    explicit Element(int v, int* freed = nullptr) : value(v), freedCount(freed) {}
    ~Element()
    {
        if (freedCount)
            ++*freedCount;
    }
    int value;
    int* freedCount;
    Element* prev = nullptr;
    Element* next = nullptr;
};

using List = ozmLinkList<Element>;

// Values head to tail, checking on the way that the back links and the tail agree.
std::vector<int> Values(const List& list)
{
    std::vector<int> values;
    const Element* last = nullptr;
    // Walks forward links only, so each element's prev must be the element visited just before it,
    // and null for the head.
    for (const Element* e = list.head; e; e = e->next) {
        EXPECT_EQ(e->prev, last) << "back link of " << e->value;
        values.push_back(e->value);
        last = e;
    }
    // After the walk, last is the final element, or null for an empty list, so this also requires
    // an empty list to have a null tail.
    EXPECT_EQ(list.tail, last);
    EXPECT_EQ(list.count, static_cast<int>(values.size()));
    return values;
}

TEST(LinkList, AppendAndInsert)
{
    List list;
    Element* a = list.Append(new Element(1));
    Element* c = list.Append(new Element(3));
    list.InsertBefore(new Element(2), c);
    list.InsertBefore(new Element(0), a); // before the head: new head
    list.InsertAfter(new Element(4), c);  // after the tail: new tail
    // A null anchor puts InsertAfter's element at the head and InsertBefore's at the tail, which
    // gives -1 first and 5 last; 6 then follows 5 as the new tail.
    list.InsertAfter(new Element(-1), nullptr);
    list.InsertBefore(new Element(5), nullptr);
    list.InsertAfter(new Element(6), list.tail);
    EXPECT_EQ(Values(list), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6}));
}

TEST(LinkList, InsertAfterNullOnAnEmptyListMakesHeadAndTail)
{
    List list;
    Element* e = list.InsertAfter(new Element(1), nullptr);
    EXPECT_EQ(list.head, e);
    EXPECT_EQ(list.tail, e);
    EXPECT_EQ(list.count, 1);

    List other;
    e = other.InsertBefore(new Element(2), nullptr);
    EXPECT_EQ(other.head, e);
    EXPECT_EQ(other.tail, e);
}

TEST(LinkList, RemoveAtOutsideTheListRemovesNothing)
{
    int freed = 0;
    List list;
    for (int v = 0; v < 3; ++v)
        list.Append(new Element(v, &freed));
    // Index 3 equals the count, one past the last element, and -1 and 100 are also out of range;
    // freed staying 0 shows that none of these calls deleted anything.
    for (int index : {3, -1, 100})
        list.RemoveAt(index, true);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(freed, 0);

    List empty;
    empty.RemoveAt(0, true);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.head, nullptr);
}

TEST(LinkList, RemoveWithAndWithoutDisposal)
{
    int freed = 0;
    List list;
    for (int v = 0; v < 4; ++v)
        list.Append(new Element(v, &freed));
    // Removes the element holding value 1 and deletes it, so its destructor raises freed from 0 to
    // 1.
    list.RemoveAt(1, true);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 2, 3}));

    Element* kept = list.tail;
    list.Remove(kept, false); // only unlinked: the caller owns it again
    EXPECT_EQ(freed, 1);
    // Remove also resets the removed element's own links, so it can be appended again without
    // stale pointers into the list.
    EXPECT_EQ(kept->prev, nullptr);
    EXPECT_EQ(kept->next, nullptr);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 2}));
    list.Append(kept); // and can be linked again
    EXPECT_EQ(Values(list), (std::vector<int>{0, 2, 3}));

    // A null element with disposal requested is ignored and the count stays at 3.
    list.Remove(nullptr, true);
    EXPECT_EQ(list.count, 3);
}

TEST(LinkList, RemovingTheOnlyElementEmptiesTheList)
{
    List list;
    list.Append(new Element(1));
    list.RemoveAt(0, true);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST(LinkList, ClearAndDestructionFreeEveryElement)
{
    int freed = 0;
    {
        List list;
        for (int v = 0; v < 5; ++v)
            list.Append(new Element(v, &freed));
        // Clear deletes all five elements and resets head, tail and count, yet the list stays
        // usable; the three elements appended afterwards are deleted when the list goes out of
        // scope, bringing freed to 5 + 3 = 8.
        list.Clear();
        EXPECT_EQ(freed, 5);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(list.tail, nullptr);
        for (int v = 0; v < 3; ++v)
            list.Append(new Element(v, &freed));
    }
    EXPECT_EQ(freed, 8);
}

// A list whose elements are shared: leaving the list drops a reference instead of deleting.
struct Shared {
    int refs = 1;
    Shared* prev = nullptr;
    Shared* next = nullptr;
};
// A virtual call made from a base-class destructor does not reach a derived override, so this
// destructor calls Clear itself while SharedList is still the dynamic type.
class SharedList : public ozmLinkList<Shared> {
public:
    ~SharedList() override { Clear(); }
    // With flag false (unlink only) or a null element nothing happens; otherwise one reference is
    // dropped and the element is never deleted.
    void DeleteElement(Shared* element, bool flag) override
    {
        if (flag && element)
            --element->refs;
    }
};

TEST(LinkList, DerivedDisposalIsUsedByClearAndRemove)
{
    // The elements live on the stack, so the list must never delete them; each ends at refs 0,
    // released exactly once: a by Remove and b by the Clear in the destructor.
    Shared a, b;
    {
        SharedList list;
        list.Append(&a);
        list.Append(&b);
        list.Remove(&a, true);
        EXPECT_EQ(a.refs, 0);
    }
    EXPECT_EQ(b.refs, 0);
}

TEST(LinkList, SwapKeepsTheListConsistent)
{
    // Each case swaps the elements at positions a and b of the list 0..4 and gives the order
    // expected afterwards; swapping an element with itself must leave the order unchanged.
    struct Case {
        int a, b;
        std::vector<int> expected;
    } cases[] = {
        {0, 4, {4, 1, 2, 3, 0}}, // head and tail
        {1, 2, {0, 2, 1, 3, 4}}, // neighbours
        {2, 1, {0, 2, 1, 3, 4}}, // neighbours, other order
        {0, 2, {2, 1, 0, 3, 4}}, {3, 4, {0, 1, 2, 4, 3}}, {2, 2, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        List list;
        std::vector<Element*> elements;
        for (int v = 0; v < 5; ++v)
            elements.push_back(list.Append(new Element(v)));
        list.Swap(elements[c.a], elements[c.b]);
        EXPECT_EQ(Values(list), c.expected) << "swap " << c.a << " " << c.b;
    }
    // In a two-element list the swapped elements are head, tail and neighbours at once, and they
    // are passed tail first.
    List two;
    Element* x = two.Append(new Element(1));
    Element* y = two.Append(new Element(2));
    two.Swap(y, x);
    EXPECT_EQ(Values(two), (std::vector<int>{2, 1}));
}

struct Node {
    Node* prev = nullptr;
    Node* next = nullptr;
    std::string payload;
};

// The list is used with a node type that has only prev, next and a payload; disposing of the
// second node must leave a as the tail with a null next.
TEST(PtrList, ListsNodesAndFreesThem)
{
    ozmPtrList<Node> list;
    auto* a = list.Append(new Node{nullptr, nullptr, "a"});
    list.Append(new Node{nullptr, nullptr, "b"});
    list.RemoveAt(1, true);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.tail, a);
    EXPECT_EQ(a->next, nullptr);
}

// A release that recursed once per element could exhaust the stack on a chain of a million, so
// Clear has to free all of them and reach exactly 1000000.
TEST(LinkList, AMillionElementsClearWithoutDeepRecursion)
{
    int freed = 0;
    List list;
    for (int v = 0; v < 1000000; ++v)
        list.Append(new Element(v, &freed));
    list.Clear();
    EXPECT_EQ(freed, 1000000);
}

} // namespace
