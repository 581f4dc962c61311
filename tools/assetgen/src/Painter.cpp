/*
 * Draws pictures and glyph atlases for manifest entries with cairo and Pango. For a picture, the
 * entry's style is looked up in a table of draw functions, and the one found paints a surface of
 * the entry's size from the entry's parameters; an atlas is a row of equal cells, one character
 * each. The draw functions build on colour arithmetic, path helpers, small icons and shared heads,
 * with sizes derived from the width and height. They all work on one cairo context, whose path,
 * source, dash and line settings persist between calls, so the order of calls matters. Nothing is
 * random, so variety comes from parameters and fixed sequences.
 */
#include "Painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A colour with channels from 0 to 1, not multiplied by alpha. Alpha is passed separately wherever
// a colour is used.
struct RGB {
  double r, g, b;
  // k = 0 keeps this colour and k = 1 gives the other; values between blend each channel in a
  // straight line. k is not clamped. Towards white, lighter(0.5) turns a channel of 0.2 into 0.6.
  RGB mix(const RGB& o, double k) const { return {r + (o.r - r) * k, g + (o.g - g) * k, b + (o.b - b) * k}; }
  RGB lighter(double k) const { return mix({1, 1, 1}, k); }
  // An exact comparison, good enough to recognise pure white: 255 / 255.0 is exactly 1.
  bool operator==(const RGB&) const = default;
  RGB darker(double k) const { return mix({0, 0, 0}, k); }
};

// Takes 0xRRGGBB and divides each byte by 255: 0xFF9A2E becomes about (1, 0.604, 0.180).
RGB hex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

// Takes the hue in degrees, of any size or sign, and saturation and value from 0 to 1. Callers can
// therefore feed it a growing number such as n * 47 and let the hue wrap.
RGB hsv(double h, double s, double v) {
  h = std::fmod(h, 360.0);
  // fmod keeps the sign of its input, so a negative hue has to be lifted into 0..360.
  if (h < 0) h += 360;
  // c is the strongest channel before the offset, x the middle one and m the grey added to all
  // three. For hue 57, saturation 0.55 and value 0.9, c = 0.495, x = 0.470 and m = 0.405, giving
  // (0.9, 0.875, 0.405).
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60) {
    r = c;
    g = x;
  } else if (h < 120) {
    r = x;
    g = c;
  } else if (h < 180) {
    g = c;
    b = x;
  } else if (h < 240) {
    g = x;
    b = c;
  } else if (h < 300) {
    r = x;
    b = c;
  } else {
    r = c;
    b = x;
  }
  return {r + m, g + m, b + m};
}

// The pack's palette: warm, saturated, and the five cat colours far apart in hue and lightness.
RGB colour(const std::string& n) {
  // Built once on first use and only read afterwards, so pictures drawn on several threads can
  // share it.
  static const std::map<std::string, unsigned> p = {
      {"blue", 0x3D8BE0},    {"green", 0x4CB050},  {"pink", 0xF06BA8},  {"red", 0xE8453C},    {"yellow", 0xFFD23F},
      {"grey", 0x9AA0A6},    {"orange", 0xFF9A2E}, {"gold", 0xFFC629},  {"brown", 0x8A5A34},  {"purple", 0x9B5BD6},
      {"white", 0xFFFFFF},   {"cream", 0xFFF1D2},  {"inner", 0xFBE3BC}, {"silver", 0xC9D3DA}, {"bronze", 0xD08A4E},
      {"pinkish", 0xFFD6E6}, {"lock", 0x6D6875},   {"frame", 0x5A3A22}, {"flash", 0xFF5A5A},  {"clear", 0xFFFFFF}};
  auto it = p.find(n);
  // An unknown or empty name gives orange instead of an error, so a misspelt colour in the
  // manifest shows up only in the picture.
  return it == p.end() ? hex(0xFF9A2E) : hex(it->second);
}

void set(cairo_t* cr, const RGB& c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is capped at half the shorter side, so a caller can pass a large one to get a pill
  // or a circle. A negative radius becomes 0.
  r = std::max(0.0, std::min({r, w / 2, h / 2}));
  // Without a fresh sub-path, cairo_arc would draw a line from the current point to the start of
  // the arc. It also lets several shapes share one path.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Sets a gradient that runs from `top` at y0 to `bottom` at y1 as the source; it paints nothing
// itself. Outside that range the end colours simply continue.
void vgrad(cairo_t* cr, double y0, double y1, const RGB& top, const RGB& bottom, double a = 1) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, a);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, a);
  cairo_set_source(cr, g);
  // The context holds its own reference to the pattern, so this one can be dropped at once.
  cairo_pattern_destroy(g);
}

// Sets a radial gradient as the source. Beyond r the outer colour continues, so an `aout` of 0
// leaves the rest clear, and callers can then paint the whole surface to draw a glow.
void rgrad(cairo_t* cr, double cx, double cy, double r, const RGB& in, double ain, const RGB& out, double aout) {
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(g, 0, in.r, in.g, in.b, ain);
  cairo_pattern_add_color_stop_rgba(g, 1, out.r, out.g, out.b, aout);
  cairo_set_source(cr, g);
  cairo_pattern_destroy(g);
}

void circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// Fills the current path, then draws its outline in `line`; the path is used up.
void fillThenOutline(cairo_t* cr, const RGB& line, double width, double alpha = 1) {
  // Filling normally clears the path; the preserving form keeps it for the outline. The outline is
  // centred on the edge, so half its width covers the fill.
  cairo_fill_preserve(cr);
  set(cr, line, alpha);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// The circle of radius r about (x, y), stretched by sx across and sy down.
void ellipse(cairo_t* cr, double x, double y, double sx, double sy, double r) {
  // The scaling is undone before anything is painted, so the path is stretched but a later outline
  // keeps an even width. Cairo's path is not part of the saved state and survives the restore.
  // Some callers pass r = 1 and give the two radii as sx and sy.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, sx, sy);
  circle(cr, 0, 0, r);
  cairo_restore(cr);
}

// The colour ball's face: six equal sectors about (cx, cy), one per cat colour, filled.
void colourWheel(cairo_t* cr, double cx, double cy, double r) {
  const char* cs[] = {"red", "yellow", "green", "blue", "pink", "purple"};
  for (int i = 0; i < 6; ++i) {
    cairo_move_to(cr, cx, cy);
    // Angles grow clockwise because y points down, so the red sector starts at the right and the
    // others follow below it.
    cairo_arc(cr, cx, cy, r, i * kPi / 3, (i + 1) * kPi / 3);
    cairo_close_path(cr);
    set(cr, colour(cs[i]));
    cairo_fill(cr);
  }
}

// Builds the outline from 2 * points corners that alternate between the outer and inner radius:
// five points give ten corners, 36 degrees apart. The default rotation puts the first tip at the
// top; four points with rotation 0 and a small inner radius make a glint.
void starPath(cairo_t* cr, double cx, double cy, double ro, double ri, int points = 5, double rot = -kPi / 2) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    double r = i % 2 ? ri : ro;
    double a = rot + i * kPi / points;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// Two mirrored curves run from the lower tip at cy + 0.45 s to the notch at cy - 0.3 s and back.
// The shape is not centred on cy exactly, which is why callers shift it a little.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy + s * 0.45);
  cairo_curve_to(cr, cx - s * 0.9, cy - s * 0.1, cx - s * 0.45, cy - s * 0.75, cx, cy - s * 0.3);
  cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.75, cx + s * 0.9, cy - s * 0.1, cx, cy + s * 0.45);
  cairo_close_path(cr);
}

// The tip lies s above the centre and the round end 0.8 s below it, so the drop sits slightly high
// in its box.
void dropPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy - s);
  cairo_curve_to(cr, cx + s * 0.9, cy, cx + s * 0.7, cy + s * 0.8, cx, cy + s * 0.8);
  cairo_curve_to(cr, cx - s * 0.7, cy + s * 0.8, cx - s * 0.9, cy, cx, cy - s);
  cairo_close_path(cr);
}

