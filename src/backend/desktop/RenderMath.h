#pragma once

#include <array>
#include <cmath>

#include "platform/engine/Math.h"

namespace platform {

// A 4x4 matrix in column-major order, the layout OpenGL reads.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 Identity() { return {}; }

  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
        r.at(row, c) = s;
      }
    }
    return r;
  }

  Vector3 TransformPoint(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  Vector3 TransformVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
  }

  static Mat4 Translate(Vector3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  static Mat4 Scale(Vector3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
  }
  static Mat4 Rotate(const Quaternion& q) {
    Mat4 r;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    r.at(0, 0) = 1 - 2 * (y * y + z * z);
    r.at(0, 1) = 2 * (x * y - z * w);
    r.at(0, 2) = 2 * (x * z + y * w);
    r.at(1, 0) = 2 * (x * y + z * w);
    r.at(1, 1) = 1 - 2 * (x * x + z * z);
    r.at(1, 2) = 2 * (y * z - x * w);
    r.at(2, 0) = 2 * (x * z - y * w);
    r.at(2, 1) = 2 * (y * z + x * w);
    r.at(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
  }
  static Mat4 TRS(Vector3 t, const Quaternion& q, Vector3 s) { return Translate(t) * Rotate(q) * Scale(s); }

  // The world as a camera at (position, rotation) sees it, in OpenGL's eye
  // space: the engine looks down +z, OpenGL down -z.
  static Mat4 View(Vector3 position, const Quaternion& rotation) {
    const Mat4 inverseRotation = Rotate(rotation.inverse());
    return Scale({1, 1, -1}) * inverseRotation * Translate(-position);
  }
  // Vertical field of view in degrees, as the engine's cameras take it.
  static Mat4 Perspective(float fovDeg, float aspect, float nearZ, float farZ) {
    Mat4 r;
    const float f = 1.0f / std::tan(fovDeg * 0.5f * math::kDeg2Rad);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
  }
  // Half height `size`, half width size * aspect.
  static Mat4 Orthographic(float size, float aspect, float nearZ, float farZ) {
    Mat4 r;
    r.at(0, 0) = 1.0f / (size * aspect);
    r.at(1, 1) = 1.0f / size;
    r.at(2, 2) = -2.0f / (farZ - nearZ);
    r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return r;
  }

  // The matrix that carries normals: the inverse transpose of the upper 3x3,
  // returned as nine column-major values.
  std::array<float, 9> NormalMatrix() const {
    const float a = at(0, 0), b = at(0, 1), c = at(0, 2);
    const float d = at(1, 0), e = at(1, 1), f = at(1, 2);
    const float g = at(2, 0), h = at(2, 1), i = at(2, 2);
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-12f) det = 1e-12f;
    const float k = 1.0f / det;
    // The inverse is the transposed cofactor matrix over det, so its transpose
    // is the cofactor matrix over det (A B C its first row), here by columns.
    return {A * k, D * k, G * k, B * k, E * k, H * k, C * k, F * k, I * k};
  }
};

}  // namespace platform
