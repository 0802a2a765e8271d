// The slot record as the older game declared it, in a game library whose
// names are nothing like ours: once without a namespace (as the played career
// was written) and once inside one, plus the near misses the reader refuses.
using System;
using System.Collections.Generic;
using System.Reflection;
using Runemark.Spatial;

[assembly: AssemblyVersion("2.3.0.0")]

public class SaveManager {
  [Serializable]
  public class GameSaveData {
    public Dictionary<string, bool> booleans = new Dictionary<string, bool>();
    public Dictionary<string, int> integers = new Dictionary<string, int>();
    public Dictionary<string, float> floats = new Dictionary<string, float>();
    public Dictionary<string, Point3> vector3s = new Dictionary<string, Point3>();
    public Dictionary<string, string> strings = new Dictionary<string, string>();
    public string checksum = "";
  }
}

namespace Skerry.Chronicle {

public class SaveManager {
  [Serializable]
  public class GameSaveData {
    public Dictionary<string, bool> booleans = new Dictionary<string, bool>();
    public Dictionary<string, int> integers = new Dictionary<string, int>();
    public Dictionary<string, float> floats = new Dictionary<string, float>();
    public Dictionary<string, Point3> vector3s = new Dictionary<string, Point3>();
    public Dictionary<string, string> strings = new Dictionary<string, string>();
    public string checksum = "";
  }
}

}  // namespace Skerry.Chronicle

// Each near miss is the same record with one thing changed.
namespace Skerry.Chronicle.FourAxes {
public class SaveManager {
  [Serializable]
  public class GameSaveData {
    public Dictionary<string, bool> booleans = new Dictionary<string, bool>();
    public Dictionary<string, int> integers = new Dictionary<string, int>();
    public Dictionary<string, float> floats = new Dictionary<string, float>();
    public Dictionary<string, Point4> vector3s = new Dictionary<string, Point4>();
    public Dictionary<string, string> strings = new Dictionary<string, string>();
    public string checksum = "";
  }
}
}

namespace Skerry.Chronicle.DoubleAxes {
public class SaveManager {
  [Serializable]
  public class GameSaveData {
    public Dictionary<string, bool> booleans = new Dictionary<string, bool>();
    public Dictionary<string, int> integers = new Dictionary<string, int>();
    public Dictionary<string, float> floats = new Dictionary<string, float>();
    public Dictionary<string, Point3d> vector3s = new Dictionary<string, Point3d>();
    public Dictionary<string, string> strings = new Dictionary<string, string>();
    public string checksum = "";
  }
}
}

namespace Skerry.Chronicle.DoubleFloats {
public class SaveManager {
  [Serializable]
  public class GameSaveData {
    public Dictionary<string, bool> booleans = new Dictionary<string, bool>();
    public Dictionary<string, int> integers = new Dictionary<string, int>();
    public Dictionary<string, double> floats = new Dictionary<string, double>();
    public Dictionary<string, Point3> vector3s = new Dictionary<string, Point3>();
    public Dictionary<string, string> strings = new Dictionary<string, string>();
    public string checksum = "";
  }
}
}

namespace Skerry.Chronicle.ExtraMember {
public class SaveManager {
  [Serializable]
  public class GameSaveData {
    public Dictionary<string, bool> booleans = new Dictionary<string, bool>();
    public Dictionary<string, int> integers = new Dictionary<string, int>();
    public Dictionary<string, float> floats = new Dictionary<string, float>();
    public Dictionary<string, Point3> vector3s = new Dictionary<string, Point3>();
    public Dictionary<string, string> strings = new Dictionary<string, string>();
    public string checksum = "";
    public int revision = 2;
  }
}
}

namespace Skerry.Chronicle.SortedIntegers {
public class SaveManager {
  [Serializable]
  public class GameSaveData {
    public Dictionary<string, bool> booleans = new Dictionary<string, bool>();
    public SortedDictionary<string, int> integers = new SortedDictionary<string, int>();
    public Dictionary<string, float> floats = new Dictionary<string, float>();
    public Dictionary<string, Point3> vector3s = new Dictionary<string, Point3>();
    public Dictionary<string, string> strings = new Dictionary<string, string>();
    public string checksum = "";
  }
}
}

// Another record of the same name that is not a slot record at all.
namespace Skerry.Chronicle.OtherRecord {
public class SaveManager {
  [Serializable]
  public class GameSaveData {
    public string playerName = "Hallveig";
    public int level = 4;
  }
}
}