void leafPath(cairo_t* cr, double cx, double cy, double s, double rot) {
  // As in ellipse(), only the path is turned; restoring before the caller paints keeps gradients
  // and line widths free of the rotation.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, rot);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0, -s);
  cairo_curve_to(cr, s * 0.8, -s * 0.4, s * 0.6, s * 0.6, 0, s);
  cairo_curve_to(cr, -s * 0.6, s * 0.6, -s * 0.8, -s * 0.4, 0, -s);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void fillStroke(cairo_t* cr, const RGB& fill, const RGB& line, double lw, double a = 1) {
  set(cr, fill, a);
  fillThenOutline(cr, line, lw, a);
}

// Draws text centred in the box (cx, cy, maxW, maxH), shrunk to fit; with an outline when ow > 0.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH, const RGB& fill,
          const RGB& outline, double ow, bool bold = true, double alpha = 1) {
  // Callers pass labels that may be empty, so nothing is drawn then. Boxes of 2 pixels or less are
  // skipped as well.
  if (s.empty() || maxW <= 2 || maxH <= 2) return;
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* fd = pango_font_description_from_string(kLabelFont);
  if (bold) pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
  // The text is measured at a fixed size of 100 pixels and scaled afterwards, so one measurement
  // is enough to fit any box. It is therefore enlarged as well as shrunk.
  pango_font_description_set_absolute_size(fd, 100 * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_layout_set_text(layout, s.c_str(), -1);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  // The width comes from the logical box, but the height from the ink, so the visible strokes and
  // not the line's empty space are centred. The floor of 1 avoids dividing by zero for text
  // without ink.
  double tw = std::max(1, logical.width), th = std::max(1, ink.height);
  // The outline stands out by `ow` on each side and is taken off the box first. For a box of 200 x
  // 50, ow = 2 and text of 400 x 80, the choices are 196 / 400 = 0.49 and 46 / 84 = 0.55, so 0.49
  // is used.
  double scale = std::min((maxW - 2 * ow) / tw, (maxH - 2 * ow) / (th * 1.05));
  // A thick outline in a small box could push the scale to zero or below, which cairo cannot use
  // for a transform.
  scale = std::max(scale, 0.01);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  // This innermost shift acts on the text first: it moves the centre of the measured box to the
  // origin, which the outer calls scale and move to (cx, cy).
  cairo_translate(cr, -logical.x - tw / 2, -ink.y - th / 2);
  pango_cairo_layout_path(cr, layout);
  cairo_restore(cr);
  if (ow > 0) {
    set(cr, outline, alpha);
    // The stroke is twice as wide as the visible outline because the fill drawn afterwards covers
    // its inner half. Stroking after the fill would thin the letters.
    cairo_set_line_width(cr, ow * 2);
    // Round joins keep sharp corners in the glyphs from growing long spikes.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  set(cr, fill, alpha);
  cairo_fill(cr);
  pango_font_description_free(fd);
  g_object_unref(layout);
}

// ---------------------------------------------------------------------------------------------
// Small icon glyphs shared by icons, round buttons and buttons.

void iconDiamond(cairo_t* cr, double cx, double cy, double s, bool grey = false) {
  // As in the icons below, s is roughly half the icon's size and positions are fractions of it.
  // Line widths have a lower limit near one pixel, so outlines stay visible when the icon is
  // small.
  RGB c = grey ? colour("grey") : hex(0x43C6F2);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - s * 0.8, cy - s * 0.25);
  cairo_line_to(cr, cx - s * 0.45, cy - s * 0.7);
  cairo_line_to(cr, cx + s * 0.45, cy - s * 0.7);
  cairo_line_to(cr, cx + s * 0.8, cy - s * 0.25);
  cairo_line_to(cr, cx, cy + s * 0.8);
  cairo_close_path(cr);
  vgrad(cr, cy - s, cy + s, c.lighter(0.5), c.darker(0.1));
  fillThenOutline(cr, c.darker(0.45), std::max(1.0, s * 0.1));
  // The girdle and the two lower facet edges are collected in one path and stroked together, so
  // the translucent white does not add up where they meet.
  cairo_move_to(cr, cx - s * 0.8, cy - s * 0.25);
  cairo_line_to(cr, cx + s * 0.8, cy - s * 0.25);
  cairo_move_to(cr, cx - s * 0.25, cy - s * 0.7);
  cairo_line_to(cr, cx, cy + s * 0.8);
  cairo_line_to(cr, cx + s * 0.25, cy - s * 0.7);
  set(cr, {1, 1, 1}, 0.6);
  cairo_set_line_width(cr, std::max(0.8, s * 0.06));
  cairo_stroke(cr);
}

void iconMint(cairo_t* cr, double cx, double cy, double s) {
  RGB g = hex(0x3FBF6A);
  // The leaves lean away from each other. The right one is drawn second and overlaps the left, and
  // the stem comes last so that it covers the place where they meet.
  leafPath(cr, cx - s * 0.3, cy, s * 0.65, -0.6);
  fillStroke(cr, g.lighter(0.15), g.darker(0.45), std::max(1.0, s * 0.08));
  leafPath(cr, cx + s * 0.3, cy - s * 0.05, s * 0.65, 0.6);
  fillStroke(cr, g.lighter(0.35), g.darker(0.45), std::max(1.0, s * 0.08));
  cairo_move_to(cr, cx, cy + s * 0.75);
  cairo_line_to(cr, cx, cy + s * 0.2);
  set(cr, g.darker(0.45));
  cairo_set_line_width(cr, std::max(1.0, s * 0.1));
  cairo_stroke(cr);
}

void iconHeart(cairo_t* cr, double cx, double cy, double s, bool grey = false) {
  RGB c = grey ? hex(0x6B5E66) : hex(0xFF4F8B);
  heartPath(cr, cx, cy + s * 0.12, s * 1.25);
  vgrad(cr, cy - s, cy + s, c.lighter(0.35), c.darker(0.1));
  fillThenOutline(cr, c.darker(0.5), std::max(1.0, s * 0.1));
  // The grey heart is the inactive form, so it goes without the white highlight.
  if (!grey) {
    circle(cr, cx - s * 0.38, cy - s * 0.25, s * 0.14);
    set(cr, {1, 1, 1}, 0.8);
    cairo_fill(cr);
  }
}

void iconStar(cairo_t* cr, double cx, double cy, double s, const RGB& c = hex(0xFFC629)) {
  starPath(cr, cx, cy + s * 0.05, s * 0.95, s * 0.42);
  vgrad(cr, cy - s, cy + s, c.lighter(0.4), c.darker(0.1));
  cairo_fill_preserve(cr);
  set(cr, c.darker(0.5));
  cairo_set_line_width(cr, std::max(1.0, s * 0.09));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void iconLock(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_path(cr);
  // The shackle is the upper half of a circle. It is drawn before the body, which hides its two
  // open ends.
  cairo_arc(cr, cx, cy - s * 0.2, s * 0.42, kPi, 2 * kPi);
  set(cr, hex(0x8E8E99));
  cairo_set_line_width(cr, s * 0.18);
  cairo_stroke(cr);
  roundRect(cr, cx - s * 0.65, cy - s * 0.2, s * 1.3, s * 0.95, s * 0.15);
  vgrad(cr, cy - s * 0.2, cy + s * 0.75, hex(0xFFD45C), hex(0xE09A1A));
  fillThenOutline(cr, hex(0x7A4B10), std::max(1.0, s * 0.08));
  circle(cr, cx, cy + s * 0.2, s * 0.13);
  set(cr, hex(0x7A4B10));
  cairo_fill(cr);
}

void iconGift(cairo_t* cr, double cx, double cy, double s) {
  RGB box = hex(0xF0487A), rib = hex(0xFFD23F);
  // Drawn from back to front: box, wider lid, the ribbon down both, then the two loops of the bow
  // on top.
  roundRect(cr, cx - s * 0.75, cy - s * 0.3, s * 1.5, s * 1.05, s * 0.1);
  fillStroke(cr, box, box.darker(0.45), std::max(1.0, s * 0.07));
  roundRect(cr, cx - s * 0.85, cy - s * 0.5, s * 1.7, s * 0.3, s * 0.08);
  fillStroke(cr, box.lighter(0.2), box.darker(0.45), std::max(1.0, s * 0.07));
  cairo_rectangle(cr, cx - s * 0.12, cy - s * 0.5, s * 0.24, s * 1.25);
  fillStroke(cr, rib, rib.darker(0.4), std::max(1.0, s * 0.05));
  for (int side = -1; side <= 1; side += 2) {
    ellipse(cr, cx + side * s * 0.25, cy - s * 0.65, 1, 0.6, s * 0.25);
    fillStroke(cr, rib, rib.darker(0.4), std::max(1.0, s * 0.05));
  }
}

void iconBullet(cairo_t* cr, double cx, double cy, double s) {
  // The source is set before the circle is added; cairo keeps source and path apart, so either
  // order works. The glow fades to nothing exactly at the circle's edge.
  rgrad(cr, cx, cy, s, hex(0xFFFFFF), 1, hex(0xFFB020), 0.0);
  circle(cr, cx, cy, s);
  cairo_fill(cr);
  iconStar(cr, cx, cy, s * 0.7, hex(0xFFE066));
}

void iconGear(cairo_t* cr, double cx, double cy, double s, const RGB& c) {
  cairo_new_path(cr);
  int teeth = 8;
  // Sixteen arcs of 22.5 degrees alternate between the two radii. Cairo joins each arc to the one
  // before by a straight line, and these lines form the sides of the teeth.
  for (int i = 0; i < teeth * 2; ++i) {
    double a0 = i * kPi / teeth, a1 = (i + 1) * kPi / teeth;
    double r = i % 2 ? s * 0.72 : s * 0.95;
    cairo_arc(cr, cx, cy, r, a0, a1);
  }
  cairo_close_path(cr);
  circle(cr, cx, cy, s * 0.32);
  // The hub circle runs the same way round as the teeth, so the default winding rule would fill it
  // in. Even-odd turns it into a hole.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  set(cr, c);
  cairo_fill(cr);
  // The fill rule stays on the context, so it is set back for the shapes that callers draw next.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void iconMail(cairo_t* cr, double cx, double cy, double s) {
  roundRect(cr, cx - s, cy - s * 0.65, s * 2, s * 1.3, s * 0.12);
  fillStroke(cr, hex(0xFFFFFF), hex(0x8A5A34), std::max(1.0, s * 0.09));
  // The flap is an open line from corner to corner, drawn over the finished envelope.
  cairo_move_to(cr, cx - s, cy - s * 0.6);
  cairo_line_to(cr, cx, cy + s * 0.1);
  cairo_line_to(cr, cx + s, cy - s * 0.6);
  set(cr, hex(0x8A5A34));
  cairo_set_line_width(cr, std::max(1.0, s * 0.09));
  cairo_stroke(cr);
  heartPath(cr, cx, cy + s * 0.25, s * 0.45);
  set(cr, hex(0xFF4F8B));
  cairo_fill(cr);
}

void iconPaw(cairo_t* cr, double cx, double cy, double s, const RGB& c) {
  set(cr, c);
  ellipse(cr, cx, cy + s * 0.3, 1.15, 1, s * 0.42);
  cairo_fill(cr);
  for (int i = 0; i < 4; ++i) {
    // The toes sit at 207, 249, 291 and 333 degrees. With y pointing down these angles lie above
    // the pad, so the four toes fan out over it.
    double a = kPi * (1.15 + i * 0.233);
    circle(cr, cx + std::cos(a) * s * 0.72, cy + s * 0.15 + std::sin(a) * s * 0.72, s * 0.2);
    cairo_fill(cr);
  }
}

void iconTrophy(cairo_t* cr, double cx, double cy, double s) {
  RGB g = hex(0xFFC629);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - s * 0.6, cy - s * 0.7);
  cairo_line_to(cr, cx + s * 0.6, cy - s * 0.7);
  cairo_curve_to(cr, cx + s * 0.6, cy + s * 0.1, cx + s * 0.2, cy + s * 0.2, cx + s * 0.1, cy + s * 0.3);
  cairo_line_to(cr, cx + s * 0.15, cy + s * 0.6);
  cairo_line_to(cr, cx - s * 0.15, cy + s * 0.6);
  cairo_line_to(cr, cx - s * 0.1, cy + s * 0.3);
  cairo_curve_to(cr, cx - s * 0.2, cy + s * 0.2, cx - s * 0.6, cy + s * 0.1, cx - s * 0.6, cy - s * 0.7);
  cairo_close_path(cr);
  vgrad(cr, cy - s, cy + s, g.lighter(0.4), g.darker(0.15));
  fillThenOutline(cr, g.darker(0.5), std::max(1.0, s * 0.08));
  // The handles are half circles that bulge outwards: the left arc runs from 90 to 270 degrees and
  // the right one from -90 to 90.
  for (int side = -1; side <= 1; side += 2) {
    cairo_new_path(cr);
    cairo_arc(cr, cx + side * s * 0.62, cy - s * 0.4, s * 0.22, side < 0 ? kPi / 2 : -kPi / 2,
              side < 0 ? 3 * kPi / 2 : kPi / 2);
    set(cr, g.darker(0.3));
    cairo_set_line_width(cr, s * 0.1);
    cairo_stroke(cr);
  }
  roundRect(cr, cx - s * 0.45, cy + s * 0.6, s * 0.9, s * 0.25, s * 0.05);
  fillStroke(cr, hex(0x8A5A34), hex(0x5A3A22), std::max(1.0, s * 0.05));
}

// Here s is the reach from the centre to each arm's end, both across and down. The round line cap
// remains set on the context after the call.
void iconCross(cairo_t* cr, double cx, double cy, double s, const RGB& c, double lw) {
  cairo_move_to(cr, cx - s, cy - s);
  cairo_line_to(cr, cx + s, cy + s);
  cairo_move_to(cr, cx + s, cy - s);
  cairo_line_to(cr, cx - s, cy + s);
  set(cr, c);
  cairo_set_line_width(cr, lw);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// Turns a name from the manifest into a drawing. `fg` matters only to the plain one-colour signs
// (gear, paw, cross, plus, pause, share); the other icons bring their own colours. A name not
// listed, also an empty one, throws, so a typing error stops the run instead of leaving a blank
// icon.
void iconByName(cairo_t* cr, const std::string& k, double cx, double cy, double s, const RGB& fg) {
  if (k == "diamond")
    iconDiamond(cr, cx, cy, s);
  else if (k == "diamondgrey")
    iconDiamond(cr, cx, cy, s, true);
  else if (k == "mint" || k == "leaf")
    iconMint(cr, cx, cy, s);
  else if (k == "heart")
    iconHeart(cr, cx, cy, s);
  else if (k == "heartgrey")
    iconHeart(cr, cx, cy, s, true);
  else if (k == "star")
    iconStar(cr, cx, cy, s);
  else if (k == "lock")
    iconLock(cr, cx, cy, s);
  else if (k == "gift")
    iconGift(cr, cx, cy, s);
  else if (k == "bullet")
    iconBullet(cr, cx, cy, s);
  else if (k == "gear")
    iconGear(cr, cx, cy, s, fg);
  else if (k == "mail")
    iconMail(cr, cx, cy, s * 0.9);
  else if (k == "paw")
    iconPaw(cr, cx, cy, s, fg);
  else if (k == "trophy")
    iconTrophy(cr, cx, cy, s);
  else if (k == "cross" || k == "close")
    iconCross(cr, cx, cy, s * 0.5, fg, s * 0.3);
  else if (k == "plus") {
    cairo_move_to(cr, cx - s * 0.6, cy);
    cairo_line_to(cr, cx + s * 0.6, cy);
    cairo_move_to(cr, cx, cy - s * 0.6);
    cairo_line_to(cr, cx, cy + s * 0.6);
    set(cr, fg);
    cairo_set_line_width(cr, s * 0.32);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  } else if (k == "pause") {
    // Both bars are put into one path, since each roundRect starts its own sub-path, and are
    // filled together.
    roundRect(cr, cx - s * 0.45, cy - s * 0.55, s * 0.3, s * 1.1, s * 0.08);
    roundRect(cr, cx + s * 0.15, cy - s * 0.55, s * 0.3, s * 1.1, s * 0.08);
    set(cr, fg);
    cairo_fill(cr);
  } else if (k == "task") {
    roundRect(cr, cx - s * 0.6, cy - s * 0.8, s * 1.2, s * 1.6, s * 0.12);
    fillStroke(cr, hex(0xFFFFFF), hex(0x8A5A34), std::max(1.0, s * 0.08));
    for (int i = 0; i < 3; ++i) {
      // The three rows lie at -0.4 s, 0 and +0.4 s from the centre, each a green tick followed by
      // a brown line.
      double y = cy - s * 0.4 + i * s * 0.4;
      cairo_move_to(cr, cx - s * 0.35, y);
      cairo_line_to(cr, cx - s * 0.2, y + s * 0.12);
      cairo_line_to(cr, cx - s * 0.02, y - s * 0.12);
      set(cr, hex(0x3FAF4A));
      cairo_set_line_width(cr, s * 0.09);
      cairo_stroke(cr);
      cairo_move_to(cr, cx + s * 0.08, y);
      cairo_line_to(cr, cx + s * 0.4, y);
      set(cr, hex(0x8A5A34));
      cairo_stroke(cr);
    }
  } else if (k == "map") {
    cairo_move_to(cr, cx - s * 0.8, cy - s * 0.6);
    cairo_line_to(cr, cx - s * 0.27, cy - s * 0.8);
    cairo_line_to(cr, cx + s * 0.27, cy - s * 0.6);
    cairo_line_to(cr, cx + s * 0.8, cy - s * 0.8);
    cairo_line_to(cr, cx + s * 0.8, cy + s * 0.6);
    cairo_line_to(cr, cx + s * 0.27, cy + s * 0.8);
    cairo_line_to(cr, cx - s * 0.27, cy + s * 0.6);
    cairo_line_to(cr, cx - s * 0.8, cy + s * 0.8);
    cairo_close_path(cr);
    fillStroke(cr, hex(0xFFF1D2), hex(0x8A5A34), std::max(1.0, s * 0.08));
    cairo_move_to(cr, cx - s * 0.55, cy + s * 0.4);
    cairo_curve_to(cr, cx - s * 0.2, cy - s * 0.1, cx + s * 0.2, cy + s * 0.4, cx + s * 0.45, cy - s * 0.3);
    set(cr, hex(0xE8453C));
    cairo_set_line_width(cr, s * 0.09);
    double dash[] = {s * 0.15, s * 0.1};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // The dash pattern stays on the context, so it is switched off before the cross is stroked.
    cairo_set_dash(cr, nullptr, 0, 0);
    iconCross(cr, cx + s * 0.45, cy - s * 0.4, s * 0.13, hex(0xE8453C), s * 0.08);
  } else if (k == "share") {
    double pts[3][2] = {{-0.45, 0}, {0.4, -0.45}, {0.4, 0.45}};
    // The line goes from the upper right point over the left one to the lower right, so one stroke
    // draws both links. The dots use the same source afterwards.
    cairo_move_to(cr, cx + pts[1][0] * s, cy + pts[1][1] * s);
    cairo_line_to(cr, cx + pts[0][0] * s, cy + pts[0][1] * s);
    cairo_line_to(cr, cx + pts[2][0] * s, cy + pts[2][1] * s);
    set(cr, fg);
    cairo_set_line_width(cr, s * 0.14);
    cairo_stroke(cr);
    for (auto& p : pts) {
      circle(cr, cx + p[0] * s, cy + p[1] * s, s * 0.22);
      cairo_fill(cr);
    }
  } else if (k == "rmb") {
    circle(cr, cx, cy, s * 0.9);
    fillStroke(cr, hex(0xFFC629), hex(0xB07A00), std::max(1.0, s * 0.1));
    text(cr, "¥", cx, cy, s * 1.4, s * 1.3, hex(0xB04A00), {1, 1, 1}, 0);
  } else if (k == "glass") {
    circle(cr, cx, cy, s * 0.9);
    // The middle of the bubble's light lies up and to the left of its own centre. Both alphas are
    // below 1, so whatever lies behind shows through.
    rgrad(cr, cx - s * 0.3, cy - s * 0.3, s * 1.2, {1, 1, 1}, 0.7, hex(0xA8E6FF), 0.35);
    fillThenOutline(cr, {1, 1, 1}, std::max(1.0, s * 0.1), 0.9);
  } else {
    throw std::runtime_error("unknown icon kind " + k);
  }
}

// ---------------------------------------------------------------------------------------------
// Cats, cubes, monsters, pets and heads.

struct CatLook {
  // The two strings are compared by name in catHead, so a new mark or face needs a branch there;
  // an unknown mark simply draws none.
  RGB fur;
  std::string mark;  // each colour has its own forehead mark and face, so colour is never the only cue
  std::string face;
};

CatLook catLook(const std::string& c) {
  if (c == "blue") return {colour("blue"), "drop", "happy"};
  if (c == "green") return {colour("green"), "leaf", "wink"};
  if (c == "pink") return {colour("pink"), "heart", "sweet"};
  if (c == "red") return {colour("red"), "flame", "brave"};
  if (c == "yellow") return {colour("yellow"), "star", "surprised"};
  // A name outside the five cat colours, also an empty one, gives the grey, dizzy cat without a
  // mark.
  return {colour("grey"), "none", "dizzy"};
}

// Draws a head around (cx, cy) from back to front: ears, face, muzzle, mark, eyes, nose, mouth and
// whiskers. All sizes are fractions of s. The face is 1.6 s wide and the ears reach about 0.92 s
// above the centre, so callers place the centre below the middle of their box.
void catHead(cairo_t* cr, double cx, double cy, double s, const CatLook& look, bool stripes = false) {
  RGB fur = look.fur, line = look.fur.darker(0.55);
  double lw = std::max(1.5, s * 0.05);
  // Ears.
  for (int side = -1; side <= 1; side += 2) {
    // Each ear is a large outlined triangle with a smaller pink one inside. The face is drawn
    // later and covers the base of both.
    cairo_new_path(cr);
    cairo_move_to(cr, cx + side * s * 0.78, cy - s * 0.15);
    cairo_line_to(cr, cx + side * s * 0.7, cy - s * 0.92);
    cairo_line_to(cr, cx + side * s * 0.18, cy - s * 0.62);
    cairo_close_path(cr);
    fillStroke(cr, fur, line, lw);
    cairo_new_path(cr);
    cairo_move_to(cr, cx + side * s * 0.66, cy - s * 0.32);
    cairo_line_to(cr, cx + side * s * 0.64, cy - s * 0.74);
    cairo_line_to(cr, cx + side * s * 0.34, cy - s * 0.56);
    cairo_close_path(cr);
    set(cr, hex(0xFFB3C7));
    cairo_fill(cr);
  }
  // Face.
  ellipse(cr, cx, cy + s * 0.05, 1.0, 0.86, s * 0.8);
  // The light centre is shifted up and to the left, which makes the flat oval look round.
  rgrad(cr, cx - s * 0.25, cy - s * 0.35, s * 1.2, fur.lighter(0.45), 1, fur.darker(0.05), 1);
  fillThenOutline(cr, line, lw);
  if (stripes) {
    set(cr, hex(0x3A2210));
    // Three stripes lean towards each other on the forehead, and the loop after them adds two on
    // each cheek.
    for (int i = -1; i <= 1; ++i) {
      cairo_move_to(cr, cx + i * s * 0.18, cy - s * 0.62);
      cairo_line_to(cr, cx + i * s * 0.12, cy - s * 0.38);
      cairo_set_line_width(cr, s * 0.08);
      cairo_stroke(cr);
    }
    for (int side = -1; side <= 1; side += 2)
      for (int i = 0; i < 2; ++i) {
        cairo_move_to(cr, cx + side * s * 0.78, cy - s * 0.05 + i * s * 0.22);
        cairo_line_to(cr, cx + side * s * 0.55, cy + i * s * 0.22);
        cairo_set_line_width(cr, s * 0.07);
        cairo_stroke(cr);
      }
  }
  // Muzzle.
  ellipse(cr, cx, cy + s * 0.3, 1.0, 0.7, s * 0.36);
  set(cr, fur.lighter(0.7));
  cairo_fill(cr);
  // Forehead mark.
  RGB mc = {1, 1, 1};
  // The mark sits between the ears, 0.38 s above the centre, in white with the outline colour, so
  // its shape can be read on any fur.
  double my = cy - s * 0.38, ms = s * 0.17;
  if (look.mark == "drop") {
    dropPath(cr, cx, my, ms);
    fillStroke(cr, mc, line, lw * 0.6);
  } else if (look.mark == "leaf") {
    leafPath(cr, cx, my, ms, 0.5);
    fillStroke(cr, mc, line, lw * 0.6);
  } else if (look.mark == "heart") {
    heartPath(cr, cx, my + ms * 0.2, ms * 1.3);
    fillStroke(cr, mc, line, lw * 0.6);
  } else if (look.mark == "star") {
    starPath(cr, cx, my, ms * 1.1, ms * 0.5);
    fillStroke(cr, mc, line, lw * 0.6);
  } else if (look.mark == "flame") {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, my - ms * 1.1);
    cairo_curve_to(cr, cx + ms * 1.1, my - ms * 0.1, cx + ms * 0.8, my + ms, cx, my + ms);
    cairo_curve_to(cr, cx - ms * 0.8, my + ms, cx - ms * 1.1, my - ms * 0.1, cx, my - ms * 1.1);
    cairo_close_path(cr);
    fillStroke(cr, mc, line, lw * 0.6);
  }
  // Eyes.
  RGB eye = hex(0x2A1A12);
  double ey = cy - s * 0.02, ex = s * 0.33, er = s * 0.12;
  // A dark disc with a small highlight up and to the left. The highlight scales with r, so larger
  // and smaller eyes keep the same look.
  auto dotEye = [&](double x, double r) {
    circle(cr, x, ey, r);
    set(cr, eye);
    cairo_fill(cr);
    circle(cr, x - r * 0.35, ey - r * 0.35, r * 0.35);
    set(cr, {1, 1, 1});
    cairo_fill(cr);
  };
  // `up` draws the upper part of a circle, from 198 to 342 degrees, which reads as an eye closed
  // in a smile. Otherwise the lower part is drawn, as for a wink. The centre is moved by half the
  // radius so both curves stay near the eye line.
  auto arcEye = [&](double x, bool up) {
    cairo_new_path(cr);
    if (up)
      cairo_arc(cr, x, ey + er * 0.5, er, kPi * 1.1, kPi * 1.9);
    else
      cairo_arc(cr, x, ey - er * 0.5, er, kPi * 0.1, kPi * 0.9);
    set(cr, eye);
    cairo_set_line_width(cr, s * 0.07);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  };
  if (look.face == "happy") {
    arcEye(cx - ex, true);
    arcEye(cx + ex, true);
  } else if (look.face == "wink") {
    dotEye(cx - ex, er);
    arcEye(cx + ex, false);
  } else if (look.face == "sweet") {
    dotEye(cx - ex, er * 1.3);
    dotEye(cx + ex, er * 1.3);
    for (int side = -1; side <= 1; side += 2) {
      ellipse(cr, cx + side * s * 0.52, cy + s * 0.2, 1, 0.6, s * 0.12);
      set(cr, hex(0xFF6F9A), 0.7);
      cairo_fill(cr);
    }
  } else if (look.face == "brave") {
    dotEye(cx - ex, er);
    dotEye(cx + ex, er);
    for (int side = -1; side <= 1; side += 2) {
      // The outer end of each brow is higher than the inner one, 2.0 against 1.2 eye radii above
      // the eye, which gives the determined frown.
      cairo_move_to(cr, cx + side * s * 0.48, ey - er * 2.0);
      cairo_line_to(cr, cx + side * s * 0.18, ey - er * 1.2);
      set(cr, eye);
      cairo_set_line_width(cr, s * 0.07);
      cairo_stroke(cr);
    }
  } else if (look.face == "surprised") {
    for (int side = -1; side <= 1; side += 2) {
      circle(cr, cx + side * ex, ey, er * 1.25);
      fillStroke(cr, {1, 1, 1}, eye, s * 0.04);
      // The white eyeball is drawn first; the smaller dark eye then leaves a broad white rim all
      // round.
      dotEye(cx + side * ex, er * 0.7);
    }
  } else if (look.face == "dizzy") {
    iconCross(cr, cx - ex, ey, er, eye, s * 0.06);
    iconCross(cr, cx + ex, ey, er, eye, s * 0.06);
  }
  // Nose and mouth.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - s * 0.07, cy + s * 0.18);
  cairo_line_to(cr, cx + s * 0.07, cy + s * 0.18);
  cairo_line_to(cr, cx, cy + s * 0.26);
  cairo_close_path(cr);
  set(cr, hex(0xE0607E));
  cairo_fill(cr);
  cairo_new_path(cr);
  // Only the surprised face has an open round mouth; the other faces share the curved one below.
  if (look.face == "surprised") {
    circle(cr, cx, cy + s * 0.4, s * 0.08);
    set(cr, eye);
    cairo_fill(cr);
  } else {
    cairo_arc(cr, cx - s * 0.08, cy + s * 0.28, s * 0.08, 0, kPi);
    // Starts a second half circle without a line joining it to the first, so the mouth keeps its
    // two separate curves.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + s * 0.08, cy + s * 0.28, s * 0.08, 0, kPi);
    set(cr, eye);
    cairo_set_line_width(cr, s * 0.04);
    cairo_stroke(cr);
  }
  // Whiskers.
  set(cr, line, 0.7);
  cairo_set_line_width(cr, std::max(1.0, s * 0.025));
  for (int side = -1; side <= 1; side += 2)
    for (int i = -1; i <= 1; ++i) {
      // The three whiskers on each side start 0.06 s apart at the muzzle and end 0.12 s apart, so
      // they fan out.
      cairo_move_to(cr, cx + side * s * 0.3, cy + s * 0.28 + i * s * 0.06);
      cairo_line_to(cr, cx + side * s * 0.75, cy + s * 0.24 + i * s * 0.12);
      cairo_stroke(cr);
    }
}

// The rounded ground shared by cats, cubes and props. The body is inset by 3 pixels so that its
// 2.5 pixel outline stays inside the picture, and a pale band over the upper third gives it gloss.
void tile(cairo_t* cr, double w, double h, const RGB& c, double alpha = 1) {
  roundRect(cr, 3, 3, w - 6, h - 6, w * 0.22);
  vgrad(cr, 0, h, c.lighter(0.55), c.lighter(0.1), alpha);
  fillThenOutline(cr, c.darker(0.35), 2.5, alpha);
  roundRect(cr, 8, 7, w - 16, h * 0.32, w * 0.15);
  set(cr, {1, 1, 1}, 0.35 * alpha);
  cairo_fill(cr);
}

void drawCat(cairo_t* cr, const Entry& e, int w, int h) {
  CatLook look = catLook(e.param("color"));
  tile(cr, w, h, look.fur.lighter(0.35));
  // The head's centre lies at 55 % of the height to leave room for the ears. On a tile of 90 x 90,
  // s is 37.8 and the ear tips end near y = 14.7.
  catHead(cr, w / 2.0, h * 0.55, w * 0.42, look);
}

void drawCube(cairo_t* cr, const Entry& e, int w, int h) {
  std::string k = e.param("kind");
  double cx = w / 2.0, cy = h / 2.0, s = std::min(w, h);
  if (k == "tiger") {
    // The special cube glows gold so it reads as a prize at a glance.
    rgrad(cr, cx, cy, s * 0.55, hex(0xFFF6B0), 1, hex(0xFFB020), 0.0);
    // Painting fills the whole surface with the gradient. From 0.55 s outwards it is fully clear,
    // so the glow needs no shape of its own.
    cairo_paint(cr);
    roundRect(cr, 3, 3, w - 6, h - 6, s * 0.22);
    set(cr, hex(0xFFC629), 0.9);
    cairo_set_line_width(cr, s * 0.06);
    cairo_stroke(cr);
    // This cat is not one of the five colours, so its look is given here directly: orange, without
    // a mark, and with the stripes switched on.
    catHead(cr, cx, cy + s * 0.06, s * 0.4, {hex(0xFF9A2E), "none", "brave"}, true);
    starPath(cr, s * 0.18, s * 0.18, s * 0.12, s * 0.05);
    set(cr, {1, 1, 1});
    cairo_fill(cr);
    starPath(cr, s * 0.84, s * 0.22, s * 0.08, s * 0.035);
    cairo_fill(cr);
  } else if (k == "colorball") {
    tile(cr, w, h, hex(0xE9E4FF));
    colourWheel(cr, cx, cy, s * 0.36);
    circle(cr, cx, cy, s * 0.36);
    set(cr, hex(0x4A3A80));
    cairo_set_line_width(cr, s * 0.04);
    cairo_stroke(cr);
    circle(cr, cx - s * 0.12, cy - s * 0.14, s * 0.1);
    set(cr, {1, 1, 1}, 0.8);
    cairo_fill(cr);
  } else if (k == "bomb") {
    tile(cr, w, h, hex(0xFFE0D0));
    circle(cr, cx - s * 0.03, cy + s * 0.06, s * 0.3);
    // The light centre is up and to the left of the bomb, and the gradient's dark end lies beyond
    // the far edge, so the ball is shaded across its whole width.
    rgrad(cr, cx - s * 0.13, cy - s * 0.05, s * 0.4, hex(0x6A6A7A), 1, hex(0x1A1A22), 1);
    cairo_fill(cr);
    roundRect(cr, cx + s * 0.08, cy - s * 0.3, s * 0.14, s * 0.12, 2);
    set(cr, hex(0x555560));
    cairo_fill(cr);
    // The fuse starts on top of the cap, and the spark is drawn at its far end, so both points
    // must move together.
    cairo_move_to(cr, cx + s * 0.15, cy - s * 0.3);
    cairo_curve_to(cr, cx + s * 0.2, cy - s * 0.42, cx + s * 0.3, cy - s * 0.38, cx + s * 0.32, cy - s * 0.42);
    set(cr, hex(0x8A5A34));
    cairo_set_line_width(cr, s * 0.035);
    cairo_stroke(cr);
    starPath(cr, cx + s * 0.33, cy - s * 0.42, s * 0.09, s * 0.04, 6);
    set(cr, hex(0xFFB020));
    cairo_fill(cr);
    circle(cr, cx - s * 0.14, cy - s * 0.04, s * 0.06);
    set(cr, {1, 1, 1}, 0.6);
    cairo_fill(cr);
  } else if (k == "super") {
    tile(cr, w, h, hex(0xCDE8FF));
    circle(cr, cx, cy, s * 0.34);
    rgrad(cr, cx, cy, s * 0.34, hex(0xB38CFF), 1, hex(0x3D3DB0), 1);
    cairo_fill(cr);
    cairo_new_path(cr);
    // The six corners go round the lightning bolt in order. The two short steps near the middle
    // lie 0.1 s apart in height and form its kink.
    cairo_move_to(cr, cx + s * 0.06, cy - s * 0.3);
    cairo_line_to(cr, cx - s * 0.14, cy + s * 0.04);
    cairo_line_to(cr, cx + s * 0.0, cy + s * 0.04);
    cairo_line_to(cr, cx - s * 0.06, cy + s * 0.3);
    cairo_line_to(cr, cx + s * 0.15, cy - s * 0.06);
    cairo_line_to(cr, cx + s * 0.01, cy - s * 0.06);
    cairo_close_path(cr);
    fillStroke(cr, hex(0xFFE066), hex(0x7A4B10), s * 0.02);
  } else if (k == "petframe") {
    // The radius asked for is half the size, and roundRect caps it, so a square picture becomes a
    // full circle.
    roundRect(cr, 3, 3, w - 6, h - 6, s * 0.5);
    vgrad(cr, 0, h, hex(0xFFF1D2), hex(0xFFD29A));
    fillThenOutline(cr, hex(0xFF7FAF), s * 0.07);
    for (int i = 0; i < 4; ++i) {
      // Starting at 45 degrees puts the four paws on the diagonals.
      double a = kPi / 4 + i * kPi / 2;
      iconPaw(cr, cx + std::cos(a) * s * 0.37, cy + std::sin(a) * s * 0.37, s * 0.07, hex(0xFF7FAF));
    }
  } else {
    throw std::runtime_error("unknown cube kind " + k);
  }
}

// `top` is the tip of the middle spike. The crown is half as high as it is wide, and the two outer
// spikes start a fifth of the height lower.
void crown(cairo_t* cr, double cx, double top, double w) {
  cairo_new_path(cr);
  double h = w * 0.5;
  cairo_move_to(cr, cx - w / 2, top + h);
  cairo_line_to(cr, cx - w / 2, top + h * 0.2);
  cairo_line_to(cr, cx - w / 4, top + h * 0.55);
  cairo_line_to(cr, cx, top);
  cairo_line_to(cr, cx + w / 4, top + h * 0.55);
  cairo_line_to(cr, cx + w / 2, top + h * 0.2);
  cairo_line_to(cr, cx + w / 2, top + h);
  cairo_close_path(cr);
  vgrad(cr, top, top + h, hex(0xFFF08A), hex(0xE8A200));
  fillThenOutline(cr, hex(0x8A5A00), std::max(1.5, w * 0.04));
  const unsigned gems[] = {0xE8453C, 0x3D8BE0, 0x4CB050};
  for (int i = 0; i < 3; ++i) {
    circle(cr, cx + (i - 1) * w * 0.25, top + h * 0.72, w * 0.06);
    set(cr, hex(gems[i]));
    cairo_fill(cr);
  }
}

// Derives the whole look from the number n by remainders, so neighbouring stages differ and a
// number gives the same monster each time. With `silhouette` set, the outline stays the same, but
// colours, face and name are hidden.
void drawMonster(cairo_t* cr, const Entry& e, int w, int h) {
  int n = e.intParam("n", 1);
  // Numbers divisible by five are bosses; they get a crown and a red badge.
  bool boss = n % 5 == 0, shadow = e.intParam("silhouette") != 0;
  // Steps of 47 degrees put neighbours far apart on the colour circle: n = 1 has hue 57 and n = 2
  // has hue 104.
  RGB body = hsv(n * 47.0 + 10, 0.55, 0.9);
  RGB line = shadow ? hex(0x15151F) : body.darker(0.55);
  if (shadow) body = hex(0x2E2E40);
  double s = std::min(w, h);
  // A boss starts lower, at 0.2 s instead of 0.1 s, to leave room for its crown. The bottom leaves
  // 0.2 s for the name plate.
  double cx = w / 2.0, top = boss ? s * 0.2 : s * 0.1, bottom = h - s * 0.2;
  // The half-width takes one of four values from 0.30 s to 0.39 s, depending on n % 4.
  double cy = (top + bottom) / 2, rx = s * (0.3 + 0.03 * (n % 4)), ry = (bottom - top) / 2;
  double lw = std::max(2.0, s * 0.02);
  // The body shape changes with each number and the ear type after every third, so the twelve
  // pairs come round before one repeats. For n = 7 this gives shape 1 with ears 2.
  int shape = n % 3, ears = (n / 3) % 4;
  // Ears, horns, antennae or spikes: the silhouette differs between neighbours.
  for (int side = -1; side <= 1; side += 2) {
    cairo_new_path(cr);
    if (ears == 0) {
      circle(cr, cx + side * rx * 0.75, cy - ry * 0.85, rx * 0.3);
    } else if (ears == 1) {
      cairo_move_to(cr, cx + side * rx * 0.3, cy - ry * 0.8);
      cairo_line_to(cr, cx + side * rx * 0.9, cy - ry * 1.25);
      cairo_line_to(cr, cx + side * rx * 0.85, cy - ry * 0.5);
      cairo_close_path(cr);
    } else if (ears == 2) {
      // The squeezed circle is built under a local transform that is undone before it is outlined,
      // so the line is not squeezed along with it.
      cairo_save(cr);
      cairo_translate(cr, cx + side * rx * 0.55, cy - ry * 1.0);
      cairo_rotate(cr, side * 0.35);
      cairo_scale(cr, 0.35, 1);
      circle(cr, 0, 0, rx * 0.55);
      cairo_restore(cr);
    } else {
      cairo_move_to(cr, cx + side * rx * 0.2, cy - ry * 0.9);
      cairo_line_to(cr, cx + side * rx * 0.45, cy - ry * 1.35);
      cairo_line_to(cr, cx + side * rx * 0.6, cy - ry * 0.8);
      cairo_close_path(cr);
    }
    fillStroke(cr, shadow ? body : body.darker(0.1), line, lw);
  }
  // Feet.
  for (int side = -1; side <= 1; side += 2) {
    // The feet come before the body, which covers their upper part.
    ellipse(cr, cx + side * rx * 0.5, bottom - ry * 0.05, 1, 0.55, rx * 0.32);
    fillStroke(cr, shadow ? body : body.darker(0.15), line, lw);
  }
  // Body.
  cairo_new_path(cr);
  if (shape == 0) {
    // A radius of 1 turns the two stretch factors into the radii themselves.
    ellipse(cr, cx, cy, rx, ry, 1);
  } else if (shape == 1) {
    roundRect(cr, cx - rx, cy - ry, rx * 2, ry * 2, rx * 0.7);
  } else {
    cairo_move_to(cr, cx, cy - ry);
    cairo_curve_to(cr, cx + rx * 1.3, cy - ry, cx + rx * 1.1, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - rx * 1.1, cy + ry, cx - rx * 1.3, cy - ry, cx, cy - ry);
    cairo_close_path(cr);
  }
  if (shadow)
    set(cr, body);
  else
    rgrad(cr, cx - rx * 0.4, cy - ry * 0.5, ry * 2, body.lighter(0.45), 1, body.darker(0.1), 1);
  fillThenOutline(cr, line, lw * 1.3);
  if (!shadow) {
    // Belly and a pattern whose kind depends on the stage.
    ellipse(cr, cx, cy + ry * 0.35, rx * 0.6, ry * 0.45, 1);
    set(cr, body.lighter(0.6));
    cairo_fill(cr);
    // The pattern changes with every second number. A value of 2 has no branch, so those monsters,
    // such as n = 4 and n = 5, have a plain body with just the belly.
    int pat = (n / 2) % 3;
    set(cr, body.darker(0.25), 0.7);
    if (pat == 0) {
      for (int i = 0; i < 3; ++i) {
        circle(cr, cx + (i - 1) * rx * 0.5, cy - ry * 0.55 + (i % 2) * ry * 0.1, rx * 0.1);
        cairo_fill(cr);
      }
    } else if (pat == 1) {
      for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * rx * 0.95, cy - ry * 0.1);
        cairo_line_to(cr, cx + side * rx * 0.65, cy);
        cairo_move_to(cr, cx + side * rx * 0.95, cy + ry * 0.15);
        cairo_line_to(cr, cx + side * rx * 0.65, cy + ry * 0.2);
        cairo_set_line_width(cr, lw * 1.5);
        cairo_stroke(cr);
      }
    }
    // Eyes: one, two or three, with a face that looks mischievous rather than scary.
    int eyes = n % 4 == 1 ? 1 : (n % 7 == 3 ? 3 : 2);
    double ey = cy - ry * 0.2;
    std::vector<double> xs = eyes == 1   ? std::vector<double>{0}
                             : eyes == 2 ? std::vector<double>{-0.38, 0.38}
                                         : std::vector<double>{-0.45, 0, 0.45};
    double er = rx * (eyes == 1 ? 0.32 : 0.2);
    for (double ex : xs) {
      // With three eyes, the middle one sits a little higher, so they form an arc.
      double x = cx + ex * rx, y = ey - (eyes == 3 && ex == 0 ? ry * 0.12 : 0);
      circle(cr, x, y, er);
      fillStroke(cr, {1, 1, 1}, line, lw * 0.8);
      circle(cr, x + er * 0.2, y + er * 0.1, er * 0.55);
      set(cr, hex(0x1E1420));
      cairo_fill(cr);
      circle(cr, x, y - er * 0.15, er * 0.18);
      set(cr, {1, 1, 1});
      cairo_fill(cr);
    }
    // Mouth with a fang or two.
    double my = cy + ry * 0.15;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - rx * 0.35, my);
    cairo_curve_to(cr, cx - rx * 0.1, my + ry * 0.22, cx + rx * 0.1, my + ry * 0.22, cx + rx * 0.35, my);
    set(cr, hex(0x5A1020));
    cairo_set_line_width(cr, lw * 1.2);
    cairo_stroke(cr);
    // Even numbers show one fang on the left and odd numbers show a second one on the right.
    for (int f = 0; f < 1 + n % 2; ++f) {
      double fx = cx + (f == 0 ? -rx * 0.15 : rx * 0.15);
      cairo_move_to(cr, fx - rx * 0.06, my + ry * 0.08);
      cairo_line_to(cr, fx + rx * 0.06, my + ry * 0.08);
      cairo_line_to(cr, fx, my + ry * 0.2);
      cairo_close_path(cr);
      set(cr, {1, 1, 1});
      cairo_fill(cr);
    }
  } else {
    text(cr, "?", cx, cy, rx * 1.2, ry * 1.1, hex(0x8A8AA8), hex(0x15151F), 2);
  }
  // The crown begins 0.17 s above the body. For n = 5 that is y = 0.03 s, and its height of 0.165
  // s brings it down to 0.195 s, right at the body's top edge of 0.2 s.
  if (boss) crown(cr, cx, top - s * 0.17, rx * 1.0);
  // Stage badge and name plate.
  double br = s * 0.1;
  // The number is shown for silhouettes too; only the name on the plate is replaced by question
  // marks.
  circle(cr, br + 4, br + 4, br);
  fillStroke(cr, boss ? hex(0xE8453C) : hex(0x3D8BE0), {1, 1, 1}, std::max(1.5, s * 0.015));
  text(cr, std::to_string(n), br + 4, br + 4, br * 1.5, br * 1.2, {1, 1, 1}, hex(0x000000), 0);
  double ph = s * 0.15, pw = s * 0.7;
  roundRect(cr, cx - pw / 2, h - ph - 3, pw, ph, ph / 2);
  fillStroke(cr, shadow ? hex(0x444455) : hex(0xFFF1D2), shadow ? hex(0x222233) : hex(0x8A5A34), 1.5, 0.92);
  text(cr, shadow ? "???" : e.param("label"), cx, h - ph / 2 - 3, pw - ph * 0.6, ph * 0.75,
       shadow ? hex(0xBBBBCC) : hex(0x5A3A22), {1, 1, 1}, 0);
}

