// Reference counting, RefPtr/RefVector and the autorelease pool that every frame drains.
// Objects count their own destruction, so each case sees exactly what was freed and when.
#include "engine/core/ref.h"

#include "engine_test.h"

namespace vk::test {
namespace {

// Tests object lifetime by comparing a static count of live objects with explicit drains of the
// shared pool. The fixture zeroes the count before each of its tests and drains the pool
// afterwards, so leftovers do not reach the next one. The last test lets a whole engine frame do
// the draining instead.
class Counted : public Ref {
public:
    static inline int alive = 0;
    static Counted* create() { return static_cast<Counted*>((new Counted)->autorelease()); }
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

// Autoreleases a fresh Counted from its destructor, as an owner dropping its last holder may.
class Chain : public Ref {
public:
    ~Chain() override { Counted::create(); }
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::alive = 0; }
    void TearDown() override { AutoreleasePool::shared().drain(); }
};

TEST_F(RefTest, PoolFreesWhatNothingRetains) {
    Counted* loose = Counted::create();
    Counted* kept = Counted::create();
    kept->retain();
    EXPECT_EQ(Counted::alive, 2);
    // Autoreleasing adds no reference: the one from creation now belongs to the pool.
    EXPECT_EQ(loose->referenceCount(), 1u);

    AutoreleasePool::shared().drain();
    EXPECT_EQ(Counted::alive, 1) << "only the retained object survives the drain";
    EXPECT_EQ(kept->referenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(RefTest, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
    (new Chain)->autorelease();
    // The drain releases only the entries it found at the start. The Counted made by Chain's
    // destructor becomes a new entry and stays alive until the second drain.
    AutoreleasePool::shared().drain();
    EXPECT_EQ(Counted::alive, 1) << "made by a destructor during the drain";
    EXPECT_EQ(AutoreleasePool::shared().size(), 1u);
    AutoreleasePool::shared().drain();
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(RefTest, EveryAutoreleaseHoldsOneReference) {
    Counted* c = Counted::create();
    // This pays for the second pool entry: the count goes to 2, and the drain releases it twice,
    // down to 0.
    c->retain();
    c->autorelease(); // two pool entries, two references
    AutoreleasePool::shared().drain();
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(RefTest, RefPtrAndRefVectorHoldTheirOwnReferences) {
    Counted* a = Counted::create();
    Counted* b = Counted::create();
    RefPtr<Counted> ptr(a);
    {
        RefVector<Counted> list;
        list.push_back(a);
        list.push_back(b);
        // With the pool's references gone, a is held by ptr and the list, and b by the list alone,
        // so erasing b frees it at once.
        AutoreleasePool::shared().drain();
        EXPECT_EQ(Counted::alive, 2);
        EXPECT_TRUE(list.erase(b));
        EXPECT_FALSE(list.erase(b)) << "erasing what is not there changes nothing";
        EXPECT_EQ(Counted::alive, 1);
        RefPtr<Counted> copy = ptr;
        EXPECT_EQ(a->referenceCount(), 3u) << "ptr, copy and the list";
    }
    // Leaving the block destroyed copy and the list, so only ptr still holds a.
    EXPECT_EQ(a->referenceCount(), 1u);
    ptr.reset();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(RefFrameTest, DirectorStepDrainsThePoolAfterEveryFrame) {
    testing::TestEngine engine;
    CountedNode::alive = 0;
    CountedNode::create();
    Node* kept = CountedNode::create();
    // Taken before the frame, since the drain at its end frees the other node, which nothing
    // holds.
    kept->retain();
    engine.frames(1);
    EXPECT_EQ(CountedNode::alive, 1);
    EXPECT_EQ(AutoreleasePool::shared().size(), 0u);
    kept->release();
    EXPECT_EQ(CountedNode::alive, 0);
}

} // namespace
} // namespace vk::test
