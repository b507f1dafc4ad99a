/*
 * Exercises ozmList, a linked list of named nodes whose payload handling depends on the payload
 * type. Append links a node at the tail and stores a cleaned name, GetAt and Find look nodes up by
 * index and by name, and Remove unlinks one node and destroys it. Payload is a reference-counted
 * ozmObject that logs its own destruction, and Record is a plain struct that counts destructor
 * calls, so tests can see which payloads each kind of node frees. ReportWatcher captures engine
 * reports so that a test can require exactly one error or none at all.
 */
#include "engine/core/ozmlist.h"
#include "testsupport/reportwatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A shared payload that counts its releases and records its destruction.
class Payload : public ozmObject {
public:
    // The log vector is not owned and must outlive the payload, because the destructor appends the
    // name to it.
    Payload(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    ~Payload() override
    {
        OZM_CHECK_REFS();
        log_->push_back(name_);
    }
    // The object deletes itself only when the base release reports a count of 0 and destroy is
    // set; with destroy false it survives at count 0.
    int Release(bool destroy) override
    {
        int n = ozmObject::Release(destroy);
        if (n == 0 && destroy)
            delete this;
        return n;
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// A plain record, destroyed and freed with its node.
struct Record {
    // A single static counter shared by every Record, so each test that reads it resets it to 0
    // first.
    static inline int destroyed = 0;
    ~Record() { ++destroyed; }
    int value = 0;
};

std::vector<std::string> Names(const ozmList<Payload*>& list)
{
    std::vector<std::string> names;
    // A node stored without a name is listed as (none), so tests can still compare the order of
    // names.
    for (auto* node = list.head; node; node = node->next)
        names.emplace_back(node->name.GetText() ? node->name.GetText() : "(none)");
    return names;
}

TEST(List, AppendLinksAtTheTailWithACleanedName)
{
    std::vector<std::string> log;
    ozmList<Payload*> list;
    EXPECT_EQ(list.head, nullptr);
    // The stored name has its quotes and trailing semicolon stripped, so "first"; becomes first; a
    // new node's flags start at 0.
    auto* a = list.Append(new Payload(&log, "a"), "\"first\";");
    EXPECT_EQ(list.head, a);
    EXPECT_EQ(list.tail, a);
    auto* b = list.Append(new Payload(&log, "b"), "second");
    EXPECT_EQ(list.head, a);
    EXPECT_EQ(list.tail, b);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(a->flags, 0u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"first", "second"}));
}

TEST(List, GetAt)
{
    std::vector<std::string> log;
    ozmList<Payload*> list;
    auto* p0 = new Payload(&log, "0");
    auto* p1 = new Payload(&log, "1");
    list.Append(p0, "zero");
    list.Append(p1, "one");
    EXPECT_EQ(list.GetAt(0), p0);
    EXPECT_EQ(list.GetAt(1), p1);
    // Indices past the end or below zero return null rather than a node.
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    // For a value payload, GetAt returns a pointer to the value stored inside the node, which is
    // why the test dereferences it to get 7.
    ozmList<int> embedded;
    embedded.Append(7, "seven");
    ASSERT_NE(embedded.GetAt(0), nullptr);
    EXPECT_EQ(*embedded.GetAt(0), 7);
    EXPECT_EQ(embedded.GetAt(1), nullptr);
}

TEST(List, Find)
{
    ozmList<int> list;
    auto* plain = list.Append(1, "Bip01");
    auto* pathA = list.Append(2, "art/ozm/box.ozm");
    list.Append(3, nullptr); // a node without a name is never found

    // With fileNameOnly set, the folder part of both names is ignored whether it is separated by /
    // or \, but the comparison stays case-sensitive, so box.ozm matches art/ozm/box.ozm while
    // box.OZM does not; empty and null names never match.
    struct Case {
        const char* name;
        bool fileNameOnly;
        ozmListNode<int>* expected;
    } cases[] = {
        {"Bip01", false, plain},
        {"bip01", false, nullptr}, // case matters
        {"BIP01", true, nullptr},
        {"art/ozm/box.ozm", false, pathA},
        {"models\\box.ozm", false, nullptr}, // other folder, whole names differ
        {"models\\box.ozm", true, pathA},    // same file name
        {"box.ozm", true, pathA},
        {"box.OZM", true, nullptr},
        {"", false, nullptr},
        {nullptr, false, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.Find(c.name, c.fileNameOnly), c.expected)
            << (c.name ? c.name : "(null)") << " fileNameOnly " << c.fileNameOnly;

    ozmList<int> empty;
    EXPECT_EQ(empty.Find("x", false), nullptr);
}

TEST(List, FindReturnsTheFirstOfEqualNames)
{
    ozmList<int> list;
    auto* first = list.Append(1, "same");
    list.Append(2, "same");
    // Equal names are allowed, and the search stops at the first one in list order.
    EXPECT_EQ(list.Find("same", false), first);
}

TEST(List, RemovingAMiddleNodeDestroysOnlyThatNode)
{
    zmtest::ReportWatcher watch;
    std::vector<std::string> log;
    ozmList<Payload*> list;
    list.Append(new Payload(&log, "a"), "a");
    auto* b = list.Append(new Payload(&log, "b"), "b");
    auto* c = list.Append(new Payload(&log, "c"), "c");
    // Only b appears in the log, so Remove must detach the node from its successor before
    // destroying it: deleting a node destroys every node after it, as a later test shows.
    list.Remove(b);
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.head->next, c);

    list.Remove(c); // the tail: its predecessor becomes the tail
    EXPECT_EQ(list.tail, list.head);
    EXPECT_EQ(list.head->next, nullptr);
    list.Remove(list.head); // the only node
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    // The log records destructions in removal order: b, then c, then a.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_TRUE(watch.Messages().empty());
}

TEST(List, RemovingANodeOfAnotherListReportsError9AndChangesNothing)
{
    zmtest::ReportWatcher watch;
    ozmList<int> list;
    ozmList<int> other;
    list.Append(1, "a");
    auto* stranger = other.Append(2, "b");
    // The stranger belongs to another list, so Remove raises one report starting with "Not found
    // in list<engine/core/ozmlist.h," and leaves both lists unchanged.
    list.Remove(stranger);
    ASSERT_EQ(watch.Messages().size(), 1u);
    EXPECT_EQ(watch.Messages()[0].rfind("Not found in list<engine/core/ozmlist.h,", 0), 0u)
        << watch.Messages()[0];
    EXPECT_EQ(list.head, list.tail);
    EXPECT_EQ(other.head, stranger);
    EXPECT_EQ(*list.GetAt(0), 1);

    // A null node or an empty list: nothing, and nothing reported.
    list.Remove(nullptr);
    ozmList<int> empty;
    empty.Remove(stranger);
    EXPECT_EQ(watch.Messages().size(), 1u);
}

TEST(List, DestroyingTheHeadDestroysEveryFollowingNode)
{
    std::vector<std::string> log;
    ozmList<Payload*> list;
    list.Append(new Payload(&log, "a"), "a");
    list.Append(new Payload(&log, "b"), "b");
    list.Append(new Payload(&log, "c"), "c");
    // Deleting the head node destroys it and then every node after it, in order a, b, c; head and
    // tail are then cleared by hand because both point at freed nodes.
    delete list.head;
    list.head = list.tail = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(List, PayloadsByKind)
{
    zmtest::ReportWatcher watch;
    std::vector<std::string> log;
    auto* shared = new Payload(&log, "shared");
    auto* kept = new Payload(&log, "kept");
    Record::destroyed = 0;
    {
        ozmList<Payload*> objects;
        objects.Append(ozmShare(shared), "shared"); // the list holds one of two references
        auto* node = objects.Append(kept, "kept");
        // This node is flagged to keep its payload, so destroying the list leaves kept at its
        // single reference.
        node->flags = kOzmNodeKeepPayload;
        // A node with a null payload is destroyed without releasing anything or raising a report.
        objects.Append(nullptr, "empty");

        ozmList<Record*> records;
        records.Append(new Record, "r1");
        records.Append(new Record, "r2");
    }
    // Record pointers are deleted along with their nodes, so both records are destroyed when the
    // list goes out of scope.
    EXPECT_EQ(Record::destroyed, 2);
    EXPECT_TRUE(log.empty()) << "neither the shared nor the kept object may be freed";
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(kept->refCount, 1);
    // Each payload now holds its last reference, so these releases free them, and the log shows
    // them in release order.
    shared->Release(true);
    kept->Release(true);
    EXPECT_EQ(log, (std::vector<std::string>{"shared", "kept"}));
    EXPECT_TRUE(watch.Messages().empty());
}

TEST(List, AMillionNodesAreDestroyedWithoutDeepRecursion)
{
    Record::destroyed = 0;
    ozmList<Record*> list;
    for (int i = 0; i < 1000000; ++i)
        list.Append(new Record, nullptr);
    delete list.head; // the node destructor walks the chain
    list.head = list.tail = nullptr;
    EXPECT_EQ(Record::destroyed, 1000000);

    ozmList<int> cleared;
    for (int i = 0; i < 1000000; ++i)
        cleared.Append(i, nullptr);
    cleared.Clear();
    EXPECT_EQ(cleared.head, nullptr);
    EXPECT_EQ(cleared.tail, nullptr);
}

} // namespace
