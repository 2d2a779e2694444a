#include <benchmark/benchmark.h>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/core/testing/Loop.h"

namespace {

// The shape of a busy scene: 1,000 nodes (100 roots of 9 children each), every
// node with 3 components that update each frame and each run a routine that
// waits frame by frame.
constexpr int ROOTS = 100;
constexpr int CHILDREN = 9;
constexpr int COMPONENTS = 3;

struct Ticking : engine::Component {
    int updates = 0;
    int resumptions = 0;

    void Start() override { StartRoutine(Tick()); }
    void Update() override { benchmark::DoNotOptimize(++updates); }

    engine::Routine Tick() {
        while (true) {
            co_await engine::NextFrame();
            benchmark::DoNotOptimize(++resumptions);
        }
    }
};

void AddTicking(engine::Node* node) {
    for (int i = 0; i < COMPONENTS; ++i) {
        node->AddComponent<Ticking>();
    }
}

void BM_FrameOf1000NodesWith3Components(benchmark::State& state) {
    engine::testing::Loop loop;
    for (int r = 0; r < ROOTS; ++r) {
        auto* root = engine::Node::Create("Root" + std::to_string(r));
        AddTicking(root);
        for (int c = 0; c < CHILDREN; ++c) {
            AddTicking(engine::Node::Create("Child" + std::to_string(c), root));
        }
    }
    loop.Step(2);  // Start, then the first routine resumptions: the steady state
    for (auto _ : state) {
        loop.Step();
    }
    state.counters["components"] = ROOTS * (CHILDREN + 1) * COMPONENTS;
}
BENCHMARK(BM_FrameOf1000NodesWith3Components)->Unit(benchmark::kMicrosecond);

}  // namespace
