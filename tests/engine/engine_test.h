// Fixtures shared by the engine core tests: a TestEngine with a running scene, nodes that count
// their destruction, and a layer that records the touch sets and keys it receives.
#pragma once

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/sprite.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk::test {

// Float positions and scales go through a few multiplications: a millionth of a pixel is rounding.
inline constexpr float kPixelTolerance = 1e-3f;

// A node that counts how many of its kind are alive, so tests can see what was freed.
class CountedNode : public Node {
public:
    static inline int alive = 0;
    static CountedNode* create() {
        auto* n = new CountedNode;
        n->autorelease();
        return n;
    }
    CountedNode() { ++alive; }
    ~CountedNode() override { --alive; }
};

// Records what the director delivers: one entry per call, "began 0,1" with the ids of the set.
class RecordingLayer : public Layer {
public:
    static RecordingLayer* create() {
        auto* l = new RecordingLayer;
        l->init();
        l->setTouchEnabled(true);
        l->autorelease();
        return l;
    }
    std::vector<std::string> events;
    std::vector<Vec2> beganAt; // GL locations of every touch that began here
    void ccTouchesBegan(const TouchSet& t, TouchEvent*) override {
        record("began", t);
        for (Touch* touch : t)
            beganAt.push_back(touch->location());
    }
    void ccTouchesMoved(const TouchSet& t, TouchEvent*) override { record("moved", t); }
    void ccTouchesEnded(const TouchSet& t, TouchEvent*) override { record("ended", t); }
    void ccTouchesCancelled(const TouchSet& t, TouchEvent*) override { record("cancelled", t); }
    void keyBackClicked() override { events.push_back("back"); }

private:
    void record(const char* what, const TouchSet& touches) {
        std::string e = what;
        for (size_t i = 0; i < touches.size(); ++i)
            e += (i ? "," : " ") + std::to_string(touches[i]->id());
        events.push_back(e);
    }
};

// A test engine whose director runs one scene from the start.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::shared().runWithScene(scene);
    }
    Director& director() { return Director::shared(); }
    void frames(int n) { engine.frames(n); }

    testing::TestEngine engine;
    Scene* scene = nullptr; // owned by the director
};

} // namespace vk::test
