/*
 * Vector stepping, quaternion rotation and rounding helpers. Rotations are built from an axis and
 * angle, from Euler angles or from a viewing direction, then combined by multiplication and
 * blended along the arc between them. Angles go in and out in degrees and are turned into radians
 * inside. The rotation formulas expect unit quaternions.
 */
#include "platform/engine/Math.h"

#include <algorithm>
#include <cfenv>
#include <cstdio>

namespace platform {

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  const Vector3 delta = target - current;
  const float dist = delta.magnitude();
  // Landing on the target prevents overshoot, and the tiny limit keeps the division below away
  // from zero. From x 0 towards 10 with maxDelta 3 the result is 3; from 8 it is 10.
  if (dist <= maxDelta || dist < 1e-6f) return target;
  return current + delta / dist * maxDelta;
}

std::string Vector3::ToString() const {
  char buf[96];
  // Very large values are cut to fit the buffer.
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", x, y, z);
  return buf;
}

std::ostream& operator<<(std::ostream& out, const Vector3& v) { return out << v.ToString(); }

// The order matters: a * b applied to a vector turns it by b first, then by a.
Quaternion Quaternion::operator*(const Quaternion& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(const Vector3& v) const {
  const Vector3 u{x, y, z};
  // Gives the same result as q * v * inverse(q) with two cross products, but only for a quaternion
  // of length 1.
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  const Vector3 n = axis.normalized();
  // A quaternion holds half the angle: 90 degrees about the y axis gives about (0, 0.707, 0,
  // 0.707).
  const float half = deg * math::kDeg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // Read from right to left: roll about z first, then pitch about x, then yaw about y.
  return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() < 1e-9f) return identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  // When forward is parallel to up the cross product vanishes, so a fixed right axis stands in.
  if (r.sqrMagnitude() < 1e-9f) r = Vector3::right();
  const Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times a component known to be large enough, which avoids dividing
  // by nearly zero. For no rotation the trace is 3, s is 4 and w becomes 1.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, math::Clamp01(t)); }

// Follows the curve past its ends too (back and elastic eases overshoot).
Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float cosHalf = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
  if (cosHalf < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosHalf = -cosHalf;
  }
  // For nearly equal rotations sinHalf gets close to zero, so a straight blend scaled back to
  // length 1 replaces the division by it.
  if (cosHalf > 0.9995f) {
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    const float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    return n > 0 ? Quaternion{r.x / n, r.y / n, r.z / n, r.w / n} : b;
  }
  const float half = std::acos(std::min(cosHalf, 1.0f));
  const float sinHalf = std::sin(half);
  const float ra = std::sin((1 - t) * half) / sinHalf;
  const float rb = std::sin(t * half) / sinHalf;
  return {a.x * ra + b.x * rb, a.y * ra + b.y * rb, a.z * ra + b.z * rb, a.w * ra + b.w * rb};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as equal, so the result stays between 0 and 180.
  const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return dot > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(std::min(dot, 1.0f)) * math::kRad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= 0.0f || maxDegrees >= angle) return to;
  if (maxDegrees <= 0.0f) return from;
  // The allowed part of the angle becomes the blend factor: 30 of 90 degrees gives t = 1/3.
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): y (yaw), x (pitch), z (roll).
  const float sinp = 2 * (w * x - y * z);
  // Rounding can push sinp slightly past 1, where asin would give NaN, so the pitch is held at 90
  // degrees.
  float pitch = std::fabs(sinp) >= 1 ? std::copysign(math::kPi / 2, sinp) : std::asin(sinp);
  float yaw = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
  float roll = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
  // Moves negative angles into the upper half of the circle: -90 becomes 270.
  auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
  return {wrap(pitch * math::kRad2Deg), wrap(yaw * math::kRad2Deg), wrap(roll * math::kRad2Deg)};
}

namespace math {
// Follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(double v) { return static_cast<int>(std::nearbyint(v)); }
int RoundToInt(float v) { return static_cast<int>(std::nearbyintf(v)); }
int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
// Rounds down, not towards zero: -1.5 gives -2, where a plain cast would give -1.
int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
}  // namespace math

}  // namespace platform
