/*
 * Plain RGBA value type with constexpr arithmetic and HSV conversion. Operators work on all four
 * channels, alpha included, and do not clamp, so intermediate results may leave 0..1.
 */
#pragma once

namespace engine {

// A linear RGBA colour, each channel 0..1.
struct Color {
  float r = 0.0F;
  float g = 0.0F;
  float b = 0.0F;
  // Opaque by default, so a default-constructed colour equals Black, not Clear.
  float a = 1.0F;

  static constexpr Color White() { return {1.0F, 1.0F, 1.0F, 1.0F}; }
  static constexpr Color Black() { return {0.0F, 0.0F, 0.0F, 1.0F}; }
  static constexpr Color Clear() { return {0.0F, 0.0F, 0.0F, 0.0F}; }
  static constexpr Color Red() { return {1.0F, 0.0F, 0.0F, 1.0F}; }
  static constexpr Color Green() { return {0.0F, 1.0F, 0.0F, 1.0F}; }
  static constexpr Color Blue() { return {0.0F, 0.0F, 1.0F, 1.0F}; }
  static constexpr Color Gray() { return {0.5F, 0.5F, 0.5F, 1.0F}; }

  static Color Lerp(Color a, Color b, float t);
  // Hue, saturation and value each 0..1.
  static Color HSVToRGB(float h, float s, float v);
  // Alpha is not carried through; HSVToRGB returns 1 for it.
  static void RGBToHSV(Color c, float& h, float& s, float& v);

  constexpr Color operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // White plus White gives 2 in each channel.
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Exact comparison; computed colours are better compared with Approximately.
  constexpr bool operator==(const Color&) const = default;
};

bool Approximately(Color a, Color b);

}  // namespace engine