struct PetLook {
  RGB fur;
  int ears;       // 0 cat, 1 bunny, 2 round bear, 3 droopy
  int accessory;  // 0 bow, 1 leaf sprout, 2 scarf, 3 star clip, 4 little hat
};

// Expects n to be at least 1. The three parts repeat after 15, 4 and 5 numbers, so a complete look
// comes back only after 60. For n = 7: fur 6, ears 2, accessory 1.
PetLook petLook(int n) {
  static const unsigned furs[] = {0xFFB86B, 0xA9D8FF, 0xFFC2DD, 0xC8F0A8, 0xE6D2FF, 0xFFE38A, 0xB8F0E8, 0xF5B5A0,
                                  0xD8D8E8, 0xFFD0A0, 0xA8E0C0, 0xF0A8D0, 0xC0C8FF, 0xFFF0C0, 0xE0B890};
  return {hex(furs[(n - 1) % 15]), (n - 1) % 4, (n - 1) % 5};
}

// Draws the head shared by the full pet and the head-only picture, so both match for the same n.
// `locked` swaps the fur for grey and leaves out blush and accessory, but keeps the ear shape, so
// the pet can still be told apart.
void petHead(cairo_t* cr, double cx, double cy, double s, int n, bool locked) {
  PetLook p = petLook(n);
  RGB fur = locked ? hex(0x8C8C98) : p.fur, line = locked ? hex(0x4A4A55) : p.fur.darker(0.55);
  double lw = std::max(1.2, s * 0.06);
  for (int side = -1; side <= 1; side += 2) {
    cairo_new_path(cr);
    if (p.ears == 0) {
      cairo_move_to(cr, cx + side * s * 0.75, cy - s * 0.2);
      cairo_line_to(cr, cx + side * s * 0.65, cy - s * 0.95);
      cairo_line_to(cr, cx + side * s * 0.15, cy - s * 0.65);
      cairo_close_path(cr);
    } else if (p.ears == 1) {
      cairo_save(cr);
      cairo_translate(cr, cx + side * s * 0.32, cy - s * 0.9);
      // Turning each side by its own sign leans the tips of the long ears outwards.
      cairo_rotate(cr, side * 0.2);
      cairo_scale(cr, 0.35, 1);
      circle(cr, 0, 0, s * 0.5);
      cairo_restore(cr);
    } else if (p.ears == 2) {
      circle(cr, cx + side * s * 0.62, cy - s * 0.6, s * 0.28);
    } else {
      cairo_save(cr);
      cairo_translate(cr, cx + side * s * 0.78, cy - s * 0.1);
      // The sign is opposite to that of the long ears, so here the lower ends swing outwards and
      // the ears hang down.
      cairo_rotate(cr, side * -0.4);
      cairo_scale(cr, 0.45, 1);
      circle(cr, 0, 0, s * 0.45);
      cairo_restore(cr);
    }
    fillStroke(cr, fur.darker(0.08), line, lw);
  }
  circle(cr, cx, cy, s * 0.78);
  rgrad(cr, cx - s * 0.3, cy - s * 0.3, s * 1.2, fur.lighter(0.5), 1, fur, 1);
  fillThenOutline(cr, line, lw);
  // Big shiny eyes, blush and a small smile: cute first.
  for (int side = -1; side <= 1; side += 2) {
    double ex = cx + side * s * 0.3, ey = cy - s * 0.02;
    circle(cr, ex, ey, s * 0.15);
    set(cr, hex(0x2A1A22));
    cairo_fill(cr);
    // Two highlights of different size, one up and to the left and one down and to the right, make
    // the eye look wet.
    circle(cr, ex - s * 0.05, ey - s * 0.06, s * 0.06);
    set(cr, {1, 1, 1});
    cairo_fill(cr);
    circle(cr, ex + s * 0.05, ey + s * 0.05, s * 0.025);
    cairo_fill(cr);
    if (!locked) {
      ellipse(cr, cx + side * s * 0.52, cy + s * 0.25, 1, 0.6, s * 0.12);
      set(cr, hex(0xFF7FA0), 0.55);
      cairo_fill(cr);
    }
  }
  cairo_new_path(cr);
  // Only the part from 36 to 144 degrees is drawn, the bottom of a circle, which gives a short
  // smile.
  cairo_arc(cr, cx, cy + s * 0.2, s * 0.12, 0.2 * kPi, 0.8 * kPi);
  set(cr, line);
  cairo_set_line_width(cr, lw * 0.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  if (locked) return;
  // This point beside the right ear serves the bow and the star clip; the sprout, the scarf and
  // the hat are placed from the head's centre instead.
  double ax = cx + s * 0.45, ay = cy - s * 0.62;
  switch (p.accessory) {
    case 0:
      for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, ax, ay);
        cairo_line_to(cr, ax + side * s * 0.25, ay - s * 0.15);
        cairo_line_to(cr, ax + side * s * 0.25, ay + s * 0.15);
        cairo_close_path(cr);
        fillStroke(cr, hex(0xFF4F8B), hex(0xA0204A), lw * 0.6);
      }
      break;
    case 1:
      leafPath(cr, cx, cy - s * 0.9, s * 0.2, 0.6);
      fillStroke(cr, hex(0x5CCB5F), hex(0x2A7A2A), lw * 0.6);
      break;
    case 2:
      roundRect(cr, cx - s * 0.55, cy + s * 0.6, s * 1.1, s * 0.22, s * 0.1);
      fillStroke(cr, hex(0xE8453C), hex(0x8A1A10), lw * 0.6);
      break;
    case 3:
      starPath(cr, ax, ay, s * 0.2, s * 0.09);
      fillStroke(cr, hex(0xFFD23F), hex(0xA07A00), lw * 0.6);
      break;
    default:
      cairo_move_to(cr, cx - s * 0.3, cy - s * 0.7);
      cairo_line_to(cr, cx, cy - s * 1.15);
      cairo_line_to(cr, cx + s * 0.3, cy - s * 0.7);
      cairo_close_path(cr);
      fillStroke(cr, hex(0x3D8BE0), hex(0x1A4A8A), lw * 0.6);
      circle(cr, cx, cy - s * 1.15, s * 0.08);
      set(cr, hex(0xFFD23F));
      cairo_fill(cr);
  }
}

