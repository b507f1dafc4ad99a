/*
 * Tests an intrusive doubly linked list of managed objects and the manager that owns it. Each test
 * object writes every call it receives into a shared log, so a test can check the exact order of
 * update, render, release and delete calls. A helper walks the list forwards from head and
 * backwards from tail to check that the next and prev links agree. The manager updates and renders
 * only objects whose active flag is set. In the cases shown, clearing or destroying it calls
 * release on each object before deleting any of them.
 */
#include "app/project/objectmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes what happens to it into a shared log.
class LoggedObject : public ManagedObject {
public:
    LoggedObject(std::string n, std::vector<std::string>& log) : name(std::move(n)), log_(log) {}
    ~LoggedObject() override { log_.push_back("delete " + name); }
    void Update() override { log_.push_back("update " + name); }
    // The comma operator runs the void push_back and then yields true, so the render is logged and
    // reported as a success in one expression.
    bool Render() override { return log_.push_back("render " + name), true; }
    void Release() override { log_.push_back("release " + name); }

    std::string name;

private:
    // A reference, so the log must outlive the object: the tests declare it before the manager so
    // deletions during the manager's destruction can still be recorded.
    std::vector<std::string>& log_;
};

// Builds the name sequence twice, head to tail by appending and tail to head by prepending. A
// broken next or prev link makes the two strings differ and fails the check, even when the forward
// order alone looks right.
std::string Order(const ObjectList& list)
{
    std::string out;
    for (ManagedObject* e = list.head; e; e = e->next)
        out += static_cast<LoggedObject*>(e)->name;
    std::string back;
    for (ManagedObject* e = list.tail; e; e = e->prev)
        back.insert(0, static_cast<LoggedObject*>(e)->name);
    EXPECT_EQ(out, back) << "forward and backward links disagree";
    return out;
}

TEST(ObjectManager, EmptyManagerUpdatesAndRendersNothing)
{
    ObjectManager m;
    m.UpdateActive();
    EXPECT_TRUE(m.RenderActive());
    m.ReleaseAll();
    EXPECT_EQ(m.List().count, 0);
}

TEST(ObjectManager, UpdatesAndRendersActiveObjectsThenReleasesAll)
{
    std::vector<std::string> log;
    {
        ObjectManager m;
        auto* a = new LoggedObject("a", log);
        auto* b = new LoggedObject("b", log);
        m.List().Append(a);
        m.List().Append(b);
        // Cleared after appending, so b stays in the list but the update and render passes skip
        // it: only a's calls appear in the log below.
        b->active = false;
        m.UpdateActive();
        EXPECT_TRUE(m.RenderActive());
        EXPECT_EQ(log, (std::vector<std::string>{"update a", "render a"}));
        log.clear();
        m.Clear();
        EXPECT_EQ(log, (std::vector<std::string>{"release a", "release b", "delete a", "delete b"}));
        EXPECT_EQ(m.List().count, 0);
        EXPECT_EQ(m.List().head, nullptr);
        EXPECT_EQ(m.List().tail, nullptr);
        log.clear();
        // Left in the manager on purpose, so the end of the scope shows that the destructor
        // releases and deletes what is still listed.
        m.List().Append(new LoggedObject("c", log));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"release c", "delete c"})) << "the destructor releases too";
}

TEST(ObjectList, SwapHandlesNeighboursAndEnds)
{
    struct Case {
        int a, b;
        const char* after;
    };
    // Each case swaps positions a and b of the list a, b, c, d and gives the order that must
    // result, for example 0 and 3 swaps both ends (head and tail must change) into dbca. The list
    // covers neighbours in either argument order, middle items, and swapping an item with itself,
    // which leaves abcd.
    const Case cases[] = {
        {0, 1, "bacd"}, {1, 0, "bacd"}, {2, 3, "abdc"}, {0, 3, "dbca"},
        {1, 3, "adcb"}, {0, 2, "cbad"}, {1, 1, "abcd"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        ObjectList list;
        std::vector<LoggedObject*> e;
        for (const char* n : {"a", "b", "c", "d"})
            e.push_back(static_cast<LoggedObject*>(list.Append(new LoggedObject(n, log))));
        list.Swap(e[static_cast<size_t>(c.a)], e[static_cast<size_t>(c.b)]);
        EXPECT_EQ(Order(list), c.after) << c.a << "<->" << c.b;
        EXPECT_EQ(list.count, 4);
    }
}

TEST(ObjectList, InsertAndRemove)
{
    std::vector<std::string> log;
    ObjectList list;
    auto* a = list.Append(new LoggedObject("a", log));
    // With a null anchor InsertAfter puts the item at the head and InsertBefore puts it at the
    // tail, which gives the order hmat checked below.
    list.InsertAfter(new LoggedObject("h", log), nullptr);
    list.InsertBefore(new LoggedObject("t", log), nullptr);
    auto* m = list.InsertBefore(new LoggedObject("m", log), a);
    EXPECT_EQ(Order(list), "hmat");
    // Only four items are listed, so index 7 matches nothing.
    list.RemoveAt(7, true);
    EXPECT_EQ(Order(list), "hmat") << "an index past the end removes nothing";
    // False unlinks m without deleting it, so the log stays empty and the test must delete m
    // itself.
    list.Remove(m, false);
    EXPECT_TRUE(log.empty()) << "kept, not deleted";
    delete m;
    // True deletes the head h as it is removed, which logs after the explicit delete of m.
    list.RemoveAt(0, true);
    EXPECT_EQ(Order(list), "at");
    EXPECT_EQ(log, (std::vector<std::string>{"delete m", "delete h"}));
}

} // namespace
