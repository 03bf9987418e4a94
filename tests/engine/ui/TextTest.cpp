/*
 * Checks rich-text parsing, text measuring, best fit, wrapping and the glyph quads drawn from the
 * font atlas. The parser test stands alone, while the others build labels on a canvas and need the
 * default font. Most compare measured bounds with a label's rect or with another measurement, so
 * they don't depend on exact glyph sizes. The last test forces the atlas to grow during a rebuild
 * and checks the quads against the grown atlas.
 */
#include "UiTestUtil.hpp"

namespace uitest {
namespace {

TEST(RichText, TagsSplitTheTextIntoStyledRuns) {
    TextRun base;
    base.color = Color::White;
    base.size = 30;
    auto run = [&](std::string text, Color c, float size, bool bold) { return TextRun{std::move(text), c, size, bold}; };
    struct Case {
        const char* input;
        // Nested tags add up: the innermost run keeps the colour and bold of the tags around it
        // and changes only the size. An alpha of 80 in hex is 128, hence 128 / 255. Tags that are
        // unknown, malformed or closed without being opened stay in the text, and an empty pair
        // yields no run.
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain", {run("plain", Color::White, 30, false)}},
        {"<color=#ff0000>Red</color> tail", {run("Red", Color::Red, 30, false), run(" tail", Color::White, 30, false)}},
        {"<color=#00FF0080>a</color>", {run("a", Color{0, 1, 0, 128.0f / 255.0f}, 30, false)}},
        {"<color=yellow>y</color>", {run("y", Color::Yellow, 30, false)}},
        {"<b>B</b>n", {run("B", Color::White, 30, true), run("n", Color::White, 30, false)}},
        {"<size=12>s</size>", {run("s", Color::White, 12, false)}},
        {"<color=#0000ff>a<b>b<size=50>c</size></b></color>",
         {run("a", Color::Blue, 30, false), run("b", Color::Blue, 30, true), run("c", Color::Blue, 50, true)}},
        // Not tags: left as they are.
        {"a < b > c", {run("a < b > c", Color::White, 30, false)}},
        {"<i>x</i>", {run("<i>x</i>", Color::White, 30, false)}},
        {"<color=#zz>x", {run("<color=#zz>x", Color::White, 30, false)}},
        {"<size=-3>x", {run("<size=-3>x", Color::White, 30, false)}},
        {"x</b>", {run("x</b>", Color::White, 30, false)}},
        {"<b></b>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto got = ParseRichText(c.input, base);
        // Stops this test on a mismatch, because the loop indexes both lists with the same
        // counter.
        ASSERT_EQ(got.size(), c.runs.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.runs[i].text);
            EXPECT_NEAR(got[i].color.r, c.runs[i].color.r, 1e-3f);
            EXPECT_NEAR(got[i].color.g, c.runs[i].color.g, 1e-3f);
            EXPECT_NEAR(got[i].color.b, c.runs[i].color.b, 1e-3f);
            EXPECT_NEAR(got[i].color.a, c.runs[i].color.a, 1e-3f);
            EXPECT_EQ(got[i].size, c.runs[i].size);
            EXPECT_EQ(got[i].bold, c.runs[i].bold);
        }
    }
}

class TextTest : public UiFixture {
protected:
    Canvas* canvas = nullptr;
    // The rect is centred on the canvas with a centred pivot, so its local coordinates run from
    // minus half to plus half the size.
    UiText* MakeText(Vec2 size, std::string s) {
        UiRect* r = MakeRect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size, "Label");
        UiText* t = r->gameObject()->AddComponent<UiText>();
        t->text = std::move(s);
        return t;
    }
    void SetUp() override {
        canvas = MakeCanvas();
        // A fatal failure in SetUp keeps the test body from running, and without the font no
        // measurement would mean anything.
        ASSERT_TRUE(Font::Default()->Loaded()) << "DejaVu font not found";
    }
};

// The small tolerance on each edge lets text that exactly touches its rect count as inside.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.XMin() >= outer.XMin() - 1e-3f && inner.YMin() >= outer.YMin() - 1e-3f && inner.XMax() <= outer.XMax() + 1e-3f &&
           inner.YMax() <= outer.YMax() + 1e-3f;
}