void drawPet(cairo_t* cr, const Entry& e, int w, int h) {
  int n = e.intParam("n", 1);
  bool locked = e.intParam("locked") != 0;
  double s = std::min(w, h);
  PetLook p = petLook(n);
  RGB fur = locked ? hex(0x8C8C98) : p.fur, line = locked ? hex(0x4A4A55) : p.fur.darker(0.55);
  // Body, paws and tail under the head.
  ellipse(cr, w / 2.0, h * 0.74, 1, 0.8, s * 0.28);
  fillStroke(cr, fur.darker(0.05), line, std::max(1.5, s * 0.02));
  cairo_move_to(cr, w / 2.0 + s * 0.25, h * 0.8);
  cairo_curve_to(cr, w / 2.0 + s * 0.48, h * 0.78, w / 2.0 + s * 0.45, h * 0.55, w / 2.0 + s * 0.36, h * 0.5);
  set(cr, line);
  cairo_set_line_width(cr, s * 0.07);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // A line cannot have an outline of its own, so the tail is stroked twice along the same path:
  // dark at 0.07 s, then in the fur colour at 0.045 s. About 0.0125 s of dark line remains on each
  // side.
  cairo_stroke_preserve(cr);
  set(cr, fur);
  cairo_set_line_width(cr, s * 0.045);
  cairo_stroke(cr);
  for (int side = -1; side <= 1; side += 2) {
    circle(cr, w / 2.0 + side * s * 0.14, h * 0.9, s * 0.08);
    fillStroke(cr, fur.lighter(0.2), line, std::max(1.2, s * 0.015));
  }
  // A pet not owned yet is only greyed: the screens add the padlock themselves for a pet that
  // cannot be bought yet, and a second, painted-in lock would say so of every pet for sale.
  petHead(cr, w / 2.0, h * 0.42, s * 0.3, n, locked);
  // The number badge sits in the lower left corner, clear of the tail on the right.
  double br = s * 0.09;
  circle(cr, br + 2, h - br - 2, br);
  fillStroke(cr, locked ? hex(0x6D6875) : hex(0xFF7FAF), {1, 1, 1}, 1.5);
  text(cr, std::to_string(n), br + 2, h - br - 2, br * 1.5, br * 1.2, {1, 1, 1}, {0, 0, 0}, 0);
}

void drawPetHead(cairo_t* cr, const Entry& e, int w, int h) {
  petHead(cr, w / 2.0, h * 0.55, std::min(w, h) * 0.36, e.intParam("n", 1), e.intParam("locked") != 0);
}

void drawHead(cairo_t* cr, const Entry& e, int w, int h) {
  int n = e.intParam("n", 1);
  double s = std::min(w, h);
  // Number 0 is set apart for the system. The other backgrounds step by 30 degrees of hue, so
  // twelve numbers go once round the colour circle.
  RGB bg = n == 0 ? hex(0x3D8BE0) : hsv(n * 30.0, 0.35, 1.0);
  roundRect(cr, 2, 2, w - 4, h - 4, s * 0.2);
  vgrad(cr, 0, h, bg.lighter(0.3), bg);
  fillThenOutline(cr, {1, 1, 1}, s * 0.05);
  if (n == 0) {
    // The system's own head: a bell-like speaker badge.
    iconGear(cr, w / 2.0, h / 2.0, s * 0.32, {1, 1, 1});
    text(cr, "系统", w / 2.0, h * 0.82, s * 0.7, s * 0.22, hex(0x1A4A8A), {1, 1, 1}, 2);
    return;
  }
  static const char* furs[] = {"orange", "grey", "yellow", "pink", "brown", "white"};
  // Six furs repeat, and from 7 on they are lightened, while mark and face depend on n % 2 and n %
  // 3. So n = 8 is the grey cat again, lighter, with a heart and the sweet face.
  CatLook look{colour(furs[(n - 1) % 6]).lighter(n > 6 ? 0.3 : 0.0), n % 2 ? "star" : "heart",
               (n % 3 == 0) ? "happy" : (n % 3 == 1 ? "surprised" : "sweet")};
  // White fur cannot be made lighter, so the sixth fur is replaced by an off-white in which the
  // shading shows.
  if ((n - 1) % 6 == 5) look.fur = hex(0xF4EDE4);
  // Numbers 1 and 7 are the two orange cats, and they get the stripes.
  catHead(cr, w / 2.0, h * 0.6, s * 0.36, look, n == 1 || n == 7);
}

// ---------------------------------------------------------------------------------------------
// Buttons, panels and texts.

void drawButton(cairo_t* cr, const Entry& e, int w, int h) {
  RGB c = colour(e.param("color", "orange"));
  double r = h * 0.42;
  // The dark shape is drawn first and reaches down to h - 2, while the face drawn over it ends at
  // h - 6. The 4 pixels left over look like the button's thickness.
  roundRect(cr, 2, 5, w - 4, h - 7, r);
  set(cr, c.darker(0.5));
  cairo_fill(cr);
  roundRect(cr, 2, 2, w - 4, h - 8, r);
  vgrad(cr, 2, h - 6, c.lighter(0.35), c.darker(0.05));
  fillThenOutline(cr, c.darker(0.45), std::max(2.0, h * 0.04));
  // A pale band over the upper part of the face, kept off the rounded ends.
  roundRect(cr, h * 0.2, 5, w - h * 0.4, (h - 8) * 0.38, r * 0.6);
  set(cr, {1, 1, 1}, 0.35);
  cairo_fill(cr);
  std::string icon = e.param("icon");
  std::string label = e.param("label");
  double tx = w / 2.0, tw = w - h * 0.6;
  if (!icon.empty()) {
    double is = (h - 8) * 0.32;
    double ix = label.empty() ? w * 0.25 : h * 0.5;
    iconByName(cr, icon, ix, (h - 6) / 2.0, is, {1, 1, 1});
    // The text gets what is left between the icon and the right margin. For 200 x 60 the icon
    // reaches to 46.6, so the label is centred at 114.3 with a width of 132.4 and spans about 48
    // to 181.
    tx = (ix + is + w - h * 0.3) / 2;
    tw = w - ix - is - h * 0.35;
  }
  // The label is centred on the face, which is 6 pixels shorter than the picture, and not on the
  // picture's full height.
  text(cr, label, tx, (h - 6) / 2.0, tw, (h - 8) * 0.6, {1, 1, 1}, c.darker(0.55), std::max(1.5, h * 0.04));
}

void drawRoundButton(cairo_t* cr, const Entry& e, int w, int h) {
  RGB c = colour(e.param("color", "blue"));
  double s = std::min(w, h), cx = w / 2.0, cy = h / 2.0, r = s / 2 - 3;
  // A darker disc, shifted down by 2 pixels, shows as a thin shadow below the button.
  circle(cr, cx, cy + 2, r);
  set(cr, c.darker(0.5));
  cairo_fill(cr);
  circle(cr, cx, cy, r);
  vgrad(cr, cy - r, cy + r, c.lighter(0.4), c.darker(0.05));
  fillThenOutline(cr, {1, 1, 1}, std::max(2.0, s * 0.05));
  std::string label = e.param("label");
  // With a label the icon moves up and shrinks from 0.28 to 0.22 of the size, so that it clears
  // the strip below. An icon is required here, because an empty name makes iconByName throw.
  double iy = label.empty() ? cy : cy - s * 0.1;
  iconByName(cr, e.param("icon"), cx, iy, s * (label.empty() ? 0.28 : 0.22), {1, 1, 1});
  if (!label.empty()) {
    roundRect(cr, s * 0.12, h * 0.66, w - s * 0.24, s * 0.24, s * 0.12);
    set(cr, c.darker(0.45), 0.9);
    cairo_fill(cr);
    text(cr, label, cx, h * 0.78, w - s * 0.3, s * 0.19, {1, 1, 1}, c.darker(0.6), 0);
  }
}

void drawTitle(cairo_t* cr, const Entry& e, int w, int h) {
  std::string c = e.param("color", "brown");
  // The outline has to contrast with the letters: white text gets a brown one, gold and yellow a
  // darker brown, and the other colours a white one.
  RGB fill = colour(c), outline = c == "white" ? hex(0x8A5A34) : hex(0xFFFFFF);
  if (c == "gold" || c == "yellow") outline = hex(0x8A4A00);
  // Titles use a warmer brown than the palette entry of that name.
  if (c == "brown") fill = hex(0x8A4A20);
  double ow = std::max(1.5, h * 0.07);
  text(cr, e.param("label"), w / 2.0, h / 2.0, w - 4, h - 4, fill, outline, ow);
}

void drawBanner(cairo_t* cr, const Entry& e, int w, int h) {
  // A ribbon behind big letters for the round's announcements.
  cairo_new_path(cr);
  // The ends are notched towards the middle, like a cut ribbon. The band covers only 30 to 85 % of
  // the height, and the letters may stand out above and below it.
  cairo_move_to(cr, 0, h * 0.3);
  cairo_line_to(cr, w * 0.08, h * 0.5);
  cairo_line_to(cr, 0, h * 0.85);
  cairo_line_to(cr, w, h * 0.85);
  cairo_line_to(cr, w * 0.92, h * 0.5);
  cairo_line_to(cr, w, h * 0.3);
  cairo_close_path(cr);
  // The label's own text chooses the colour: one that contains "BOSS" gets the purple ribbon and
  // the others get the red one.
  bool boss = e.param("label").find("BOSS") != std::string::npos;
  RGB rib = boss ? hex(0x8A1A60) : hex(0xE8453C);
  vgrad(cr, h * 0.3, h * 0.85, rib.lighter(0.2), rib.darker(0.2), 0.9);
  cairo_fill(cr);
  text(cr, e.param("label"), w / 2.0, h * 0.52, w * 0.8, h * 0.9, hex(0xFFE066), hex(0x6A1A00), h * 0.05);
}

void drawPanel9(cairo_t* cr, const Entry& e, int w, int h) {
  // Corners stay inside the outer thirds so the middle row and column stretch without artefacts.
  std::string c = e.param("color");
  RGB fill = colour(c), edge = c == "blue" ? hex(0x2A5A9A) : c == "white" ? hex(0xB0A090) : hex(0x8A5A34);
  if (c == "blue") fill = hex(0xDDEEFF);
  // The radius is a little under a third of the shorter side. At 90 x 90 it is 26, the outline's
  // path starts at 3.7, and the corner ends at 29.7, just inside the first third of 30.
  double r = std::min(w, h) / 3.0 - 4;
  double lw = std::max(3.0, std::min(w, h) * 0.06);
  roundRect(cr, lw / 2 + 1, lw / 2 + 1, w - lw - 2, h - lw - 2, r);
  set(cr, fill);
  fillThenOutline(cr, edge, lw);
  // The inner white line keeps the same centre of curvature by using the outer radius less the
  // line width.
  roundRect(cr, lw + 3, lw + 3, w - 2 * lw - 6, h - 2 * lw - 6, r - lw);
  set(cr, {1, 1, 1}, 0.6);
  cairo_set_line_width(cr, std::max(1.5, lw * 0.35));
  cairo_stroke(cr);
}

// The general board, also used as a background by other draw functions. A positive `radius`
// replaces the corner size that is otherwise derived from the picture and limited to 40.
void drawPanel(cairo_t* cr, const Entry& e, int w, int h, double radius = 0) {
  std::string c = e.param("color", "cream");
  RGB fill = colour(c), edge = fill.darker(0.5);
  if (c == "cream" || c == "inner" || c == "white") edge = hex(0x8A5A34);
  // For these two names the board uses a pale tint instead of the strong palette colour. The edge
  // was worked out before, so it keeps the darker tone.
  if (c == "green") fill = hex(0xDDF5D0);
  if (c == "gold") fill = hex(0xFFE9A8);
  double s = std::min(w, h);
  double r = radius > 0 ? radius : std::min(s * 0.2, 40.0);
  double lw = std::max(2.0, std::min(s * 0.04, 8.0));
  roundRect(cr, lw / 2 + 1, lw / 2 + 1, w - lw - 2, h - lw - 2, r);
  vgrad(cr, 0, h, fill.lighter(0.3), fill);
  fillThenOutline(cr, edge, lw);
  std::string label = e.param("label");
  if (!label.empty()) {
    double th = std::min(h * 0.6, std::max(24.0, h * 0.08));
    // On a board taller than 300 the label is a heading near the top; on a smaller one it stands
    // in the middle. A height of 400 gives letters up to 32 high, centred at y = 28.8.
    double ty = h > 300 ? th * 0.9 : h / 2.0;
    // A dark board (one that carries white text) has its name in cream instead.
    const bool dark = 0.3 * fill.r + 0.59 * fill.g + 0.11 * fill.b < 0.45;
    text(cr, label, w / 2.0, ty, w * 0.7, th, dark ? hex(0xFFF1D2) : hex(0x8A4A20), dark ? edge : RGB{1, 1, 1},
         std::max(1.0, th * 0.06));
  }
}

