// The position types of the record, in a library of their own as a game's
// engine would ship them: a position of three single-precision axes, and the
// shapes the reader must not take for one.
using System;
using System.Globalization;
using System.Reflection;

[assembly: AssemblyVersion("3.1.0.0")]

namespace Runemark.Spatial {

[Serializable]
public struct Point3 {
  public float x;
  public float y;
  public float z;

  public Point3(float x, float y, float z) {
    this.x = x;
    this.y = y;
    this.z = z;
  }

  // Two decimals per axis, as the checksum of the slot record counts a position.
  public override string ToString() {
    return "(" + x.ToString("F2") + ", " + y.ToString("F2") + ", " + z.ToString("F2") + ")";
  }
}

[Serializable]
public struct Point4 {
  public float x;
  public float y;
  public float z;
  public float w;

  public Point4(float x, float y, float z, float w) {
    this.x = x;
    this.y = y;
    this.z = z;
    this.w = w;
  }
}

[Serializable]
public struct Point3d {
  public double x;
  public double y;
  public double z;

  public Point3d(double x, double y, double z) {
    this.x = x;
    this.y = y;
    this.z = z;
  }
}

}  // namespace Runemark.Spatial
