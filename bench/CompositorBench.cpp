/*
 * Times the renderer's frame over a synthetic list page, both when something has changed since the
 * last frame and when nothing has. Page builds the whole node tree in its constructor; the
 * benchmark then creates a FrameRenderer, draws one frame outside the timed loop and times only
 * the frames after it. What sets the redraw cases apart from the unchanged one is a ChangeCounter
 * bump before each frame. The testing Loop is constructed before the Page and so outlives it, and
 * the text measurer that Page installs is shared by the whole process, so two Pages must not be
 * alive together.
 */
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/ChangeCounter.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"
#include "engine/render/FrameRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PangoTextMeasurer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using engine::ui::Image;
using engine::ui::Text;

// The cards lie 185 units apart, so ten take 1850 of the page's 1920; an eleventh would begin at y
// = -115, below the page.
constexpr int CARDS = 10;

// Fills a texture with a frame of the edge colour, border texels thick, around a middle colour. A
// border of half the shorter side or more leaves no middle at all.
std::shared_ptr<engine::Texture2D> Picture(int width, int height, engine::Color32 edge, engine::Color32 middle,
                                           int border) {
    auto texture = std::make_shared<engine::Texture2D>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With a 48 x 48 picture and a border of 16, x and y from 16 to 31 are inside, which
            // leaves a 16 x 16 middle.
            bool inside = x >= border && y >= border && x < width - border && y < height - border;
            texture->SetPixel(x, y, inside ? middle : edge);
        }
    }
    return texture;
}

// A phone page at 1080 x 1920: a background, then ten cards of a list, each
// a sliced panel with two icons (30 images with the background's), a title,
// a subtitle and three wrapped lines of notes (50 texts), Latin and Chinese.
class Page {
public:
    Page() {
        engine::Screen::SetSize(1080, 1920);
        // Installed before any Text is created and taken out again by the destructor.
        engine::TextMeasurer::Install(std::make_shared<engine::PangoTextMeasurer>());
        auto* canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        auto* background = Place(engine::Node::Create("Background", canvas), 0, 0, 1080, 1920);
        background->AddComponent<Image>()->color = {0.95f, 0.96f, 0.98f, 1.0f};
        // The sprite's four slicing borders of 16 match the border of 16 painted by Picture, so
        // change both together or the slices will cut through the painted frame.
        auto panel = engine::Sprite::Create(Picture(48, 48, {200, 200, 210, 255}, {255, 255, 255, 255}, 16),
                                            engine::Rect{0, 0, 48, 48}, {0.5f, 0.5f}, 100.0f, {16, 16, 16, 16});
        auto icon = engine::Sprite::Create(Picture(128, 128, {40, 120, 200, 255}, {250, 200, 60, 255}, 24));
        for (int i = 0; i < CARDS; ++i) {
            AddCard(*canvas, i, panel, icon);
        }
    }

    // Leaves no measurer behind for the next benchmark. Copying is deleted because the first copy
    // to die would take the measurer from the other.
    ~Page() { engine::TextMeasurer::Install(nullptr); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Only switches the text nodes on or off; they stay in the tree, so both redraw benchmarks
    // build an identical page.
    void ShowTexts(bool shown) {
        for (auto* text : _texts) {
            text->node().SetActive(shown);
        }
    }

private:
    // Anchors and pivot all sit in the lower left corner, so x and y place the node's lower left
    // corner relative to its parent's, and sizeDelta is the plain size because the anchors
    // coincide. Returns the node so that creating and placing fit in one expression.
    static engine::Node* Place(engine::Node* node, float x, float y, float width, float height) {
        auto& rect = engine::ui::RectTransform::Of(*node);
        rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
        rect.pivot = {0.0f, 0.0f};
        rect.anchoredPosition = {x, y};
        rect.sizeDelta = {width, height};
        return node;
    }

    void AddCard(engine::Node& canvas, int index, const std::shared_ptr<engine::Sprite>& panel,
                 const std::shared_ptr<engine::Sprite>& icon) {
        // Cards are laid from the top down: card 0 has its bottom at 1735 and its top at 1905,
        // card 9 its bottom at 70. The step of 185 is the height of 170 plus a gap of 15.
        float y = 1920.0f - 185.0f * static_cast<float>(index + 1);
        auto* card = Place(engine::Node::Create("Card" + std::to_string(index), &canvas), 40, y, 1000, 170);
        auto* frame = card->AddComponent<Image>();
        frame->sprite = panel;
        frame->type = Image::Type::Sliced;
        // The icons span x 20 to 140 and 880 to 1000, the second flush with the card's right edge;
        // the texts take 160 to 860 between them.
        for (int i = 0; i < 2; ++i) {
            auto* picture = Place(engine::Node::Create("Icon", card), 20.0f + 860.0f * static_cast<float>(i), 25, 120, 120);
            picture->AddComponent<Image>()->sprite = icon;
        }
        AddText(*card, 160, 110, 700, 50, 40, "Specimen " + std::to_string(index + 1) + ": onion epidermis");
        AddText(*card, 160, 80, 700, 30, 24, "洋葱表皮细胞 · 第" + std::to_string(index + 1) + "号标本");
        // The notes start at y = 55, 33 and 11, each 22 high, so they touch without overlapping.
        for (int line = 0; line < 3; ++line) {
            AddText(*card, 160, 55.0f - 22.0f * static_cast<float>(line), 700, 22, 18,
                    line == 1 ? "细胞壁、细胞核和液泡在显微镜下清晰可见，染色后更加明显"
                              : "Cells are arranged closely, the nucleus stains dark with iodine solution");
        }
    }

    void AddText(engine::Node& card, float x, float y, float width, float height, int size, std::string content) {
        auto* node = Place(engine::Node::Create("Text", &card), x, y, width, height);
        auto* text = node->AddComponent<Text>();
        text->fontSize = size;
        text->color = {0.1f, 0.1f, 0.2f, 1.0f};
        text->SetText(std::move(content));
        _texts.push_back(text);
    }

    // Plain pointers to components that live on the page's nodes, kept in order of creation for
    // ShowTexts.
    std::vector<Text*> _texts;
};

void Redraw(benchmark::State& state, bool withTexts) {
    engine::testing::Loop loop;
    Page page;
    page.ShowTexts(withTexts);
    engine::render::FrameRenderer renderer;
    // Drawn before timing starts, so work done only for the first frame stays out of the figures.
    renderer.RenderFrame();
    for (auto _ : state) {
        // Marks a change without altering the page, so the same content is drawn again; without it
        // this loop would measure what BM_UnchangedFrame does.
        engine::ChangeCounter::Bump();
        renderer.RenderFrame();
    }
    state.counters["draws"] = static_cast<double>(renderer.DrawCount());
}

// Everything drawn again, as after any change on the page.
void BM_FullRedrawOfPage(benchmark::State& state) { Redraw(state, true); }
BENCHMARK(BM_FullRedrawOfPage)->Unit(benchmark::kMillisecond);

// The same page without its texts: the difference is the texts' share.
void BM_FullRedrawOfPageWithoutTexts(benchmark::State& state) { Redraw(state, false); }
BENCHMARK(BM_FullRedrawOfPageWithoutTexts)->Unit(benchmark::kMillisecond);

// A frame in which nothing changed: the page is looked at, not drawn.
void BM_UnchangedFrame(benchmark::State& state) {
    engine::testing::Loop loop;
    Page page;
    engine::render::FrameRenderer renderer;
    renderer.RenderFrame();
    for (auto _ : state) {
        renderer.RenderFrame();
    }
    state.counters["draws"] = static_cast<double>(renderer.DrawCount());
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