void drawPlate(cairo_t* cr, const Entry& e, int w, int h) {
  std::string c = e.param("color", "cream");
  RGB fill = colour(c);
  double r = std::min(h * 0.3, 24.0);
  roundRect(cr, 1.5, 1.5, w - 3, h - 3, r);
  // The locked plate is a dark veil with a padlock at the left, and has no gradient, outline or
  // label. It uses the path that was laid down just above.
  if (c == "lock") {
    set(cr, hex(0x2A2A35), 0.6);
    cairo_fill(cr);
    iconLock(cr, w * 0.12, h / 2.0, h * 0.3);
    return;
  }
  vgrad(cr, 0, h, fill.lighter(0.25), fill, c == "white" ? 0.95 : 1);
  fillThenOutline(cr, (c == "cream" || c == "white" || c == "pinkish") ? hex(0xC89A6A) : fill.darker(0.45),
                  std::max(1.5, std::min(h * 0.05, 4.0)));
  std::string label = e.param("label");
  // Pale plates carry brown letters and strong colours carry white ones.
  RGB tc = (c == "cream" || c == "white" || c == "gold" || c == "pinkish") ? hex(0x8A4A20) : hex(0xFFFFFF);
  text(cr, label, w / 2.0, h / 2.0, w - h * 0.4, h * 0.7, tc, fill.darker(0.5), 0);
}

void drawFrame(cairo_t* cr, const Entry& e, int w, int h) {
  // The panel paints the board and its label first, reading the same parameters; the dashed line
  // is added on top.
  drawPanel(cr, e, w, h);
  std::string c = e.param("color");
  RGB edge = c == "gold" ? hex(0xE09A1A) : hex(0xC89A6A);
  // The dashed line's distance from the edge grows with the size but stops at 18 pixels.
  double s = std::min(w, h), m = std::min(s * 0.08, 18.0);
  roundRect(cr, m, m, w - 2 * m, h - 2 * m, std::min(s * 0.15, 30.0));
  set(cr, edge, 0.8);
  double dash[] = {8, 6};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void drawTab(cairo_t* cr, const Entry& e, int w, int h) {
  std::string label = e.param("label");
  // A tab without a label is drawn in a flat grey-brown, whatever colour it was given.
  RGB c = label.empty() ? hex(0xB8A898) : colour(e.param("color", "orange"));
  cairo_new_path(cr);
  double r = h * 0.4;
  cairo_move_to(cr, 2, h - 1);
  // Only the two upper corners are rounded. Cairo joins the arcs and the bottom points by straight
  // lines, so the sides and the top edge need no calls of their own.
  cairo_arc(cr, 2 + r, 2 + r, r, kPi, 1.5 * kPi);
  cairo_arc(cr, w - 2 - r, 2 + r, r, 1.5 * kPi, 2 * kPi);
  cairo_line_to(cr, w - 2, h - 1);
  cairo_close_path(cr);
  vgrad(cr, 0, h, c.lighter(0.3), c);
  fillThenOutline(cr, c.darker(0.45), 2.5);
  text(cr, label, w / 2.0, h * 0.55, w * 0.8, h * 0.6, {1, 1, 1}, c.darker(0.5), 2);
}

void drawSwitch(cairo_t* cr, const Entry& e, int w, int h) {
  bool on = e.intParam("on") != 0;
  RGB c = on ? colour("green") : hex(0xA0A0A8);
  roundRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2.0);
  vgrad(cr, 0, h, c.lighter(0.25), c);
  fillThenOutline(cr, c.darker(0.45), 2.5);
  // The knob stands at the right when on and at the left when off, with a gap of 6 pixels to the
  // edge.
  double kr = h / 2.0 - 6, kx = on ? w - h / 2.0 : h / 2.0;
  circle(cr, kx, h / 2.0, kr);
  fillStroke(cr, {1, 1, 1}, c.darker(0.3), 2);
  std::string label = e.param("label") + (on ? "开" : "关");
  // The word goes on the side the knob leaves free. For 120 x 40 and on, the text is centred at 44
  // with a width of 68, so it ends at 78, while the knob begins at 86.
  double tx = on ? (w - h) / 2.0 + 4 : (w + h) / 2.0 - 4;
  text(cr, label, tx, h / 2.0, w - h - 12, h * 0.55, {1, 1, 1}, c.darker(0.5), 1.5);
}

void drawIcon(cairo_t* cr, const Entry& e, int w, int h) {
  // The factor 0.44 is just under one half, which leaves a narrow margin for outlines.
  iconByName(cr, e.param("kind"), w / 2.0, h / 2.0, std::min(w, h) * 0.44, {1, 1, 1});
}

void drawSign(cairo_t* cr, const Entry& e, int w, int h) {
  text(cr, e.param("label"), w / 2.0, h / 2.0, w, h, colour(e.param("color", "gold")), hex(0x5A2A00),
       std::max(1.0, std::min(w, h) * 0.07));
}

void drawBar(cairo_t* cr, const Entry& e, int w, int h) {
  std::string c = e.param("color");
  double r = h / 2.0;
  // The "frame" form is the dark trough with a pale rim; the other colours draw the filling,
  // without an outline and with a strip of gloss.
  if (c == "frame") {
    roundRect(cr, 1, 1, w - 2, h - 2, r);
    set(cr, hex(0x3A2414), 0.75);
    fillThenOutline(cr, hex(0xFFF1D2), 2);
    return;
  }
  RGB f = colour(c);
  roundRect(cr, 0.5, 0.5, w - 1, h - 1, r);
  vgrad(cr, 0, h, f.lighter(0.45), f.darker(0.1), c == "flash" ? 0.85 : 1);
  cairo_fill(cr);
  // The gloss is inset by more than half the end radius on each side, so it stays within the
  // rounded ends.
  roundRect(cr, r * 0.6, h * 0.15, w - r * 1.2, h * 0.3, h * 0.15);
  set(cr, {1, 1, 1}, 0.45);
  cairo_fill(cr);
}

void drawLine(cairo_t* cr, const Entry& e, int w, int h) {
  // Both ends are held back by h because the round cap adds half the line width beyond them.
  cairo_move_to(cr, h, h / 2.0);
  cairo_line_to(cr, w - h, h / 2.0);
  set(cr, hex(0xC89A6A));
  cairo_set_line_width(cr, h * 0.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (e.intParam("dotted")) {
    // A dash of almost no length with round caps becomes a dot. The dots are 0.6 h across and
    // follow each other every 1.7 h.
    double dash[] = {0.1, h * 1.6};
    cairo_set_dash(cr, dash, 2, 0);
  }
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void drawDot(cairo_t* cr, const Entry& e, int w, int h) {
  RGB c = colour(e.param("color", "white"));
  circle(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 1);
  // White dots get a brown ring, since a white ring would not show on them.
  fillStroke(cr, c, c == RGB{1, 1, 1} ? hex(0x8A5A34) : RGB{1, 1, 1}, std::max(1.0, std::min(w, h) * 0.1));
}

void drawArrow(cairo_t* cr, const Entry& e, int w, int h) {
  std::string d = e.param("dir", "down");
  RGB c = colour(e.param("color", "orange"));
  cairo_save(cr);
  cairo_translate(cr, w / 2.0, h / 2.0);
  // L is the picture's size along the arrow's direction and W the size across it. The shape is
  // built pointing down and then turned, so for left and right the two sides swap.
  double L = (d == "left" || d == "right") ? w : h, W = (d == "left" || d == "right") ? h : w;
  if (d == "up") cairo_rotate(cr, kPi);
  if (d == "right") cairo_rotate(cr, -kPi / 2);
  if (d == "left") cairo_rotate(cr, kPi / 2);
  cairo_new_path(cr);
  cairo_move_to(cr, -W * 0.22, -L * 0.45);
  cairo_line_to(cr, W * 0.22, -L * 0.45);
  cairo_line_to(cr, W * 0.22, 0);
  cairo_line_to(cr, W * 0.45, 0);
  cairo_line_to(cr, 0, L * 0.45);
  cairo_line_to(cr, -W * 0.45, 0);
  cairo_line_to(cr, -W * 0.22, 0);
  cairo_close_path(cr);
  // The rotation ends before the gradient is set, so the light falls from above whichever way the
  // arrow points.
  cairo_restore(cr);
  vgrad(cr, 0, h, c.lighter(0.3), c);
  cairo_fill_preserve(cr);
  set(cr, c.darker(0.5));
  cairo_set_line_width(cr, std::max(1.5, std::min(w, h) * 0.06));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void drawBubble(cairo_t* cr, const Entry&, int w, int h) {
  double bh = h * 0.78;
  roundRect(cr, 2, 2, w - 4, bh - 2, bh * 0.4);
  cairo_move_to(cr, w * 0.7, bh - 2);
  cairo_line_to(cr, w * 0.85, h - 2);
  cairo_line_to(cr, w * 0.55, bh - 2);
  cairo_close_path(cr);
  set(cr, {1, 1, 1}, 0.96);
  fillThenOutline(cr, hex(0x8A5A34), 2.5);
}

void drawStamp(cairo_t* cr, const Entry& e, int w, int h) {
  RGB c = colour(e.param("color", "red"));
  double s = std::min(w, h), cx = w / 2.0, cy = h / 2.0;
  circle(cr, cx, cy, s / 2 - 3);
  set(cr, c, 0.15);
  fillThenOutline(cr, c, std::max(2.0, s * 0.06));
  // The inner ring reuses the colour that fillThenOutline left as the source, here at full alpha.
  circle(cr, cx, cy, s / 2 - 3 - s * 0.08);
  cairo_set_line_width(cr, std::max(1.0, s * 0.02));
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // A turn of -0.25 radians is about 14 degrees anticlockwise, so the text climbs to the right
  // like a hand stamp.
  cairo_rotate(cr, -0.25);
  text(cr, e.param("label"), 0, 0, s * 0.72, s * 0.45, c, {1, 1, 1}, std::max(1.0, s * 0.02));
  cairo_restore(cr);
}

void drawMedal(cairo_t* cr, const Entry& e, int w, int h) {
  RGB c = colour(e.param("color", "gold"));
  double s = std::min(w, h), cx = w / 2.0, cy = h * 0.58;
  for (int side = -1; side <= 1; side += 2) {
    // The two ribbon ends run from the top edge to the medal's centre; the disc is drawn after
    // them and covers their tips.
    cairo_move_to(cr, cx + side * s * 0.1, 0);
    cairo_line_to(cr, cx + side * s * 0.35, 0);
    cairo_line_to(cr, cx + side * s * 0.1, cy);
    cairo_close_path(cr);
    set(cr, side < 0 ? hex(0xE8453C) : hex(0x3D8BE0));
    cairo_fill(cr);
  }
  circle(cr, cx, cy, s * 0.38);
  vgrad(cr, cy - s * 0.4, cy + s * 0.4, c.lighter(0.5), c.darker(0.1));
  fillThenOutline(cr, c.darker(0.5), std::max(1.5, s * 0.05));
  text(cr, e.param("label"), cx, cy, s * 0.4, s * 0.42, {1, 1, 1}, c.darker(0.55), 2);
}

void drawCapsule(cairo_t* cr, const Entry&, int w, int h) {
  roundRect(cr, 1, 1, w - 2, h - 2, h / 2.0 - 1);
  set(cr, hex(0x3A2414), 0.55);
  fillThenOutline(cr, hex(0xFFF1D2), 2, 0.9);
}

void drawCover(cairo_t* cr, const Entry& e, int w, int h) {
  std::string c = e.param("color");
  // This one path serves all the branches below, and each uses it up by a fill, a stroke or both.
  roundRect(cr, 2, 2, w - 4, h - 4, 18);
  if (c == "grey") {
    set(cr, hex(0x303040), 0.55);
    cairo_fill(cr);
    iconLock(cr, w / 2.0, h / 2.0, std::min(w, h) * 0.18);
  } else if (c == "gold") {
    set(cr, hex(0xFFC629), 0.18);
    fillThenOutline(cr, hex(0xFFC629), 5);
  } else if (c == "frame") {
    set(cr, hex(0x8A5A34));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  } else {
    set(cr, hex(0xFFF1D2), 0.25);
    fillThenOutline(cr, hex(0xC89A6A), 2.5);
  }
}

void drawRays(cairo_t* cr, const Entry& e, int w, int h) {
  RGB c = colour(e.param("color", "gold"));
  double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
  for (int i = 0; i < 16; ++i) {
    // Sixteen wedges of 11.25 degrees alternate with gaps of the same size.
    double a0 = i * kPi / 8, a1 = a0 + kPi / 16;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r, a0, a1);
    cairo_close_path(cr);
  }
  // The wedges are filled in one go, so a single gradient runs from the bright centre to fully
  // clear at the tips.
  rgrad(cr, cx, cy, r, c.lighter(0.5), 0.85, c, 0.0);
  cairo_fill(cr);
}

void drawGlow(cairo_t* cr, const Entry& e, int w, int h) {
  RGB c = colour(e.param("color", "gold"));
  rgrad(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0, c.lighter(0.7), 0.95, c, 0.0);
  cairo_paint(cr);
}

void drawBeam(cairo_t* cr, const Entry& e, int w, int h) {
  RGB c = colour(e.param("color", "red"));
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0);
  // The stops mirror each other about the middle: clear at both edges, coloured at 30 and 70 %,
  // and white in the core.
  cairo_pattern_add_color_stop_rgba(g, 0.3, c.r, c.g, c.b, 0.7);
  cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.7, c.r, c.g, c.b, 0.7);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, g);
  roundRect(cr, 0, 0, w, h, w / 2.0);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  set(cr, {1, 1, 1}, 0.8);
  // One four-pointed glint for each full 60 pixels of height: a beam of 300 gets five, at y = 30,
  // 90, 150, 210 and 270.
  for (int i = 0; i < h / 60; ++i) {
    starPath(cr, w / 2.0, 30 + i * 60.0, w * 0.3, w * 0.1, 4, 0);
    cairo_fill(cr);
  }
}

void drawWarn(cairo_t* cr, const Entry& e, int w, int h) {
  bool horiz = e.param("dir") == "h";
  // The red is strongest at the first point given: at the bottom edge for "h", and at the left
  // edge otherwise.
  cairo_pattern_t* g = horiz ? cairo_pattern_create_linear(0, h, 0, 0) : cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.15, 0.1, 0.85);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.15, 0.1, 0.0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

// ---------------------------------------------------------------------------------------------
// Scenery.

void hills(cairo_t* cr, int w, int h, double base, const RGB& c, double amp, double phase) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, h);
  for (int x = 0; x <= w; x += 8)
    cairo_line_to(cr, x,
                  base - amp * std::sin(x / static_cast<double>(w) * kPi * 2 + phase) -
                      amp * 0.4 * std::sin(x / static_cast<double>(w) * kPi * 5 + phase * 2));
  cairo_line_to(cr, w, h);
  cairo_close_path(cr);
  set(cr, c);
  cairo_fill(cr);
}

void cloud(cairo_t* cr, double x, double y, double s, double a) {
  set(cr, {1, 1, 1}, a);
  // Three overlapping circles are filled as one path, so the translucent white does not get denser
  // where they overlap.
  circle(cr, x, y, s);
  circle(cr, x + s * 0.9, y + s * 0.2, s * 0.8);
  circle(cr, x - s * 0.9, y + s * 0.25, s * 0.7);
  cairo_fill(cr);
}

void pawPattern(cairo_t* cr, int w, int h, const RGB& c, double a) {
  for (int y = 40, row = 0; y < h; y += 110, ++row)
    for (int x = (row % 2) * 55 + 30; x < w; x += 110) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
      // The tilt is computed from the position: a remainder of 0 to 6, less 3, gives -0.45 to 0.45
      // radians. It looks irregular but comes out the same on each run.
      cairo_rotate(cr, ((x + y) % 7 - 3) * 0.15);
      iconPaw(cr, 0, 0, 14, {c.r, c.g, c.b});
      cairo_restore(cr);
      (void)a;
    }
}

// Each named variant paints a full scene and returns. A variant that is not listed falls through
// to the plain room at the end and is not an error.
void drawBackground(cairo_t* cr, const Entry& e, int w, int h) {
  std::string v = e.param("variant");
  if (v == "night") {
    vgrad(cr, 0, h, hex(0x141A3C), hex(0x3A3070));
    cairo_paint(cr);
    for (int i = 0; i < 90; ++i) {
      // Multiples of a fixed step, wrapped at the picture's size, scatter the stars without random
      // numbers. They stay within the upper 60 %, above the hills.
      double x = std::fmod(i * 137.5, w), y = std::fmod(i * 71.3, h * 0.6);
      starPath(cr, x, y, 2 + i % 4, 1, 4, 0);
      set(cr, {1, 1, 0.85}, 0.5 + (i % 5) * 0.1);
      cairo_fill(cr);
    }
    circle(cr, w * 0.2, h * 0.12, 60);
    set(cr, hex(0xFFF3C0));
    cairo_fill(cr);
    // A second disc in the colours of the sky, shifted to the upper right, covers part of the moon
    // and leaves a crescent.
    circle(cr, w * 0.2 + 25, h * 0.12 - 15, 55);
    vgrad(cr, 0, h, hex(0x141A3C), hex(0x1E2250));
    cairo_fill(cr);
    hills(cr, w, h, h * 0.72, hex(0x2A2F60), 40, 0.5);
    hills(cr, w, h, h * 0.82, hex(0x1F2A4A), 30, 2.0);
    return;
  }
  if (v == "day") {
    vgrad(cr, 0, h, hex(0x7EC8FF), hex(0xDDF3FF));
    cairo_paint(cr);
    circle(cr, w * 0.82, h * 0.1, 70);
    // The glow reaches a radius of 110, but only the circle of 70 laid down before is filled with
    // it. The solid sun follows on top.
    rgrad(cr, w * 0.82, h * 0.1, 110, hex(0xFFF6B0), 1, hex(0xFFD23F), 0.0);
    cairo_fill(cr);
    circle(cr, w * 0.82, h * 0.1, 55);
    set(cr, hex(0xFFE066));
    cairo_fill(cr);
    cloud(cr, w * 0.2, h * 0.15, 40, 0.9);
    cloud(cr, w * 0.6, h * 0.25, 30, 0.8);
    hills(cr, w, h, h * 0.7, hex(0x9BDB7A), 40, 0.3);
    hills(cr, w, h, h * 0.8, hex(0x6EC25A), 30, 1.7);
    return;
  }
  if (v == "logo" || v == "loading") {
    vgrad(cr, 0, h, hex(0xFFB86B), hex(0xFF7FAF));
    cairo_paint(cr);
    pawPattern(cr, w, h, hex(0xFFE0C8), 0.4);
    rgrad(cr, w / 2.0, h * 0.45, w * 0.7, {1, 1, 1}, 0.6, {1, 1, 1}, 0.0);
    cairo_paint(cr);
    if (v == "logo") {
      static const char* cs[] = {"blue", "green", "pink", "red", "yellow"};
      for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0 + (i - 2) * 115, h * 0.62 + (i % 2) * 30);
        // The draw functions read only parameters from an entry, so a bare one with a colour is
        // enough to reuse the cat tile here.
        Entry cat;
        cat.params["color"] = cs[i];
        // The tile is drawn from its upper left corner; half of its 90 pixels is taken off to
        // centre it on the point chosen above.
        cairo_translate(cr, -45, -45);
        drawCat(cr, cat, 90, 90);
        cairo_restore(cr);
      }
      text(cr, "Quillet", w / 2.0, h * 0.4, w * 0.8, 160, hex(0xFFFFFF), hex(0xC0305A), 8);
      text(cr, "喵喵消消乐", w / 2.0, h * 0.49, w * 0.6, 70, hex(0xFFE066), hex(0x8A3A10), 4);
    } else {
      // The loading scene shows this picture at 1.25 times its size, which cuts a tenth off the
      // top and the bottom: the ground stands high enough to be seen whole as a ground.
      hills(cr, w, h, h * 0.8, hex(0xFFF1D2), 20, 0.4);
    }
    return;
  }
  if (v == "reward") {
    vgrad(cr, 0, h, hex(0xFFD86B), hex(0xFF9A5A));
    cairo_paint(cr);
    Entry rays;
    rays.params["color"] = "white";
    cairo_save(cr);
    // The rays are drawn in a square as high as the picture and centred on it sideways, so on a
    // tall picture they run past both sides. At 720 x 1280 the square starts at x = -280.
    cairo_translate(cr, -(h - w) / 2.0, 0);
    drawRays(cr, rays, h, h);
    cairo_restore(cr);
    return;
  }
  // Plain: a soft cream room with paw prints.
  vgrad(cr, 0, h, hex(0xFFE9C8), hex(0xFFD0A0));
  cairo_paint(cr);
  pawPattern(cr, w, h, hex(0xF5C890), 0.5);
}