TEST_F(TextTest, BestFitShrinksALongLabelIntoItsRect) {
    UiText* t = MakeText({300, 80}, "Congratulations, you completed the mission without a scratch");
    t->fontSize = 60;
    Rect rect = t->gameObject()->GetComponent<UiRect>()->LocalRect();
    EXPECT_FALSE(Inside(t->TextBounds(), rect));  // too big as authored
    t->bestFit = true;
    t->minFontSize = 8;
    EXPECT_LT(t->ResolvedFontSize(), 60);
    EXPECT_GE(t->ResolvedFontSize(), 8);
    EXPECT_TRUE(Inside(t->TextBounds(), rect));
    // The largest size that fits: one size up no longer fits.
    UiText* bigger = MakeText({300, 80}, t->text);
    // Uses the found size plus one as a plain font size, which shows that the search did not stop
    // too early.
    bigger->fontSize = t->ResolvedFontSize() + 1;
    EXPECT_FALSE(Inside(bigger->TextBounds(), rect));
    // Short text keeps its size.
    t->text = "OK";
    // The size is resolved again for the new text. Best fit only shrinks, so it returns to the
    // authored 60 instead of growing to fill the rect.
    EXPECT_EQ(t->ResolvedFontSize(), 60);
}

TEST_F(TextTest, BestFitShrinksAWordRatherThanSplittingIt) {
    // One word wider than its button at the authored size: wrapping alone would
    // split it over two lines.
    UiText* t = MakeText({170, 100}, "CONTRACTS");
    t->fontSize = 54;
    t->wordWrap = true;
    t->bestFit = true;
    t->minFontSize = 10;
    // With wrapping on, splitting the word would also fit it into the rect, so the test demands a
    // smaller size as well as a single line.
    EXPECT_LT(t->ResolvedFontSize(), 54);
    Rect bounds = t->TextBounds();
    // Two lines would take about twice the font size, so a height below that means one.
    EXPECT_LT(bounds.height, t->ResolvedFontSize() * 2.0f) << "one line";
    EXPECT_TRUE(Inside(bounds, t->gameObject()->GetComponent<UiRect>()->LocalRect()));
}

TEST_F(TextTest, GlyphQuadsUseTheFontAtlasAndTheRunColours) {
    UiText* t = MakeText({400, 100}, "<color=#ff0000>A</color>B C");
    t->alignment = TextAnchor::MiddleCenter;
    auto quads = Ui::Rebuild().quads;
    ASSERT_EQ(quads.size(), 3u);  // spaces draw nothing
    for (const UiQuad& q : quads) {
        EXPECT_EQ(q.image, Font::Default()->Atlas());
        // The label's 400x100 rect around the canvas centre (540, 960).
        EXPECT_TRUE(Inside(Bounds(q), Rect{340, 910, 400, 100}));
    }
    EXPECT_EQ(quads[0].color, Color::Red);
    EXPECT_EQ(quads[1].color, Color::White);
    EXPECT_LT(Bounds(quads[0]).x, Bounds(quads[1]).x);
    // Centred: the text's bounds are centred on the rect.
    Rect b = t->TextBounds();
    // Text bounds are relative to the pivot at the rect's centre, so centred text has its middle
    // near zero. Half a unit is allowed.
    EXPECT_NEAR(b.Center().x, 0, 0.5f);
    EXPECT_NEAR(b.Center().y, 0, 0.5f);
    // The glyphs really are in the atlas: some coverage under the first quad's uvs.
    const Image& atlas = *Font::Default()->Atlas();
    // Samples a single pixel column through the middle of the glyph. The uvs are fractions, so
    // they are scaled by the atlas size first.
    int x = static_cast<int>((quads[0].uvs[0].x + quads[0].uvs[2].x) * 0.5f * atlas.width);
    int y0 = static_cast<int>(quads[0].uvs[0].y * atlas.height), y1 = static_cast<int>(quads[0].uvs[2].y * atlas.height);
    int covered = 0;
    // There are four bytes per pixel and the last one holds the coverage. Each comparison adds 0
    // or 1, so this counts well-covered pixels.
    for (int y = y0; y < y1; ++y) covered += atlas.pixels[(static_cast<std::size_t>(y) * atlas.width + x) * 4 + 3] > 128;
    EXPECT_GT(covered, 0);
}

