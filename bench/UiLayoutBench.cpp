#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/FixedAdvanceTextMeasurer.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/PangoTextMeasurer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

using engine::ui::ContentSizeFitter;

// A long page of records on a phone: 200 texts stacked by a vertical group
// that fits its height to them, every other text sized by its own fitter,
// the rest by a layout element's minimum. Labels of one line (Latin and
// Chinese), and on the full page also notes that wrap to two lines on the
// 1,000-pixel-wide column.
constexpr int TEXTS = 200;
constexpr std::array<std::string_view, 4> PHRASES = {
    "Onion epidermis",
    "Cheek cells stained with methylene blue",
    "叶片横切面：栅栏组织和海绵组织",
    "A cross-section of a leaf, showing the palisade layer, the spongy layer and the stomata on its lower side",
};
constexpr std::span<const std::string_view> ALL_PHRASES{PHRASES};
constexpr std::span<const std::string_view> ONE_LINE_PHRASES = ALL_PHRASES.first(3);

std::shared_ptr<const engine::TextMeasurer> Pango() { return std::make_shared<engine::PangoTextMeasurer>(); }

class Page {
public:
    Page(std::shared_ptr<const engine::TextMeasurer> measurer, std::span<const std::string_view> phrases)
        : _phrases(phrases) {
        engine::Screen::SetSize(1080, 1920);
        engine::TextMeasurer::Install(std::move(measurer));
        auto* canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        _content = engine::Node::Create("Content", canvas);
        auto& rect = engine::ui::RectTransform::Of(*_content);
        rect.anchorMin = {0.0f, 1.0f};
        rect.anchorMax = {1.0f, 1.0f};
        rect.pivot = {0.5f, 1.0f};
        rect.sizeDelta = {0.0f, 0.0f};
        auto* group = _content->AddComponent<engine::ui::VerticalLayoutGroup>();
        group->padding = {40.0f, 40.0f, 40.0f, 40.0f};
        group->spacing = 24.0f;
        group->childForceExpandHeight = false;
        _content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < TEXTS; ++i) {
            AddText(i);
        }
    }

    ~Page() { engine::TextMeasurer::Install(nullptr); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // New contents for every text, none of them measured before.
    void Rewrite(int round) {
        for (std::size_t i = 0; i < _texts.size(); ++i) {
            _texts[i]->SetText(std::string(_phrases[i % _phrases.size()]) + " #" +
                               std::to_string(round * TEXTS + static_cast<int>(i)));
        }
    }

    void Relayout() { engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(engine::ui::RectTransform::Of(*_content)); }

    float height() const { return engine::ui::RectTransform::Of(*_content).size().y; }

private:
    void AddText(int index) {
        auto* node = engine::Node::Create("Text" + std::to_string(index), _content);
        auto* text = node->AddComponent<engine::ui::Text>();
        text->fontSize = 36;
        if (index % 2 == 0) {
            node->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        } else {
            node->AddComponent<engine::ui::LayoutElement>()->minHeight = 48.0f;
        }
        _texts.push_back(text);
    }

    std::span<const std::string_view> _phrases;
    engine::Node* _content = nullptr;
    std::vector<engine::ui::Text*> _texts;
};

void Relayout(benchmark::State& state, std::shared_ptr<const engine::TextMeasurer> measurer,
              std::span<const std::string_view> phrases) {
    engine::testing::Loop loop;
    Page page(std::move(measurer), phrases);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.Rewrite(++round);
        state.ResumeTiming();
        page.Relayout();
    }
    state.counters["pageHeight"] = page.height();
}

void BM_RelayoutOf200ChangedTexts(benchmark::State& state) { Relayout(state, Pango(), ALL_PHRASES); }
BENCHMARK(BM_RelayoutOf200ChangedTexts)->Unit(benchmark::kMicrosecond);

void BM_RelayoutOf200ChangedOneLineTexts(benchmark::State& state) { Relayout(state, Pango(), ONE_LINE_PHRASES); }
BENCHMARK(BM_RelayoutOf200ChangedOneLineTexts)->Unit(benchmark::kMicrosecond);

// The layout's own share: the same page measured without fonts.
void BM_RelayoutOf200ChangedTextsWithoutFonts(benchmark::State& state) {
    Relayout(state, std::make_shared<engine::FixedAdvanceTextMeasurer>(0.5f), ALL_PHRASES);
}
BENCHMARK(BM_RelayoutOf200ChangedTextsWithoutFonts)->Unit(benchmark::kMicrosecond);