void drawOverlay(cairo_t* cr, const Entry& e, int w, int h) {
  // The top of the round screen: a soft tint fading to clear, and a shelf for the time bar.
  bool night = e.param("variant") == "night";
  RGB tint = night ? hex(0x0A1030) : hex(0xFFFFFF);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(g, 0, tint.r, tint.g, tint.b, night ? 0.5 : 0.3);
  // The tint is fully clear at 75 % of the height, just above the shelf that starts at 78 %.
  cairo_pattern_add_color_stop_rgba(g, 0.75, tint.r, tint.g, tint.b, 0.0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  double sy = h * 0.78;
  roundRect(cr, 30, sy, w - 60, h * 0.2, 24);
  set(cr, night ? hex(0x3A3070) : hex(0xC8844A), 0.85);
  fillThenOutline(cr, night ? hex(0x8A80D0) : hex(0x6A3A1A), 3);
  roundRect(cr, 40, sy + 5, w - 80, 10, 5);
  set(cr, {1, 1, 1}, 0.25);
  cairo_fill(cr);
}

void drawStrip(cairo_t* cr, const Entry&, int w, int h) {
  roundRect(cr, 4, 4, w - 8, h - 8, h * 0.35);
  vgrad(cr, 0, h, hex(0xE0A060), hex(0xA8632E));
  fillThenOutline(cr, hex(0x5A2E10), 4);
  // The two dark slots begin at 8 and 55 % of the width, and each is 38 % wide.
  for (double x : {0.08, 0.55}) {
    roundRect(cr, w * x, h * 0.22, w * 0.38, h * 0.56, h * 0.28);
    set(cr, hex(0x3A2414), 0.45);
    cairo_fill(cr);
  }
}

void drawBoardFrame(cairo_t* cr, const Entry&, int w, int h) {
  // Seven columns of 90 around the centre line; rows rise from 8 % of the frame height.
  roundRect(cr, 3, 3, w - 6, h - 6, 34);
  set(cr, hex(0xFFF6E4), 0.82);
  fillThenOutline(cr, hex(0x8A5A34), 6);
  roundRect(cr, 12, 12, w - 24, h - 24, 26);
  set(cr, hex(0xFFC88A));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  const double cell = 90;
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 8; ++y) {
      // Column 3 lies on the centre line, so the seven columns have their centres from 270 pixels
      // left of it to 270 right.
      double cx = w / 2.0 + (x - 3) * cell;
      // Row 0 is the lowest, and y is turned round because rows count upwards. At a height of 800
      // its centre lies at 736, and each further row is 90 higher.
      double cy = h - (0.08 * h + y * cell);
      roundRect(cr, cx - cell / 2 + 3, cy - cell / 2 + 3, cell - 6, cell - 6, 16);
      set(cr, (x + y) % 2 ? hex(0xFFE2B8) : hex(0xFFEFD6), 0.9);
      cairo_fill(cr);
    }
}

void drawMap(cairo_t* cr, const Entry& e, int w, int h) {
  // n must lie between 1 and 5, since it indexes the table of ground colours and places the
  // picture on the road.
  int n = e.intParam("n", 1);
  static const unsigned grounds[][2] = {
      {0x9BDB7A, 0x6EC25A}, {0xF3D98A, 0xE0B860}, {0xA8D8F0, 0xE8F4FF}, {0xC8A8E8, 0x9A78C8}, {0xF5A878, 0xD87848}};
  // Picture 5 is the bottom of the road (stages 1-6) and picture 1 the top.
  const auto& gr = grounds[5 - n];
  // The second colour of the pair is at the top and the first at the bottom, where it meets the
  // fade of the picture below.
  vgrad(cr, 0, h, hex(gr[1]), hex(gr[0]));
  cairo_paint(cr);
  // Spots stay whole inside the picture: one cut by the picture's edge shows the seam.
  for (int i = 0; i < 14; ++i) {
    const double r = 18 + i % 3 * 8;
    // The vertical range is shortened by the radius at both ends before wrapping, so a spot keeps
    // its full circle between the upper and lower edge.
    double x = std::fmod(i * 197.3 + n * 31, w), y = r + std::fmod(i * 263.7 + n * 57, h - 2 * r);
    circle(cr, x, y, r);
    set(cr, hex(gr[0]).darker(0.15), 0.5);
    cairo_fill(cr);
  }
  // The top fades into the bottom of the picture above, so the map reads as one land.
  if (n > 1) {
    // The picture above has number n - 1 and therefore index 6 - n; its bottom colour is the first
    // of its pair. Picture 1 has nothing above it and skips this.
    const RGB up = hex(grounds[6 - n][0]);
    const double band = 0.2 * h;
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, band);
    cairo_pattern_add_color_stop_rgba(fade, 0, up.r, up.g, up.b, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, up.r, up.g, up.b, 0);
    cairo_set_source(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_rectangle(cr, 0, 0, w, band);
    cairo_fill(cr);
  }
  static const double pos[30][2] = {{0.506, 0.026}, {0.58, 0.074},  {0.466, 0.119}, {0.225, 0.159}, {0.313, 0.201},
                                    {0.554, 0.235}, {0.477, 0.273}, {0.187, 0.275}, {0.479, 0.304}, {0.759, 0.346},
                                    {0.848, 0.392}, {0.625, 0.42},  {0.277, 0.412}, {0.233, 0.453}, {0.615, 0.476},
                                    {0.472, 0.513}, {0.441, 0.553}, {0.547, 0.598}, {0.277, 0.634}, {0.277, 0.665},
                                    {0.625, 0.662}, {0.75, 0.703},  {0.666, 0.745}, {0.416, 0.791}, {0.511, 0.842},
                                    {0.832, 0.859}, {0.608, 0.875}, {0.263, 0.882}, {0.309, 0.921}, {0.416, 0.965}};
  // Stage i sits at (720 fx, 6400 fy) on the whole road at scale 1.25; this picture is one fifth of it.
  auto pt = [&](int i, double& x, double& y) {
    x = pos[i][0] * w;
    double roadY = pos[i][1] * 5 * h;
    y = h - (roadY - (5 - n) * h);
  };
  cairo_new_path(cr);
  double x, y;
  pt(0, x, y);
  // In the lowest picture the road starts 200 pixels below the first stage, so it comes in from
  // beyond the lower edge instead of starting in mid-picture.
  cairo_move_to(cr, x, y + (n == 5 ? 200 : 0));
  // The whole road is laid down in every picture and cairo cuts off what lies outside. Neighbours
  // therefore get the same curve and meet at the seam.
  for (int i = 1; i < 30; ++i) {
    double px, py;
    pt(i - 1, px, py);
    pt(i, x, y);
    // Both control points lie at half height, straight above or below the two ends. The road thus
    // leaves and reaches each stage vertically, and successive curves join without a kink.
    double my = (py + y) / 2;
    cairo_curve_to(cr, px, my, x, my, x, y);
  }
  set(cr, hex(0xFFF1D2), 0.95);
  cairo_set_line_width(cr, 46);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The path is kept after the broad pale stroke, so the dashed middle line follows exactly the
  // same road.
  cairo_stroke_preserve(cr);
  set(cr, hex(0xD8B078));
  double dash[] = {14, 18};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  // A few trees and flowers in the margins.
  for (int i = 0; i < 8; ++i) {
    // Trees change sides from one to the next, even ones on the right, and the sine moves them by
    // up to 20 pixels. Their heights are spread evenly from 80 to h - 80.
    double tx = (i % 2 ? w * 0.08 : w * 0.92) + std::sin(i * 1.7) * 20, ty = 80 + i * (h - 160) / 7.0;
    circle(cr, tx, ty, 26);
    set(cr, hsv(100 + n * 40.0, 0.5, 0.6));
    cairo_fill(cr);
    cairo_rectangle(cr, tx - 4, ty + 20, 8, 18);
    set(cr, hex(0x8A5A34));
    cairo_fill(cr);
  }
}

void drawProp(cairo_t* cr, const Entry& e, int w, int h) {
  int n = e.intParam("n", 1);
  static const char* tiles[] = {"purple", "orange", "red", "green", "blue", "gold", "pink", "red"};
  // The ground colour repeats after eight props and expects n to be at least 1, while the symbol
  // below is chosen by n itself.
  RGB c = colour(tiles[(n - 1) % 8]);
  double s = std::min(w, h), cx = w / 2.0, cy = h / 2.0;
  tile(cr, w, h, c.lighter(0.25));
  Entry sub;
  switch (n) {
    case 1: {
      cairo_save(cr);
      cairo_translate(cr, cx - 45 * s / 90, cy - 45 * s / 90);
      cairo_scale(cr, s / 90, s / 90);
      sub.params["kind"] = "colorball";
      cairo_restore(cr);
      colourWheel(cr, cx, cy, s * 0.32);
      circle(cr, cx, cy, s * 0.32);
      set(cr, {1, 1, 1});
      cairo_set_line_width(cr, s * 0.04);
      cairo_stroke(cr);
      break;
    }
    case 2:
      circle(cr, cx, cy + s * 0.04, s * 0.3);
      fillStroke(cr, {1, 1, 1}, hex(0xC0501A), s * 0.06);
      // Two hands from the clock's centre are stroked in one go; the bells are added afterwards at
      // the upper left and right.
      cairo_move_to(cr, cx, cy + s * 0.04);
      cairo_line_to(cr, cx, cy - s * 0.16);
      cairo_move_to(cr, cx, cy + s * 0.04);
      cairo_line_to(cr, cx + s * 0.14, cy + s * 0.1);
      set(cr, hex(0x3A2414));
      cairo_set_line_width(cr, s * 0.05);
      cairo_stroke(cr);
      for (int side = -1; side <= 1; side += 2) {
        circle(cr, cx + side * s * 0.22, cy - s * 0.26, s * 0.09);
        set(cr, hex(0xC0501A));
        cairo_fill(cr);
      }
      break;
    case 3: {
      circle(cr, cx - s * 0.03, cy + s * 0.06, s * 0.27);
      rgrad(cr, cx - s * 0.1, cy - s * 0.03, s * 0.35, hex(0x6A6A7A), 1, hex(0x1A1A22), 1);
      cairo_fill(cr);
      starPath(cr, cx + s * 0.22, cy - s * 0.28, s * 0.1, s * 0.045, 6);
      set(cr, hex(0xFFD23F));
      cairo_fill(cr);
      break;
    }
    case 4:
      for (int i = 0; i < 2; ++i) {
        cairo_new_path(cr);
        // Each half circle is shortened by 0.3 radians at both ends, which leaves two gaps between
        // the turning arcs.
        cairo_arc(cr, cx, cy, s * 0.26, i * kPi + 0.3, i * kPi + kPi - 0.3);
        set(cr, {1, 1, 1});
        cairo_set_line_width(cr, s * 0.09);
        cairo_stroke(cr);
        double a = i * kPi + kPi - 0.3;
        double ax = cx + std::cos(a) * s * 0.26, ay = cy + std::sin(a) * s * 0.26;
        // With equal inner and outer radii, starPath gives a regular six-sided shape, used here as
        // a thickened end for the arc.
        starPath(cr, ax, ay, s * 0.1, s * 0.1, 3, a + kPi / 2);
        cairo_fill(cr);
      }
      break;
    case 5: iconBullet(cr, cx, cy, s * 0.34); break;
    case 6:
      text(cr, "分", cx, cy + s * 0.08, s * 0.5, s * 0.42, {1, 1, 1}, c.darker(0.5), 2);
      cairo_move_to(cr, cx - s * 0.18, cy - s * 0.18);
      cairo_line_to(cr, cx, cy - s * 0.36);
      cairo_line_to(cr, cx + s * 0.18, cy - s * 0.18);
      set(cr, {1, 1, 1});
      cairo_set_line_width(cr, s * 0.07);
      cairo_stroke(cr);
      break;
    case 7:
      for (int i = 0; i < 3; ++i) {
        // Three flat rings step down to the right and overlap a little, so they read as links of a
        // chain.
        ellipse(cr, cx + (i - 1) * s * 0.2, cy + (i - 1) * s * 0.08, 1, 0.6, s * 0.14);
        set(cr, {1, 1, 1});
        cairo_set_line_width(cr, s * 0.06);
        cairo_stroke(cr);
      }
      break;
    // Number 8 and any number without a case of its own get the flame.
    default: {
      cairo_new_path(cr);
      cairo_move_to(cr, cx, cy - s * 0.36);
      cairo_curve_to(cr, cx + s * 0.38, cy - s * 0.05, cx + s * 0.3, cy + s * 0.32, cx, cy + s * 0.32);
      cairo_curve_to(cr, cx - s * 0.3, cy + s * 0.32, cx - s * 0.38, cy - s * 0.05, cx, cy - s * 0.36);
      cairo_close_path(cr);
      vgrad(cr, cy - s * 0.36, cy + s * 0.32, hex(0xFFE066), hex(0xFF4A1A));
      cairo_fill(cr);
      break;
    }
  }
  (void)sub;
}

void drawTrophy(cairo_t* cr, const Entry& e, int w, int h) {
  int n = e.intParam("n", 0);
  double s = std::min(w, h);
  circle(cr, w / 2.0, h * 0.42, s * 0.38);
  // Number 0 stands for no trophy: a grey disc with a question mark. The others get their own hue
  // in steps of 45 degrees.
  RGB c = n == 0 ? hex(0xB8B0A8) : hsv(n * 45.0, 0.45, 1.0);
  vgrad(cr, 0, h, c.lighter(0.3), c);
  fillThenOutline(cr, {1, 1, 1}, s * 0.04);
  if (n == 0)
    text(cr, "?", w / 2.0, h * 0.42, s * 0.4, s * 0.4, {1, 1, 1}, hex(0x6A6058), 2);
  else
    iconTrophy(cr, w / 2.0, h * 0.42, s * 0.26);
  roundRect(cr, s * 0.05, h * 0.76, w - s * 0.1, h * 0.2, h * 0.1);
  set(cr, hex(0x8A5A34), 0.9);
  cairo_fill(cr);
  text(cr, e.param("label"), w / 2.0, h * 0.86, w - s * 0.18, h * 0.15, {1, 1, 1}, hex(0), 0);
}

void drawPicture(cairo_t* cr, const Entry& e, int w, int h) {
  std::string v = e.param("variant");
  double s = std::min(w, h);
  if (v == "cat") {
    circle(cr, w / 2.0, h * 0.55, s * 0.45);
    set(cr, hex(0xFFF1D2), 0.8);
    cairo_fill(cr);
    catHead(cr, w / 2.0, h * 0.55, s * 0.33, {hex(0xFF9A2E), "drop", "wink"});
    dropPath(cr, w * 0.72, h * 0.5, s * 0.06);
    set(cr, hex(0x7EC8FF));
    cairo_fill(cr);
  } else if (v == "bullets" || v == "double") {
    // A bare entry carries just the colour, so the panel is drawn without a label and the picture
    // adds its own text.
    Entry panel;
    panel.params["color"] = v == "bullets" ? "gold" : "blue";
    drawPanel(cr, panel, w, h);
    rgrad(cr, w / 2.0, h * 0.45, s * 0.45, {1, 1, 1}, 0.9, {1, 1, 1}, 0.0);
    cairo_paint(cr);
    if (v == "bullets") {
      for (int i = 0; i < 3; ++i) iconBullet(cr, w * (0.3 + i * 0.2), h * 0.35, s * 0.09);
      text(cr, "高能子弹", w / 2.0, h * 0.15, w * 0.7, h * 0.12, hex(0xE8453C), {1, 1, 1}, 4);
    } else {
      text(cr, "双倍方块", w / 2.0, h * 0.15, w * 0.7, h * 0.12, hex(0x2A5A9A), {1, 1, 1}, 4);
    }
  } else if (v == "lock") {
    iconLock(cr, w / 2.0, h / 2.0, s * 0.35);
  } else if (v == "trophy" || v == "trophygrey") {
    Entry panel;
    panel.params["color"] = v == "trophy" ? "gold" : "cream";
    drawPanel(cr, panel, w, h);
    if (v == "trophy") {
      Entry rays;
      rays.params["color"] = "gold";
      cairo_save(cr);
      // The rays fill a square of the shorter side, and the shift centres that square across the
      // width.
      cairo_translate(cr, (w - s) / 2.0, 0);
      drawRays(cr, rays, static_cast<int>(s), static_cast<int>(s));
      cairo_restore(cr);
      iconTrophy(cr, w / 2.0, h / 2.0, s * 0.3);
    } else {
      iconTrophy(cr, w / 2.0, h / 2.0, s * 0.3);
      // The trophy is drawn first and then dimmed by a grey veil, and the padlock goes on last so
      // that it stays bright.
      roundRect(cr, 6, 6, w - 12, h - 12, 30);
      set(cr, hex(0x606070), 0.5);
      cairo_fill(cr);
      iconLock(cr, w / 2.0, h / 2.0, s * 0.15);
    }
  } else {
    // An unknown variant throws here, unlike in the backgrounds, which fall back to a plain
    // picture.
    throw std::runtime_error("unknown picture variant " + v);
  }
}

