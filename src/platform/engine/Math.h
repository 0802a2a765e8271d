/*
 * Supplies the small value types for positions, rotations, colours, rectangles and boxes, together
 * with the scalar helpers used on them. The types are plain floats with defaults that need no
 * setup: zero vectors, the identity rotation, opaque black. Operators give back new values, except
 * for the compound assignments of Vector3, which change the left side. Equality compares
 * components exactly, so two results reached by different arithmetic may differ in the last bit
 * and compare unequal. Angles passed to the rotation builders are in degrees, while the standard
 * trigonometric functions take radians, hence the two conversion factors.
 */
#pragma once

#include <cmath>
#include <ostream>
#include <string>

namespace platform {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  static constexpr Vector2 zero() { return {}; }
};

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vector3&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Skips the square root, so compare it with a squared length: to test for a radius of 5, compare
  // with 25.
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const {
    const float m = magnitude();
    // A length of 1e-6 or less gives the zero vector instead of a division by almost nothing, so
    // callers get length 1 or 0. For example (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    return m > 1e-6f ? *this / m : Vector3{};
  }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the arguments matters, since swapping them flips the sign. Cross(right, up) works
  // out as (0, 0, 1), which is forward().
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  // Not clamped: t outside 0..1 goes past the ends.
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);

  static constexpr Vector3 zero() { return {}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }

  // "(x, y, z)" with two decimals, the way the game's log lines print positions.
  std::string ToString() const;
};

std::ostream& operator<<(std::ostream& out, const Vector3& v);

// The default w of 1 makes a value-initialized quaternion the identity; with w at 0 it would not
// be a rotation at all.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr bool operator==(const Quaternion&) const = default;
  Quaternion operator*(const Quaternion& o) const;
  Vector3 operator*(const Vector3& v) const;

  static constexpr Quaternion identity() { return {}; }
  // Degrees, applied z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quaternion AngleAxis(float deg, Vector3 axis);
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // The angle in degrees between two orientations.
  static float Angle(Quaternion a, Quaternion b);
  // From `from` toward `to` by at most maxDegrees (reaching it, never passing it).
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  Vector3 eulerAngles() const;
  // Negating x, y and z gives the conjugate, which equals the inverse only for a quaternion of
  // length 1.
  Quaternion inverse() const { return {-x, -y, -z, w}; }
};

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // a + (b - a) x t per channel, t not clamped.
  static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr bool operator==(const Rect&) const = default;
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  // The low edges belong to the rectangle and the high edges do not, so two rectangles side by
  // side never both claim a point on their common edge. With x 0 and width 10, p.x of 0 is inside
  // and 10 is outside; a width of 0 contains nothing.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
};

// Extents are half sizes: center.y 1 with extents.y 1 spans 0 to 2.
struct Bounds {
  Vector3 center;
  Vector3 extents;
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
};

namespace math {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
// Expects lo <= hi. A NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Unlike the vector and colour versions, t is held to 0..1 here: Lerp(10, 20, 1.5) gives 20, not
// 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself once it is in reach prevents overshoot and leaves no rounding
  // remainder. Steps of 3 from 0 toward 10 give 3, 6, 9 and then 10.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
// Nearest whole number, ties to the even one: the game's rule for every
// conversion of a fractional amount to a whole one.
int RoundToInt(float v);
// Taking a double directly avoids narrowing it to float first, which could turn a value just past
// a half into a tie.
int RoundToInt(double v);
int CeilToInt(float v);
int FloorToInt(float v);
}  // namespace math

}  // namespace platform