TEST_F(TextTest, WrappingBreaksAtSpacesAndKeepsLinesInTheRect) {
    UiText* t = MakeText({220, 400}, "one two three four five six");
    t->fontSize = 30;
    t->wordWrap = false;
    float oneLine = t->TextBounds().height;
    EXPECT_GT(t->TextBounds().width, 220);
    t->wordWrap = true;
    Rect b = t->TextBounds();
    EXPECT_LE(b.width, 220 + 1e-3f);
    // Slightly less than two, as the bounds need not be an exact multiple of one line.
    EXPECT_GE(b.height, 1.9f * oneLine);  // at least two lines
    t->text = "short";
    EXPECT_LT(t->TextBounds().height, b.height);
    // Bold is wider than regular; the preferred width is the one-line width.
    t->wordWrap = false;
    // Wrapping is off here, so this is the width of the single line, which is also what
    // PreferredWidth must report.
    float regular = t->TextBounds().width;
    EXPECT_NEAR(t->PreferredWidth(), regular, 1e-3f);
    t->bold = true;
    EXPECT_GT(t->TextBounds().width, regular);
}

TEST_F(TextTest, GlyphsStayMappedWhenTheAtlasGrowsMidBuild) {
    std::string ascii;
    // Runs from code 33 to 126, which gives 94 visible characters. The space is left out because
    // it draws no quad, and the count check below relies on one quad per character.
    for (char c = '!'; c <= '~'; ++c) ascii += c;
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    // Fixes the scale at 1 so that the canvas does not alter the font size set below.
    canvas->scaleFactor = 1;
    for (bool heavy : {false, true}) {
        UiText* t = MakeText({1000, 1800}, ascii);
        t->fontSize = 120;  // the largest bake size: big glyphs fill the atlas quickly
        t->bold = heavy;
    }
    const auto& font = Font::Default();
    // Read before the rebuild, which must be what makes the atlas grow. If the generation did not
    // change, the rest would prove nothing.
    int generation = font->Generation();
    auto quads = Ui::Rebuild().quads;
    ASSERT_NE(font->Generation(), generation) << "the atlas was expected to grow";
    // Fetched after the rebuild, because the uvs must be scaled by the size of the grown atlas.
    const Image& atlas = *font->Atlas();
    ASSERT_EQ(quads.size(), 2 * ascii.size());
    for (const UiQuad& q : quads) {
        // Every quad's texture rectangle holds its glyph's pixels.
        int x0 = static_cast<int>(q.uvs[0].x * atlas.width), x1 = static_cast<int>(q.uvs[2].x * atlas.width);
        int y0 = static_cast<int>(q.uvs[0].y * atlas.height), y1 = static_cast<int>(q.uvs[2].y * atlas.height);
        // If a quad's uvs were still relative to the smaller atlas, they would point at another
        // place, possibly an empty one with a sum of zero.
        long coverage = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) coverage += atlas.pixels[(static_cast<std::size_t>(y) * atlas.width + x) * 4 + 3];
        EXPECT_GT(coverage, 0);
    }
}

}  // namespace
}  // namespace uitest