void drawHelp(cairo_t* cr, const Entry& e, int w, int h) {
  int n = e.intParam("n", 1);
  Entry panel;
  panel.params["color"] = "cream";
  drawPanel(cr, panel, w, h, 40);
  text(cr, n == 1 ? "玩法说明 1/2" : "玩法说明 2/2", w / 2.0, 60, w * 0.6, 60, hex(0x8A4A20), {1, 1, 1}, 3);
  static const char* cs[] = {"blue", "green", "pink", "red", "yellow"};
  // A little board with a group of three cats picked out.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      int k = (x * 3 + y * 2 + (x == 2 && y < 3 ? 0 : 1)) % 5;
      // The upper three cells of the middle column are forced to colour 2, pink, to form the group
      // that the red frame marks; the other cells take their colour from the formula above.
      if (x == 2 && y < 3) k = 2;
      Entry cat;
      cat.params["color"] = cs[k];
      cairo_save(cr);
      cairo_translate(cr, w / 2.0 - 225 + x * 90, 130 + y * 90);
      drawCat(cr, cat, 90, 90);
      cairo_restore(cr);
    }
  // Column 2 begins at w / 2 - 45, and its three cells reach from y = 130 to 400. The frame runs
  // from 126 to 404, leaving 4 pixels above and below.
  roundRect(cr, w / 2.0 - 45, 126, 90, 278, 20);
  set(cr, hex(0xE8453C));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  if (n == 1) {
    text(cr, "点击三只或更多相连的同色猫咪", w / 2.0, 520, w * 0.9, 44, hex(0x5A3A22), {1, 1, 1}, 0);
    text(cr, "就能把它们消除!", w / 2.0, 580, w * 0.9, 44, hex(0x5A3A22), {1, 1, 1}, 0);
    text(cr, "连续消除越快，连击越高", w / 2.0, 660, w * 0.9, 40, hex(0xE8453C), {1, 1, 1}, 0);
  } else {
    text(cr, "每消除一只猫咪就会发射子弹", w / 2.0, 520, w * 0.9, 44, hex(0x5A3A22), {1, 1, 1}, 0);
    text(cr, "打败怪物，闯过一关又一关!", w / 2.0, 580, w * 0.9, 44, hex(0x5A3A22), {1, 1, 1}, 0);
    text(cr, "每五关有一个戴王冠的BOSS", w / 2.0, 660, w * 0.9, 40, hex(0xE8453C), {1, 1, 1}, 0);
  }
  text(cr, "点击继续", w / 2.0, h - 50, w * 0.4, 36, hex(0xFFFFFF), hex(0x8A5A34), 3);
}

void drawFinger(cairo_t* cr, const Entry&, int w, int h) {
  RGB skin = hex(0xFFE0C0), line = hex(0x8A5A34);
  // The finger is drawn before the hand, whose outline covers the finger's lower end.
  roundRect(cr, w * 0.32, h * 0.02, w * 0.26, h * 0.6, w * 0.13);
  fillStroke(cr, skin, line, 3);
  roundRect(cr, w * 0.18, h * 0.4, w * 0.7, h * 0.55, w * 0.25);
  fillStroke(cr, skin, line, 3);
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, w * (0.58 + i * 0.1), h * 0.45);
    cairo_line_to(cr, w * (0.58 + i * 0.1), h * 0.6);
    set(cr, line);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
}

void drawEyes(cairo_t* cr, const Entry&, int w, int h) {
  for (int side = -1; side <= 1; side += 2) {
    double cx = w / 2.0 + side * w * 0.24;
    ellipse(cr, cx, h / 2.0, 1, 1.2, h * 0.38);
    fillStroke(cr, {1, 1, 1}, hex(0x2A1A12), 2.5);
    // The pupils are moved 3 pixels outwards and a little down, and the highlight follows with the
    // same shift.
    circle(cr, cx + side * 3, h * 0.55, h * 0.18);
    set(cr, hex(0x2A1A12));
    cairo_fill(cr);
    circle(cr, cx + side * 3 - 3, h * 0.48, h * 0.06);
    set(cr, {1, 1, 1});
    cairo_fill(cr);
  }
}

void drawDice(cairo_t* cr, const Entry&, int w, int h) {
  roundRect(cr, 4, 4, w - 8, h - 8, w * 0.2);
  fillStroke(cr, {1, 1, 1}, hex(0x8A5A34), 3);
  // Five pips as fractions of the picture's size: four corners and the centre.
  double p[5][2] = {{0.3, 0.3}, {0.7, 0.3}, {0.5, 0.5}, {0.3, 0.7}, {0.7, 0.7}};
  for (auto& q : p) {
    circle(cr, q[0] * w, q[1] * h, w * 0.08);
    set(cr, hex(0xE8453C));
    cairo_fill(cr);
  }
}

// Six prizes in sectors of the sizes the wheel's stopping angles call for. Angles are the turn of
// the disc (clockwise) that brings a sector under the pointer at the top, so on the still picture
// a sector lies that many degrees anticlockwise from the top: prize 1 mint, 2 a prop, 3 diamonds,
// 4 a prop, 5 mint, 6 a prop. The game lays the props and amounts over the picture on the same
// sectors.
void drawWheel(cairo_t* cr, const Entry&, int w, int h) {
  double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 6;
  circle(cr, cx, cy, r);
  set(cr, hex(0xE8453C));
  cairo_fill(cr);
  static const double from[] = {8, 62, 137, 166, 247, 297};
  // The last sector ends at 368 degrees, which is 360 + 8, so it meets the start of the first and
  // the circle closes without a gap. Each other end equals the next start and must be changed
  // along with it.
  static const double to[] = {62, 137, 166, 247, 297, 368};
  static const unsigned sec[] = {0xC8F0A8, 0xFFF4D6, 0x9FE0FF, 0xFFE066, 0xC8F0A8, 0xFFC2DD};
  // Turns degrees of disc turn into a cairo angle. The top is at -90 degrees, and the turn is
  // subtracted because cairo's angles grow clockwise.
  auto screenAngle = [](double turn) { return -kPi / 2 - turn * kPi / 180; };
  for (int i = 0; i < 6; ++i) {
    cairo_move_to(cr, cx, cy);
    // The subtraction reverses the order, so the sector's end comes first. Sector 0, from 8 to 62,
    // is drawn from -152 to -98 degrees; the other way round, the arc would run through the rest
    // of the circle.
    cairo_arc(cr, cx, cy, r - 16, screenAngle(to[i]), screenAngle(from[i]));
    cairo_close_path(cr);
    set(cr, hex(sec[i]));
    fillThenOutline(cr, hex(0xE0A050), 3);
  }
  // Only the mint and diamond sectors get a painted picture; the three prop sectors stay empty for
  // the game to fill.
  for (int i : {0, 2, 4}) {
    double a = screenAngle((from[i] + to[i]) / 2), d = (r - 16) * 0.6;
    // Upright when its sector stands at the top.
    cairo_save(cr);
    cairo_translate(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
    // The angle is 0 for a sector at the top, so its icon is upright there; elsewhere it leans
    // with its sector.
    cairo_rotate(cr, a + kPi / 2);
    if (i == 2)
      iconDiamond(cr, 0, 0, r * 0.16);
    else
      iconMint(cr, 0, 0, r * 0.2);
    cairo_restore(cr);
  }
  circle(cr, cx, cy, r * 0.16);
  vgrad(cr, cy - r * 0.16, cy + r * 0.16, hex(0xFFE066), hex(0xE8A200));
  fillThenOutline(cr, hex(0x8A5A00), 3);
  for (int i = 0; i < 18; ++i) {
    // Eighteen lamps, one each 20 degrees, sit in the 16 pixel rim outside the sectors and
    // alternate between yellow and white.
    double a = i * kPi / 9;
    circle(cr, cx + std::cos(a) * (r - 8), cy + std::sin(a) * (r - 8), 5);
    set(cr, i % 2 ? hex(0xFFFFFF) : hex(0xFFE066));
    cairo_fill(cr);
  }
}

// The wheel's pointer stands over the disc's rim: the arrow points up at the prize under it and
// the knob sits high, so the prize's picture below stays in sight.
void drawPointer(cairo_t* cr, const Entry&, int w, int h) {
  cairo_move_to(cr, w / 2.0, 4);
  cairo_line_to(cr, w * 0.74, h * 0.5);
  cairo_line_to(cr, w * 0.26, h * 0.5);
  cairo_close_path(cr);
  fillStroke(cr, hex(0xE8453C), hex(0x7A1A10), 3);
  // The knob is drawn over the triangle's base, so only the arrow's upper part shows.
  circle(cr, w / 2.0, h * 0.44, w * 0.28);
  vgrad(cr, h * 0.44 - w * 0.28, h * 0.44 + w * 0.28, hex(0xFFE066), hex(0xE8A200));
  fillThenOutline(cr, hex(0x8A5A00), 3);
  text(cr, "抽", w / 2.0, h * 0.44, w * 0.34, w * 0.34, hex(0xE8453C), {1, 1, 1}, 2);
}

void drawDeco(cairo_t* cr, const Entry& e, int w, int h) {
  if (e.param("variant") == "stars") {
    for (int i = 0; i < 7; ++i) {
      // Steps of 0.618 and 0.382, reduced to their fractions, spread the seven stars without
      // clumps. They stay within 10 to 90 % of the width and 20 to 80 % of the height.
      double x = w * (0.1 + 0.8 * std::fmod(i * 0.618, 1.0)), y = h * (0.2 + 0.6 * std::fmod(i * 0.382, 1.0));
      iconStar(cr, x, y, std::min(w, h) * (0.06 + 0.02 * (i % 3)));
    }
  } else {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h * 0.3);
    // The upper edge bows upwards, and the lower edge is the same curve 0.4 h further down, drawn
    // back from right to left.
    cairo_curve_to(cr, w * 0.3, h * 0.1, w * 0.7, h * 0.1, w, h * 0.3);
    cairo_line_to(cr, w, h * 0.7);
    cairo_curve_to(cr, w * 0.7, h * 0.5, w * 0.3, h * 0.5, 0, h * 0.7);
    cairo_close_path(cr);
    vgrad(cr, 0, h, hex(0xFF7FAF), hex(0xE0407A));
    fillThenOutline(cr, hex(0x8A1A40), 3);
  }
}

void drawSite(cairo_t* cr, const Entry& e, int w, int h) {
  int n = e.intParam("n", 1);
  RGB c = hsv(n * 80.0 + 20, 0.35, 1.0);
  ellipse(cr, w / 2.0, h * 0.55, 1, 1.2, w * 0.46);
  // The inside stays bright and the rim keeps half its strength, because the outer alpha is 0.5
  // and not 0.
  rgrad(cr, w / 2.0, h * 0.5, w * 0.6, c.lighter(0.6), 0.95, c, 0.5);
  cairo_fill(cr);
  text(cr, std::to_string(n), w * 0.18, h * 0.12, w * 0.2, h * 0.14, {1, 1, 1}, c.darker(0.5), 2);
}

void drawStand(cairo_t* cr, const Entry&, int w, int h) {
  ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - 2, h / 2.0 - 2, 1);
  vgrad(cr, 0, h, hex(0xFFE0A8), hex(0xC8844A));
  fillThenOutline(cr, hex(0x6A3A1A), 2.5);
}

void drawBase(cairo_t* cr, const Entry&, int w, int h) {
  ellipse(cr, w / 2.0, h * 0.55, w / 2.0 - 3, h * 0.42, 1);
  vgrad(cr, 0, h, hex(0xE8E0D0), hex(0xA89880));
  fillThenOutline(cr, hex(0x6A5A48), 3);
  // The second, paler oval sits higher than the first, so the darker edge left below it looks like
  // the base's thickness.
  ellipse(cr, w / 2.0, h * 0.45, w / 2.0 - 12, h * 0.28, 1);
  set(cr, hex(0xF5F0E6));
  cairo_fill(cr);
}