// The layout pass a frame costs when nothing on the page changed.
void BM_FrameOfUnchangedPage(benchmark::State& state) {
    engine::testing::Loop loop;
    Page page(Pango(), ALL_PHRASES);
    page.Rewrite(0);
    loop.Step();
    for (auto _ : state) {
        loop.Step();
    }
}
BENCHMARK(BM_FrameOfUnchangedPage)->Unit(benchmark::kMicrosecond);

// A list page as the app builds them, about 100 nodes: 20 rows stacked by a
// vertical group that fits its height to them, each row a horizontal group of
// an icon and a column (a vertical group) of a title and a note that wraps.
class ListPage {
public:
    static constexpr int ROWS = 20;

    ListPage() {
        engine::Screen::SetSize(1080, 1920);
        engine::TextMeasurer::Install(Pango());
        auto* canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        _list = AddUiNode("List", *canvas);
        auto* list = _list;
        auto& rect = engine::ui::RectTransform::Of(*list);
        rect.anchorMin = {0.0f, 1.0f};
        rect.anchorMax = {1.0f, 1.0f};
        rect.pivot = {0.5f, 1.0f};
        auto* group = list->AddComponent<engine::ui::VerticalLayoutGroup>();
        group->spacing = 16.0f;
        group->childForceExpandHeight = false;
        list->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < ROWS; ++i) {
            AddRow(*list, i);
        }
    }

    ~ListPage() { engine::TextMeasurer::Install(nullptr); }
    ListPage(const ListPage&) = delete;
    ListPage& operator=(const ListPage&) = delete;

    // A note that changes now and then, as a countdown's does.
    void Tick(int round) { _notes.front()->SetText(std::string(PHRASES[3]) + " #" + std::to_string(round % 2)); }

    float height() const { return engine::ui::RectTransform::Of(*_list).size().y; }

private:
    static engine::Node* AddUiNode(const std::string& name, engine::Node& parent) {
        auto* node = engine::Node::Create(name, &parent);
        engine::ui::RectTransform::Of(*node);
        return node;
    }

    void AddRow(engine::Node& list, int index) {
        auto* row = AddUiNode("Row" + std::to_string(index), list);
        auto* rowGroup = row->AddComponent<engine::ui::HorizontalLayoutGroup>();
        rowGroup->padding = {32.0f, 32.0f, 16.0f, 16.0f};
        rowGroup->spacing = 24.0f;
        rowGroup->childForceExpandWidth = false;
        auto* icon = AddUiNode("Icon", *row);
        icon->AddComponent<engine::ui::Image>();
        auto* iconSize = icon->AddComponent<engine::ui::LayoutElement>();
        iconSize->preferredWidth = 120.0f;
        iconSize->preferredHeight = 120.0f;
        auto* column = AddUiNode("Column", *row);
        column->AddComponent<engine::ui::VerticalLayoutGroup>()->childForceExpandHeight = false;
        column->AddComponent<engine::ui::LayoutElement>()->flexibleWidth = 1.0f;
        AddText(*column, "Title", PHRASES[static_cast<std::size_t>(index) % 3], 40);
        _notes.push_back(AddText(*column, "Note", PHRASES[3], 30));
    }

    static engine::ui::Text* AddText(engine::Node& parent, const std::string& name, std::string_view content,
                                     int fontSize) {
        auto* text = AddUiNode(name, parent)->AddComponent<engine::ui::Text>();
        text->fontSize = fontSize;
        text->SetText(std::string(content));
        return text;
    }

    engine::Node* _list = nullptr;
    std::vector<engine::ui::Text*> _notes;
};

// A frame of the list page when nothing on it changed.
void BM_FrameOfUnchangedListPage(benchmark::State& state) {
    engine::testing::Loop loop;
    ListPage page;
    loop.Step();
    for (auto _ : state) {
        loop.Step();
    }
    state.counters["listHeight"] = page.height();
}
BENCHMARK(BM_FrameOfUnchangedListPage)->Unit(benchmark::kMicrosecond);

// A frame of the list page in which one note changed (to a text measured before).
void BM_FrameOfListPageWithOneTextChanged(benchmark::State& state) {
    engine::testing::Loop loop;
    ListPage page;
    int round = 0;
    page.Tick(round);
    loop.Step();
    for (auto _ : state) {
        page.Tick(++round);
        loop.Step();
    }
    state.counters["listHeight"] = page.height();
}
BENCHMARK(BM_FrameOfListPageWithOneTextChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
