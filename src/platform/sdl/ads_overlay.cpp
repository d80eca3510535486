// The test ads drawn over the game, in screen space.
#include "internal.h"

#include "../ads/ads.h"
#include "../runtime/runtime.h"

#include "overlay_units.h"

#include <algorithm>
#include <cmath>

namespace sdl {

using raster::Kind;
using raster::Look;

namespace {

using overlay::fl;
using overlay::px;

} // namespace

// Works from the window size alone, in pixels from the top left. At 1080 x 1920, s is 2, so the
// banner is 640 x 100 at x 220, y 1820 (y 0 when at the top), and the close button is 104 wide at
// x 952, y 24.
AdLayout adLayout(int w, int h, bool bannerAtTop) {
    AdLayout l;
    // Ads are laid out for a 540 x 960 screen and scaled with the smaller ratio.
    const float s = std::min(fl(w) / 540.f, fl(h) / 960.f);
    const int bw = std::min(w, px(320 * s)), bh = std::min(h, px(50 * s));
    l.banner = {(w - bw) / 2, bannerAtTop ? 0 : h - bh, bw, bh};
    // The other side caps each size, so the card fits in landscape too: at 960 x 540 the width is
    // min(825.6, 324) and the height min(388.8, 486).
    const int cw = px(std::min(fl(w) * 0.86f, fl(h) * 0.6f));
    const int ch = px(std::min(fl(h) * 0.72f, fl(cw) * 1.5f));
    l.card = {(w - cw) / 2, (h - ch) / 2, cw, ch};
    // Below a scale of about 0.85 the button stops shrinking at 44 pixels, while its margin still
    // does.
    const int close = std::max(44, px(52 * s)), margin = px(12 * s);
    l.closeButton = {w - margin - close, margin, close, close};
    return l;
}

void Window::Impl::noteAd(runtime::Runtime& engine) {
    const ads::AdService& ads = engine.ads();
    // The time is taken only when shown() differs from adSeen, so renderFrame and drawAds can both
    // call this in one frame without moving adAppeared.
    if (ads.interstitialShowing() && ads.shown() != adSeen) {
        adSeen = ads.shown();
        adAppeared = clock();
    }
}

// The bottom (or top) banner: a card with the "Ad" badge and its caption.
void Window::Impl::drawBanner(const AdLayout& l, float s) {
    const engine::Color ink{55, 71, 79, 255};
    const View::PixelRect& b = l.banner;
    Look card;
    card.kind = Kind::RoundRect;
    card.color = {250, 250, 250, 255};
    card.color2 = {176, 190, 197, 255};
    card.hasColor2 = true;
    card.line = 1;
    card.radius = std::round(4 * s);
    roundRect(card, b.x, b.y, b.x + b.w, b.y + b.h);
    // The "Ad" badge, then the caption.
    const int bh = px(20 * s), bw = px(30 * s), bx = b.x + px(10 * s), by = b.y + (b.h - bh) / 2;
    Look badge;
    badge.kind = Kind::RoundRect;
    badge.color = {251, 192, 45, 255};
    badge.radius = std::round(4 * s);
    roundRect(badge, bx, by, bx + bw, by + bh);
    text("Ad", px(13 * s), true, {62, 39, 35, 255}, fl(bx) + fl(bw) * 0.5f, fl(by) + fl(bh) * 0.5f,
         Align::Center);
    const float textLeft = fl(bx + bw) + 10 * s;
    // The caption gets what is left between the badge and the right edge: at scale 1 that is 430 -
    // 160 - 8 = 262 pixels.
    const int size = fitSize("Test Ad \u00b7 Banner 320x50", px(16 * s), false,
                             fl(b.x + b.w) - textLeft - 8 * s);
    text("Test Ad \u00b7 Banner 320x50", size, false, ink, textLeft, fl(b.y) + fl(b.h) * 0.5f,
         Align::Left);
}

// The interstitial over the whole window: a card with a placeholder picture, its words and
// the close button.
void Window::Impl::drawInterstitial(const AdLayout& l, float s) {
    const engine::Color ink{55, 71, 79, 255};
    // The dim is translucent, so a second pass over the same pixels would darken them; renderFrame
    // redraws the whole window while an interstitial shows.
    fillRect(0, 0, outW, outH, {10, 14, 18, 222});
    const View::PixelRect& c = l.card;
    Look card;
    card.kind = Kind::Panel;
    card.color = {255, 255, 255, 255};
    card.radius = std::round(18 * s);
    card.shadow = true;
    roundRect(card, c.x, c.y, c.x + c.w, c.y + c.h);
    // A placeholder picture: a soft tile with a sun and two hills.
    const float cx = fl(c.x) + fl(c.w) * 0.5f, cy = fl(c.y), cw = fl(c.w), ch = fl(c.h);
    const int pad = px(cw * 0.08f);
    const int picX0 = c.x + pad, picX1 = c.x + c.w - pad;
    // The picture takes 24 % to 72 % of the card's height, between the two headings at 10 % and 17
    // % and the caption at 82 %.
    const int picY0 = c.y + px(ch * 0.24f), picY1 = c.y + px(ch * 0.72f);
    Look tile;
    tile.kind = Kind::RoundRect;
    tile.color = {227, 242, 253, 255};
    tile.radius = std::round(12 * s);
    roundRect(tile, picX0, picY0, picX1, picY1);
    const float pw = fl(picX1 - picX0), ph = fl(picY1 - picY0);
    // Sun and hills stay inside the tile.
    const SDL_Rect tileClip{picX0, picY0, picX1 - picX0, picY1 - picY0};
    check(SDL_RenderSetClipRect(renderer, &tileClip), "cannot clip");
    Look sun;
    sun.kind = Kind::Circle;
    sun.color = {255, 202, 40, 255};
    // Rounded to quarter pixels, as centred does with positions: 20.3 becomes 20.25.
    sun.halfW = sun.halfH = std::round(ph * 0.11f * 4) / 4;
    centred(sun, fl(picX0) + pw * 0.74f, fl(picY0) + ph * 0.28f);
    Look hill;
    hill.kind = Kind::Triangle;
    const float hw = pw * 0.3f, hh = ph * 0.22f;
    // Corners are x, y pairs about the hill's centre with y downwards, so the peak is at -hh.
    const float pts[6] = {-hw, hh, hw, hh, 0, -hh};
    std::copy(std::begin(pts), std::end(pts), hill.points);
    hill.halfW = hw;
    hill.halfH = hh;
    hill.color = {129, 199, 132, 255};
    // A centre hh above the tile's bottom edge puts the hill's base exactly on that edge.
    centred(hill, fl(picX0) + pw * 0.34f, fl(picY1) - hh);
    hill.color = {67, 160, 71, 255};
    centred(hill, fl(picX0) + pw * 0.66f, fl(picY1) - hh);
    // This clears the clip instead of restoring an earlier one, which suits renderFrame only
    // because it sets no clip before drawAds when the window is drawn whole.
    check(SDL_RenderSetClipRect(renderer, nullptr), "cannot clip");

    const int title = fitSize("Test Interstitial", px(30 * s), true, cw * 0.84f);
    text("Test Interstitial", title, true, {38, 50, 56, 255}, cx, cy + ch * 0.1f, Align::Center);
    text("Test Ad", px(17 * s), false, {120, 144, 156, 255}, cx, cy + ch * 0.17f, Align::Center);
    const int cap = fitSize("Close the ad to continue.", px(18 * s), false, cw * 0.84f);
    text("Close the ad to continue.", cap, false, ink, cx, cy + ch * 0.82f, Align::Center);

    const View::PixelRect& x = l.closeButton;
    Look close;
    close.kind = Kind::Close;
    close.color = {38, 50, 56, 235};
    const float bx = fl(x.x) + fl(x.w) * 0.5f, by = fl(x.y) + fl(x.h) * 0.5f;
    // One pixel less than half keeps the disc inside the button's rectangle: a width of 52 gives
    // 25.
    close.halfW = close.halfH = std::floor(fl(x.w) * 0.5f) - 1;
    centred(close, bx, by);
    Look rim;
    rim.kind = Kind::Ring;
    rim.color = {255, 255, 255, 200};
    rim.line = std::max(1.f, std::round(2 * s));
    rim.halfW = rim.halfH = close.halfW;
    centred(rim, bx, by);
}

// renderFrame calls this after the scene's items for each damaged rectangle, so it can run several
// times a frame and has to draw the same each time.
void Window::Impl::drawAds(runtime::Runtime& engine) {
    noteAd(engine);
    ads::AdService& ads = engine.ads();
    if (!ads.bannerShowing() && !ads.interstitialShowing()) return;
    const AdLayout l = adLayout(outW, outH, ads.bannerPosition() == ads::BannerPosition::Top);
    // This must stay the same ratio as in adLayout, or text and corners would no longer match
    // their boxes.
    const float s = std::min(fl(outW) / 540.f, fl(outH) / 960.f);
    if (ads.bannerShowing() && !ads.interstitialShowing()) drawBanner(l, s);
    if (ads.interstitialShowing()) drawInterstitial(l, s);
}

} // namespace sdl