void drawShadow(cairo_t* cr, const Entry&, int w, int h) {
  cairo_save(cr);
  cairo_translate(cr, w / 2.0, h / 2.0);
  // The picture is mapped to a circle of radius 1. The gradient is set while this scale is in
  // force, so the fade is stretched to an oval together with the shape.
  cairo_scale(cr, w / 2.0, h / 2.0);
  rgrad(cr, 0, 0, 1, {0, 0, 0}, 0.45, {0, 0, 0}, 0.0);
  circle(cr, 0, 0, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

void drawLogoTitle(cairo_t* cr, const Entry&, int w, int h) {
  roundRect(cr, 6, h * 0.1, w - 12, h * 0.62, h * 0.2);
  vgrad(cr, 0, h, hex(0xFFB86B), hex(0xFF6F9A));
  fillThenOutline(cr, {1, 1, 1}, 6);
  text(cr, "Quillet", w / 2.0, h * 0.41, w * 0.8, h * 0.5, {1, 1, 1}, hex(0xB02050), 6);
  text(cr, "喵喵消消乐", w / 2.0, h * 0.85, w * 0.6, h * 0.24, hex(0xFFE066), hex(0x8A3A10), 3);
  // The two small heads overlap the upper corners of the board, so they have to come after it.
  catHead(cr, w * 0.1, h * 0.18, h * 0.14, catLook("yellow"));
  catHead(cr, w * 0.9, h * 0.18, h * 0.14, catLook("blue"));
}

void drawParticle(cairo_t* cr, const Entry& e, int w, int h) {
  RGB c = colour(e.param("color", "gold"));
  // White in the middle fades to clear at the edge, so the long rays of the star end softly.
  rgrad(cr, w / 2.0, h / 2.0, w / 2.0, {1, 1, 1}, 1, c, 0.0);
  starPath(cr, w / 2.0, h / 2.0, w / 2.0, w * 0.12, 4, 0);
  cairo_fill(cr);
  // A smaller soft disc is laid over the star to give it a bright core.
  rgrad(cr, w / 2.0, h / 2.0, w / 3.0, {1, 1, 1}, 0.9, c, 0.0);
  circle(cr, w / 2.0, h / 2.0, w / 3.0);
  cairo_fill(cr);
  (void)h;
}

// ---------------------------------------------------------------------------------------------
// Animation frames: t runs 0 .. 1 over the sequence.

void sparkles(cairo_t* cr, double cx, double cy, double r, int count, double t, const RGB& c, double size) {
  for (int i = 0; i < count; ++i) {
    double a = i * 2 * kPi / count + t * 0.8;
    double d = r * (0.3 + 0.7 * t);
    starPath(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, size * (1 - 0.6 * t), size * 0.35 * (1 - 0.6 * t), 4, a);
    set(cr, c, 1 - 0.8 * t);
    cairo_fill(cr);
  }
}

// Draws one frame of a named animation. The picture depends only on the position t, apart from two
// flashing effects that switch on whether the frame number is odd, so frames can be drawn in any
// order and on any thread.
void drawFx(cairo_t* cr, const Entry& e, int w, int h) {
  std::string fx = e.param("fx");
  int i = e.intParam("i", 1), n = std::max(1, e.intParam("n", 1));
  // Frames count from 1, so the first has t = 0 and the last t = 1: frame 3 of 5 gives 0.5. A
  // single frame takes the middle of the effect and avoids dividing by zero.
  double t = n > 1 ? (i - 1) / static_cast<double>(n - 1) : 0.5;
  double cx = w / 2.0, cy = h / 2.0, s = std::min(w, h);
  // Strokes a circle around the picture's centre; several effects below share it.
  auto ring = [&](double r, const RGB& c, double a, double lw) {
    circle(cr, cx, cy, r);
    set(cr, c, a);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
  };
  if (fx == "burst" || fx == "fireburst") {
    RGB c = fx == "burst" ? hex(0xFFF2A0) : hex(0xFF8A2A);
    // The glow grows from 0.2 s to 0.5 s while its alpha falls to 0. In the last frame the glow
    // and the ring are gone and just the faint glints remain.
    rgrad(cr, cx, cy, s * 0.5 * (0.4 + 0.6 * t), {1, 1, 1}, 1 - t, c, 0.0);
    cairo_paint(cr);
    ring(s * 0.45 * (0.3 + 0.7 * t), c, 1 - t, s * 0.08 * (1 - t) + 1);
    sparkles(cr, cx, cy, s * 0.48, 8, t, fx == "burst" ? hex(0xFFFFFF) : hex(0xFFE066), s * 0.12);
  } else if (fx == "hint") {
    // The pulse goes from 0.5 up to 1 and back to 0.5, so the first and last frames agree and the
    // hint can repeat without a jump.
    double p = 0.5 + 0.5 * std::sin(t * kPi);
    roundRect(cr, 4, 4, w - 8, h - 8, s * 0.22);
    set(cr, hex(0xFFFFFF), 0.25 + 0.45 * p);
    cairo_set_line_width(cr, 4 + 4 * p);
    cairo_stroke(cr);
    rgrad(cr, cx, cy, s * 0.6, {1, 1, 1}, 0.1 + 0.3 * p, {1, 1, 1}, 0.0);
    cairo_paint(cr);
  } else if (fx == "vbeam" || fx == "lightbeam") {
    double a = fx == "vbeam" ? 1 - 0.5 * t : 0.4 + 0.6 * std::sin(t * kPi);
    RGB c = fx == "vbeam" ? hex(0x7AD8FF) : hex(0xFFF2A0);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    // Half the width of the coloured core: for "vbeam" it swells from 0.15 to 0.35 and shrinks
    // again, and for "lightbeam" it stays at 0.25.
    double core = 0.15 + 0.2 * (fx == "vbeam" ? std::sin(t * kPi) : 0.5);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.5 - core, c.r, c.g, c.b, 0.6 * a);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, a);
    cairo_pattern_add_color_stop_rgba(g, 0.5 + core, c.r, c.g, c.b, 0.6 * a);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    for (int k = 0; k < h / 80; ++k) {
      // Over the sequence the glints travel 80 pixels, exactly the distance between two of them,
      // so each ends where the next one began. fmod wraps the ones that leave at the bottom.
      double y = std::fmod(k * 80 + t * 80, static_cast<double>(h));
      starPath(cr, cx + std::sin(k * 1.3) * w * 0.2, y, w * 0.12, w * 0.04, 4, 0);
      set(cr, {1, 1, 1}, a);
      cairo_fill(cr);
    }
  } else if (fx == "warnh" || fx == "warnv") {
    Entry sub;
    sub.params["dir"] = fx == "warnh" ? "h" : "v";
    // drawWarn paints with alphas of its own, so its result is collected in a group and then faded
    // as a whole. The factor swells from about 0.4 to 1 and back.
    cairo_push_group(cr);
    drawWarn(cr, sub, w, h);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.4 + 0.6 * std::sin(t * kPi * 0.999 + 0.001));
  } else if (fx == "flame" || fx == "superflame") {
    RGB inner = fx == "flame" ? hex(0xFFE066) : hex(0xFFFFFF), outer = fx == "flame" ? hex(0xFF5A1A) : hex(0xB050FF);
    for (int k = 0; k < 5; ++k) {
      // The phase makes one full turn over the sequence, so the last frame equals the first. The
      // offset per tongue keeps the five from moving in step.
      double ph = t * 2 * kPi + k * 1.3;
      double fw = w * (0.35 + 0.1 * std::sin(ph)), fy = h * (0.1 + 0.08 * k + 0.05 * std::sin(ph));
      double fx0 = cx + std::sin(ph + k) * w * 0.1;
      cairo_new_path(cr);
      cairo_move_to(cr, fx0, fy);
      cairo_curve_to(cr, fx0 + fw, h * 0.5, fx0 + fw * 0.8, h * 0.95, fx0, h * 0.97);
      cairo_curve_to(cr, fx0 - fw * 0.8, h * 0.95, fx0 - fw, h * 0.5, fx0, fy);
      cairo_close_path(cr);
      // At an alpha of 0.35 the overlapping tongues add up, so the flame gets denser towards its
      // middle.
      vgrad(cr, fy, h, outer, inner, 0.35);
      cairo_fill(cr);
    }
  } else if (fx == "barflash") {
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2.0);
    set(cr, hex(0xFF3A3A), 0.3 + 0.6 * (i % 2 ? 1 : 0.4));
    cairo_fill(cr);
  } else if (fx == "impact") {
    double r = s * 0.5 * (0.35 + 0.65 * t);
    starPath(cr, cx, cy, r, r * 0.45, 8, t);
    set(cr, hex(0xFFF2A0), 1 - 0.7 * t);
    cairo_fill(cr);
    // The smaller white star is turned 0.2 radians further than the outer one, so their points do
    // not line up.
    starPath(cr, cx, cy, r * 0.6, r * 0.3, 8, t + 0.2);
    set(cr, {1, 1, 1}, 1 - 0.7 * t);
    cairo_fill(cr);
    ring(r * 1.0, hex(0xFF9A2E), 1 - t, 3);
  } else if (fx == "levelup") {
    rgrad(cr, cx, cy, s * 0.5, hex(0xFFF2A0), 0.8 * (1 - t * 0.5), hex(0xFFC629), 0.0);
    cairo_paint(cr);
    // The arrow's base climbs from 0.2 s below the centre to 0.05 s above it.
    double ay = cy + s * 0.2 - t * s * 0.25;
    cairo_move_to(cr, cx - s * 0.18, ay);
    cairo_line_to(cr, cx, ay - s * 0.22);
    cairo_line_to(cr, cx + s * 0.18, ay);
    cairo_close_path(cr);
    set(cr, hex(0x4CB050), 1 - 0.5 * t);
    cairo_fill(cr);
    sparkles(cr, cx, cy, s * 0.45, 6, t, {1, 1, 1}, s * 0.1);
  } else if (fx == "sparkle" || fx == "starshine" || fx == "diamondshine" || fx == "mintshine" || fx == "heartshine") {
    // A glint sweeping across an icon's size; clear pixels elsewhere so it lays over the icon.
    RGB c = fx == "mintshine" ? hex(0xC8FFD8) : fx == "heartshine" ? hex(0xFFE0F0) : hex(0xFFFFFF);
    // The band starts at -0.3 w and ends at 1.3 w, so it enters and leaves completely within the
    // sequence.
    double x = -w * 0.3 + t * w * 1.6;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x - s * 0.15, 0);
    cairo_line_to(cr, x + s * 0.05, 0);
    cairo_line_to(cr, x - s * 0.15, h);
    cairo_line_to(cr, x - s * 0.35, h);
    cairo_close_path(cr);
    set(cr, c, 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
    // The added 1 and 0.5 keep the glint from shrinking to nothing in the first and last frames,
    // where the sine is 0.
    starPath(cr, cx + s * 0.25 * std::cos(t * 5), cy - s * 0.25, s * 0.2 * std::sin(t * kPi) + 1,
             s * 0.06 * std::sin(t * kPi) + 0.5, 4, 0);
    set(cr, {1, 1, 1}, 0.9);
    cairo_fill(cr);
  } else if (fx == "swirl") {
    for (int k = 0; k < 3; ++k) {
      cairo_new_path(cr);
      // The three arcs start 120 degrees apart and turn once over the sequence. Their hue makes a
      // full circle as well, so the end matches the start.
      double a0 = t * 2 * kPi + k * 2 * kPi / 3;
      cairo_arc(cr, cx, cy, s * (0.2 + 0.08 * k), a0, a0 + kPi * 0.9);
      set(cr, hsv(t * 360 + k * 120, 0.6, 1.0), 0.9);
      cairo_set_line_width(cr, s * 0.07);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
    }
    sparkles(cr, cx, cy, s * 0.45, 5, t, {1, 1, 1}, s * 0.08);
  } else if (fx == "comboup") {
    // The text grows to full size in the first half and then holds. It fades only after t = 0.8,
    // down to an alpha of 0.4 in the last frame.
    double sc = 0.6 + 0.4 * std::min(1.0, t * 2);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, sc, sc);
    text(cr, "COMBO UP!", 0, 0, w * 0.95, h * 0.6, hsv(40 + t * 40, 0.8, 1.0), hex(0x8A1A00), 4, true,
         t > 0.8 ? 1 - (t - 0.8) * 3 : 1);
    cairo_restore(cr);
    sparkles(cr, cx, cy, s * 0.9, 6, t, hex(0xFFE066), s * 0.12);
  } else if (fx == "bossglow") {
    rgrad(cr, cx, cy, s * 0.5 * (0.5 + 0.5 * t), hex(0xFFB0FF), 0.95, hex(0xA020C0), 0.0);
    cairo_paint(cr);
    ring(s * 0.42 * (0.4 + 0.6 * t), hex(0xFF80FF), 1 - 0.6 * t, 4);
  } else if (fx == "aura") {
    for (int k = 0; k < 5; ++k) {
      double x = w * (0.15 + 0.175 * k), ph = t * 2 * kPi + k;
      // Each tongue's height swings between 0.25 h and 0.75 h, once over the sequence and each
      // with its own phase.
      double fh = h * (0.5 + 0.25 * std::sin(ph));
      cairo_new_path(cr);
      cairo_move_to(cr, x, h - fh);
      cairo_curve_to(cr, x + w * 0.08, h - fh * 0.4, x + w * 0.06, h, x, h);
      cairo_curve_to(cr, x - w * 0.06, h, x - w * 0.08, h - fh * 0.4, x, h - fh);
      cairo_close_path(cr);
      vgrad(cr, h - fh, h, hex(0xFF80FF), hex(0x8A20C0), 0.6);
      cairo_fill(cr);
    }
  } else if (fx == "heal") {
    rgrad(cr, cx, cy, s * 0.5, hex(0xC8FFC8), 0.7 * (1 - t * 0.6), hex(0x4CB050), 0.0);
    cairo_paint(cr);
    for (int k = 0; k < 4; ++k) {
      // The crosses rise by 0.6 s, and each starts again at the bottom when fmod wraps. Offsets of
      // a quarter spread them over the whole climb.
      double x = cx + (k - 1.5) * s * 0.2, y = cy + s * 0.3 - std::fmod(t + k * 0.25, 1.0) * s * 0.6;
      cairo_move_to(cr, x - s * 0.06, y);
      cairo_line_to(cr, x + s * 0.06, y);
      cairo_move_to(cr, x, y - s * 0.06);
      cairo_line_to(cr, x, y + s * 0.06);
      set(cr, hex(0x2A9A3A), 0.9);
      cairo_set_line_width(cr, s * 0.04);
      cairo_stroke(cr);
    }
  } else if (fx == "bosswarnh" || fx == "bosswarnv") {
    bool horiz = fx == "bosswarnh";
    set(cr, hex(0x6A0A30), 0.55 + 0.3 * (i % 2));
    cairo_paint(cr);
    // The stripes move by one full step of 60 over the sequence, so the pattern repeats without a
    // jump.
    double step = 60, off = t * step;
    cairo_save(cr);
    // Starting two steps early fills the near edge while the pattern shifts. All the stripes go
    // into one path and are filled once below.
    for (double p = -step * 2 + off; p < (horiz ? w : h) + step; p += step) {
      if (horiz) {
        cairo_move_to(cr, p, 0);
        cairo_line_to(cr, p + 30, 0);
        cairo_line_to(cr, p + 30 - h * 0.5, h);
        cairo_line_to(cr, p - h * 0.5, h);
      } else {
        cairo_move_to(cr, 0, p);
        cairo_line_to(cr, 0, p + 30);
        cairo_line_to(cr, w, p + 30 - w * 0.5);
        cairo_line_to(cr, w, p - w * 0.5);
      }
      cairo_close_path(cr);
    }
    set(cr, hex(0xFFD23F), 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
    // Only the horizontal bar carries the word; the vertical one shows stripes alone.
    if (horiz) text(cr, "WARNING", cx, cy, w * 0.5, h * 0.6, {1, 1, 1}, hex(0x6A0A30), 4);
  } else if (fx == "halo") {
    ellipse(cr, cx, cy, 1, 0.35, w * (0.36 + 0.06 * std::sin(t * 2 * kPi)));
    set(cr, hex(0xFFE066), 0.85);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // The glints get a time between 0.3 and 0.7, so they neither start at full strength nor fade
    // away while the halo is shown.
    sparkles(cr, cx, cy, w * 0.4, 4, 0.3 + t * 0.4, {1, 1, 1}, h * 0.15);
  } else if (fx == "angry") {
    double sc = 0.7 + 0.3 * std::sin(t * kPi);
    for (int k = 0; k < 4; ++k) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      // The same arm is added four times, each a quarter turn further, starting on the diagonal.
      // The path outlives each restore, so one stroke after the loop draws all four evenly.
      cairo_rotate(cr, k * kPi / 2 + kPi / 4);
      cairo_move_to(cr, s * 0.1 * sc, -s * 0.08 * sc);
      cairo_curve_to(cr, s * 0.25 * sc, -s * 0.08 * sc, s * 0.35 * sc, -s * 0.2 * sc, s * 0.38 * sc, -s * 0.3 * sc);
      cairo_restore(cr);
    }
    set(cr, hex(0xE8453C));
    cairo_set_line_width(cr, s * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  } else if (fx == "heartburst") {
    for (int k = 0; k < 6; ++k) {
      // Six small hearts leave the centre 60 degrees apart, shrinking to half size, while the
      // large one drawn last shrinks in the middle.
      double a = k * kPi / 3, d = s * 0.38 * t;
      heartPath(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, s * 0.22 * (1 - 0.5 * t));
      set(cr, hex(0xFF4F8B), 1 - 0.8 * t);
      cairo_fill(cr);
    }
    iconHeart(cr, cx, cy, s * 0.3 * (1 - 0.7 * t));
  } else if (fx == "ripple") {
    for (int k = 0; k < 2; ++k) {
      // The two rings are half a cycle apart: one is small and strong while the other is wide and
      // faint, and the picture at t = 1 equals the one at t = 0.
      double tt = std::fmod(t + k * 0.5, 1.0);
      ring(s * 0.45 * (0.2 + 0.8 * tt), hex(0xFFFFFF), 1 - tt, 5);
    }
    circle(cr, cx, cy, s * 0.1);
    set(cr, hex(0xFFE066), 0.9);
    cairo_fill(cr);
  } else if (fx == "smoke") {
    for (int k = 0; k < 6; ++k) {
      // The angles run from 180 to 360 degrees, the upper half with y pointing down. The spread is
      // stretched sideways and flattened, so the puffs form a low arch.
      double a = kPi + k * kPi / 5, d = s * 0.5 * (0.3 + 0.7 * t);
      circle(cr, cx + std::cos(a) * d * 1.5, cy + s * 0.1 + std::sin(a) * d * 0.5, s * 0.22 * (1 - 0.4 * t));
      set(cr, hex(0xF0EAE0), 0.85 * (1 - t * 0.8));
      cairo_fill(cr);
    }
  } else {
    throw std::runtime_error("unknown effect " + fx);
  }
}

using DrawFn = std::function<void(cairo_t*, const Entry&, int, int)>;

// Maps the manifest's style names to draw functions; a new style has to be added here to be found.
// The table is built on the first call and then only read, so worker threads can share it. "panel"
// needs a lambda because a default argument is not part of the function's type.
const std::map<std::string, DrawFn>& styles() {
  static const std::map<std::string, DrawFn> s = {
      {"bg", drawBackground},
      {"cat", drawCat},
      {"cube", drawCube},
      {"monster", drawMonster},
      {"pet", drawPet},
      {"pethead", drawPetHead},
      {"head", drawHead},
      {"button", drawButton},
      {"roundbtn", drawRoundButton},
      {"title", drawTitle},
      {"banner", drawBanner},
      {"panel9", drawPanel9},
      {"panel", [](cairo_t* c, const Entry& e, int w, int h) { drawPanel(c, e, w, h); }},
      {"plate", drawPlate},
      {"frame", drawFrame},
      {"tab", drawTab},
      {"switch", drawSwitch},
      {"icon", drawIcon},
      {"sign", drawSign},
      {"bar", drawBar},
      {"line", drawLine},
      {"dot", drawDot},
      {"arrow", drawArrow},
      {"bubble", drawBubble},
      {"stamp", drawStamp},
      {"medal", drawMedal},
      {"capsule", drawCapsule},
      {"cover", drawCover},
      {"rays", drawRays},
      {"glow", drawGlow},
      {"beam", drawBeam},
      {"warn", drawWarn},
      {"overlay", drawOverlay},
      {"strip", drawStrip},
      {"boardframe", drawBoardFrame},
      {"map", drawMap},
      {"prop", drawProp},
      {"trophy", drawTrophy},
      {"picture", drawPicture},
      {"help", drawHelp},
      {"finger", drawFinger},
      {"eyes", drawEyes},
      {"dice", drawDice},
      {"wheel", drawWheel},
      {"pointer", drawPointer},
      {"deco", drawDeco},
      {"site", drawSite},
      {"stand", drawStand},
      {"base", drawBase},
      {"shadow", drawShadow},
      {"logotitle", drawLogoTitle},
      {"particle", drawParticle},
      {"fx", drawFx}};
  return s;
}

}  // namespace

// Returns a new surface that the caller must destroy. The style is looked up before anything is
// created, so an unknown one can throw without cleaning up.
cairo_surface_t* renderPicture(const Entry& e) {
  auto it = styles().find(e.style);
  if (it == styles().end()) throw std::runtime_error(e.name + ": unknown style " + e.style);
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width, e.height);
  cairo_t* cr = cairo_create(surf);
  // Round joins are the starting setting for every style; helpers that set them again do so for
  // their own outlines.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  try {
    it->second(cr, e, e.width, e.height);
  } catch (...) {
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
    throw;
  }
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  return surf;
}

// Draws the characters in one row of cells, each width x height, so the picture is count times as
// wide as the entry says. The caller must destroy the surface returned.
cairo_surface_t* renderAtlas(const Entry& e) {
  int count = e.atlasCount();
  int gw = e.width, gh = e.height;
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gw * count, gh);
  cairo_t* cr = cairo_create(surf);
  std::string c = e.param("color", "white");
  // Pale letter colours get a dark brown outline and the others a white one.
  RGB fill = colour(c), outline = (c == "white" || c == "gold" || c == "orange") ? hex(0x5A2A00) : hex(0xFFFFFF);
  double ow = std::max(1.0, gh * 0.06);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* fd = pango_font_description_from_string(kLabelFont);
  pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
  pango_font_description_set_absolute_size(fd, 100 * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  // One scale and one baseline for the whole row, taken from the digit 0, so digits line up and
  // small signs such as ',' stay small instead of being blown up to the cell size.
  pango_layout_set_text(layout, "0", -1);
  PangoRectangle ink0, log0;
  pango_layout_get_pixel_extents(layout, &ink0, &log0);
  // The digit may use 86 % of the height left after the outline. With cells of 40 x 50, an outline
  // of 3 and a digit measured at 60 x 75, the limits are 0.505 by height and 0.567 by width, so
  // 0.505 is used.
  double scale = std::min((gh - 2 * ow) * 0.86 / std::max(1, ink0.height), (gw - 2 * ow) / std::max(1, log0.width));
  // Moves the layout up by the scaled distance from its top to the middle of the digit's ink, so
  // the digit stands in the middle of the cell and the other characters share its line.
  double baseline = gh / 2.0 + (ink0.y + ink0.height / 2.0) * -scale;  // where the layout's top goes
  for (int i = 0; i < count; ++i) {
    char ch = static_cast<char>(e.atlasFirst() + i);
    std::string s(1, ch);
    pango_layout_set_text(layout, s.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Only a character wider than the cell is scaled down further; narrow ones keep the common
    // scale.
    double sc = std::min(scale, (gw - 2 * ow) / std::max(1, logical.width));
    cairo_save(cr);
    cairo_rectangle(cr, i * gw, 0, gw, gh);
    // The clip stops a wide outline from reaching into the next cell. The restore at the end of
    // the loop lifts it again.
    cairo_clip(cr);
    cairo_translate(cr, i * gw + gw / 2.0 - (logical.x + logical.width / 2.0) * sc, baseline);
    cairo_scale(cr, sc, sc);
    pango_cairo_layout_path(cr, layout);
    // The glyph's path is already fixed in place, so dropping the transform leaves it unmoved
    // while the outline width and the gradient are measured in real pixels.
    cairo_identity_matrix(cr);
    set(cr, outline);
    cairo_set_line_width(cr, ow * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    vgrad(cr, 0, gh, fill.lighter(0.35), fill);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  pango_font_description_free(fd);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  return surf;
}

}  // namespace assetgen
