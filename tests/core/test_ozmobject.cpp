/*
 * Checks the reference counting of ozmObject. The base class only counts up and down and never
 * frees. A concrete class deletes itself when Release brings its count to zero and the caller
 * passed true. A composite forwards AddRef to its part and releases the part with itself.
 * Destructors that call OZM_CHECK_REFS report, through the ReportWatcher, any references still
 * counted.
 */
#include "engine/core/ozmobject.h"
#include "testsupport/reportwatcher.h"

#include <gtest/gtest.h>

namespace {

// A concrete class as the engine writes them: frees itself at 0 when asked and checks its
// count in its destructor.
class Part : public ozmObject {
public:
    // destroyed_ points at a counter that the test owns, so the test can still see that the
    // destructor ran after the object is gone.
    explicit Part(int* destroyed) : destroyed_(destroyed) {}
    ~Part() override
    {
        // As the tests below show, this reports when refCount is not 0 at destruction, unless
        // checkOnDelete has been set to 0.
        OZM_CHECK_REFS();
        ++*destroyed_;
    }
    int Release(bool destroy) override
    {
        // The base does the counting and returns the new count. Only this override frees, and the
        // count is returned from the local n because the object may be gone by then.
        int n = ozmObject::Release(destroy);
        if (n == 0 && destroy)
            delete this;
        return n;
    }

private:
    int* destroyed_;
};

// A composite that holds one part as many times as it is held itself.
class Whole : public ozmObject {
public:
    explicit Whole(Part* part, int* destroyed) : part_(part), destroyed_(destroyed) {}
    ~Whole() override
    {
        OZM_CHECK_REFS();
        ++*destroyed_;
    }
    int AddRef(int n) override
    {
        if (part_)
            part_->AddRef(n);
        return ozmObject::AddRef(n);
    }
    int Release(bool destroy) override
    {
        int n = ozmObject::Release(destroy);
        // Drops the part by one for each release of the whole, before the whole deletes itself;
        // that is why the part's destructor runs first.
        ozmReleasePart(part_, destroy);
        if (n == 0 && destroy)
            delete this;
        return n;
    }
    Part* part() const { return part_; }

private:
    Part* part_;
    int* destroyed_;
};

TEST(Object, StartsWithOneReferenceAndTheBaseNeverFrees)
{
    ozmObject object;
    EXPECT_EQ(object.refCount, 1);
    EXPECT_EQ(object.checkOnDelete, 1);
    EXPECT_EQ(object.arrayElement, 0);
    EXPECT_EQ(object.registered, 0);
    EXPECT_EQ(object.AddRef(3), 4);
    EXPECT_EQ(object.Release(true), 3);
    // Brings the count to 0 in one release, so the stack object is destroyed with no references
    // left.
    object.refCount = 1;
    EXPECT_EQ(object.Release(true), 0); // still alive: only concrete classes free
    EXPECT_EQ(object.refCount, 0);
}

TEST(Object, ConcreteClassFreesItselfAtZeroOnlyWhenAsked)
{
    zmtest::ReportWatcher watch;
    int destroyed = 0;
    auto* part = new Part(&destroyed);
    EXPECT_EQ(ozmShare(part), part);
    EXPECT_EQ(part->refCount, 2);
    EXPECT_EQ(part->Release(true), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(part->Release(true), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(watch.Messages().empty());

    auto* kept = new Part(&destroyed);
    // The count reaches 0 but nothing is freed; the object stays the caller's to delete.
    EXPECT_EQ(kept->Release(false), 0);
    EXPECT_EQ(destroyed, 1);
    delete kept; // count is 0: no report
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(watch.Messages().empty());
}

TEST(Object, CompositePassesReferencesToItsParts)
{
    zmtest::ReportWatcher watch;
    int destroyed = 0;
    // The new Part starts at 1, and that reference is the one the Whole holds.
    auto* whole = new Whole(new Part(&destroyed), &destroyed);
    Part* part = whole->part();
    EXPECT_EQ(whole->AddRef(2), 3);
    EXPECT_EQ(part->refCount, 3);
    whole->Release(true);
    whole->Release(true);
    EXPECT_EQ(part->refCount, 1);
    EXPECT_EQ(destroyed, 0);
    whole->Release(true); // the part goes first, then the whole
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(watch.Messages().empty());
}

TEST(Object, DestroyingWithReferencesLeftReportsError5AndGoesOn)
{
    zmtest::ReportWatcher watch;
    int destroyed = 0;
    auto* part = new Part(&destroyed);
    part->AddRef(1);
    delete part;
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(watch.Messages().size(), 1u);
    // rfind at position 0 checks that the message starts with the prefix, which names the source
    // file where the check was expanded.
    EXPECT_EQ(watch.Messages()[0].rfind(
                  "Reference count not null while deleting object<tests/core/test_ozmobject.cpp,", 0),
              0u)
        << watch.Messages()[0];
    EXPECT_TRUE(watch.Boxes().empty()) << "a warning asks for a box that the reporter suppresses";

    // With the check off, nothing is reported.
    part = new Part(&destroyed);
    part->checkOnDelete = 0;
    delete part;
    EXPECT_EQ(watch.Messages().size(), 1u);
}

TEST(Object, NoReportWithoutAnEngineObject)
{
    // The check must skip reporting when no engine object exists.
    ASSERT_EQ(gEngine, nullptr);
    int destroyed = 0;
    auto* part = new Part(&destroyed);
    part->AddRef(1);
    delete part; // must not crash with nobody to report to
    EXPECT_EQ(destroyed, 1);
}

} // namespace
