// Writes the slot files and single-string files of the older saves with the
// runtime's own BinaryFormatter, and beside each a text dump of exactly what
// was serialised, for the game's reader tests to compare with.
//
//   mono Generate.exe OUTPUT-FOLDER
//
// Dump of a slot file (one line each; strings quoted as UTF-8, with control
// characters, \ and " written \xHH; floats as the hex of their bits):
//   booleans COUNT | booleans null        then COUNT lines: "key" true|false
//   integers COUNT | integers null        then COUNT lines: "key" DECIMAL
//   floats COUNT   | floats null          then COUNT lines: "key" BITS
//   vector3s COUNT | vector3s null        then COUNT lines: "key" XBITS YBITS ZBITS
//   strings COUNT  | strings null         then COUNT lines: "key" "value" | "key" null
//   checksum "text" | checksum null
// Dump of a string file: one line, the quoted string.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Security.Cryptography;
using System.Text;
using System.Threading;
using Runemark.Spatial;

// The five dictionaries and the checksum of one record, whichever class carries them.
class Parts {
  public Dictionary<string, bool> booleans = new Dictionary<string, bool>();
  public Dictionary<string, int> integers = new Dictionary<string, int>();
  public Dictionary<string, float> floats = new Dictionary<string, float>();
  public Dictionary<string, Point3> vector3s = new Dictionary<string, Point3>();
  public Dictionary<string, string> strings = new Dictionary<string, string>();
  public string checksum = "";
}

static class Generate {
  // The checksum constant of this generator's game; the tests pass it to the reader.
  const string Salt = "Skerry-Chronicle-v2!";

  static string outDir;

  static int Main(string[] args) {
    if (args.Length != 1) {
      Console.Error.WriteLine("usage: mono Generate.exe OUTPUT-FOLDER");
      return 2;
    }
    if (Salt.Length != 20) throw new Exception("the checksum constant must be 20 characters");
    // The older game ran on devices of every language; its texts were the invariant ones.
    Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
    outDir = args[0];
    Directory.CreateDirectory(Path.Combine(outDir, "slots"));
    Directory.CreateDirectory(Path.Combine(outDir, "strings"));
    Directory.CreateDirectory(Path.Combine(outDir, "refused"));
    Directory.CreateDirectory(Path.Combine(outDir, "career"));

    Slot("empty", new Parts());
    Slot("few-entries", FewEntries());
    Slot("unicode", Unicode());
    Slot("long-strings", LongStrings());
    Slot("thousand-entries", Thousand());
    Slot("null-dictionaries", NullDictionaries());
    Slot("cleared", Cleared());
    Slot("removed-entries", Removed());
    Slot("special-floats", SpecialFloats());
    Slot("no-namespace", FewEntries(), false);

    Career();
    Strings();
    Refused();
    return 0;
  }

  // ---- slot records -----------------------------------------------------------------

  static Parts FewEntries() {
    var p = new Parts();
    p.booleans.Add("tutorial_done", true);
    p.booleans.Add("music_muted", false);
    p.booleans.Add("hunter", true);
    p.integers.Add("career_money", 640);
    p.integers.Add("lowest", int.MinValue);
    p.integers.Add("highest", int.MaxValue);
    p.integers.Add("zero", 0);
    p.floats.Add("career_positions_home--x", 1.5f);
    p.floats.Add("career_positions_home--y", -0.25f);
    p.floats.Add("career_positions_home--z", 12.75f);
    p.vector3s.Add("camp", new Point3(1, 2, 3));
    p.vector3s.Add("longship", new Point3(-4.5f, 0, 9.125f));
    // The same string object as key and as value, and one value shared by two keys:
    // the serialiser writes each once and refers to it after.
    string hunter = "hunter";
    string shared = "axe|shield";
    p.strings.Add(hunter, hunter);
    p.strings.Add("equipment_persistence", shared);
    p.strings.Add("equipment_backup", shared);
    p.strings.Add("character_name", "Hallveig");
    return p;
  }

  static Parts Unicode() {
    var p = new Parts();
    p.booleans.Add("", true);
    p.booleans.Add("Þórr", false);
    p.integers.Add("", -1);
    p.integers.Add("名前", 42);
    p.floats.Add("", 0.5f);
    p.floats.Add("ᚠᚢᚦᚨᚱᚲ", 2.25f);
    p.vector3s.Add("", new Point3(0.5f, -0.5f, 0));
    p.vector3s.Add("Miklagarðr", new Point3(7, 8, 9));
    p.strings.Add("", "the empty key");
    p.strings.Add("empty value", "");
    p.strings.Add("null value", null);
    p.strings.Add("character_name", "Ástríðr Ǫnundardóttir");
    p.strings.Add("axe", "🪓 and 🛡");
    p.strings.Add("family 👩‍👩‍👧", "a joined emoji of five code points");
    p.strings.Add("combining", "e\u0301 a\u030A");
    p.strings.Add("right to left", "مرحبا שלום");
    p.strings.Add("cjk", "北欧の戦士");
    p.strings.Add("control", "tab\tnew line\nnul\0end");
    // A lone surrogate cannot be written as UTF-8; the serialiser writes the replacement character.
    p.strings.Add("lone surrogate", "x\uD800y");
    return p;
  }

  static string Repeat(string piece, int times) {
    var sb = new StringBuilder();
    for (int i = 0; i < times; ++i) sb.Append(piece);
    return sb.ToString();
  }

  static Parts LongStrings() {
    var p = new Parts();
    // Length prefixes of one, two and three bytes, on either side of each border.
    p.strings.Add("127 bytes", Repeat("a", 127));
    p.strings.Add("128 bytes", Repeat("b", 128));
    p.strings.Add("16383 bytes", Repeat("c", 16383));
    p.strings.Add("16384 bytes", Repeat("d", 16384));
    // Three-byte characters: 6,000 characters, 18,000 bytes.
    p.strings.Add("runes", Repeat("ᚱ", 6000));
    p.strings.Add(Repeat("long key ", 20), "a key of 180 bytes");
    p.booleans.Add(Repeat("k", 300), true);
    return p;
  }

  // A fixed sequence of bit patterns, so the fixtures do not change between runs.
  static uint state = 2463534242;
  static uint Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }

  static float FiniteFloat() {
    for (;;) {
      float f = BitConverter.ToSingle(BitConverter.GetBytes(Next()), 0);
      if (!float.IsNaN(f) && !float.IsInfinity(f)) return f;
    }
  }

  // Values of a player's size: positions, money, a few decimals.
  static float PlainFloat() { return (int)(Next() % 200001 - 100000) / 64.0f; }

  static Parts Thousand() {
    var p = new Parts();
    for (int i = 0; i < 1000; ++i) {
      string key = "entry_" + i.ToString("D4");
      p.booleans.Add(key, Next() % 3 == 0);
      p.integers.Add(key, (int)Next());
      p.floats.Add(key, i % 2 == 0 ? FiniteFloat() : PlainFloat());
      p.vector3s.Add(key, new Point3(PlainFloat(), PlainFloat(), i % 5 == 0 ? FiniteFloat() : PlainFloat()));
      p.strings.Add(key, i % 97 == 0 ? null : "value " + i + " " + Repeat("x", (int)(Next() % 8)));
    }
    return p;
  }

  static Parts NullDictionaries() {
    var p = new Parts();
    p.booleans = null;
    p.integers = null;
    p.floats = null;
    p.vector3s = null;
    p.strings = null;
    p.checksum = null;
    return p;
  }

  static Parts Cleared() {
    var p = new Parts();
    for (int i = 0; i < 5; ++i) {
      string key = "before_clear_" + i;
      p.booleans.Add(key, true);
      p.integers.Add(key, i);
      p.floats.Add(key, i * 0.5f);
      p.vector3s.Add(key, new Point3(i, i, i));
      p.strings.Add(key, "gone");
    }
    p.booleans.Clear();
    p.integers.Clear();
    p.floats.Clear();
    p.vector3s.Clear();
    p.strings.Clear();
    // Cleared, then used again.
    p.strings.Add("after_clear", "kept");
    return p;
  }

  static Parts Removed() {
    var p = new Parts();
    for (int i = 0; i < 10; ++i) {
      string key = "entry_" + i;
      p.booleans.Add(key, i % 2 == 0);
      p.integers.Add(key, i * 100);
      p.floats.Add(key, i + 0.25f);
      p.vector3s.Add(key, new Point3(i, -i, i * 2));
      p.strings.Add(key, "value " + i);
    }
    foreach (string key in new[] { "entry_2", "entry_5", "entry_9" }) {
      p.booleans.Remove(key);
      p.integers.Remove(key);
      p.floats.Remove(key);
      p.vector3s.Remove(key);
      p.strings.Remove(key);
    }
    // New entries take the freed places, so the order is no longer the order of adding.
    p.integers.Add("added_after", 7);
    p.strings.Add("added_after", "new");
    p.strings.Add("added_last", "newer");
    // A dictionary that held entries and lost them all.
    foreach (string key in new List<string>(p.booleans.Keys)) p.booleans.Remove(key);
    return p;
  }

  static float FromBits(uint bits) { return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0); }

  static Parts SpecialFloats() {
    var p = new Parts();
    p.floats.Add("tenth", 0.1f);
    p.floats.Add("negative zero", -0.0f);
    p.floats.Add("not a number", float.NaN);
    p.floats.Add("positive not a number", FromBits(0x7FC00000));
    p.floats.Add("not a number with payload", FromBits(0x7FC12345));
    p.floats.Add("infinity", float.PositiveInfinity);
    p.floats.Add("negative infinity", float.NegativeInfinity);
    p.floats.Add("largest", float.MaxValue);
    p.floats.Add("most negative", float.MinValue);
    p.floats.Add("smallest", float.Epsilon);
    p.floats.Add("smallest normal", FromBits(0x00800000));
    p.floats.Add("a third", 1.0f / 3.0f);
    p.floats.Add("past the integers", 16777217f);
    p.floats.Add("ten millions", 1e7f);
    p.floats.Add("one ten-thousandth", 0.0001f);
    p.floats.Add("one hundred-thousandth", 0.00001f);
    p.vector3s.Add("tenths", new Point3(0.1f, 0.2f, 0.3f));
    p.vector3s.Add("zeros", new Point3(-0.0f, 0.0f, -0.001f));
    p.vector3s.Add("specials", new Point3(float.NaN, float.PositiveInfinity, float.NegativeInfinity));
    p.vector3s.Add("extremes", new Point3(float.MaxValue, float.Epsilon, float.MinValue));
    p.vector3s.Add("halves", new Point3(0.005f, 0.125f, 2.675f));
    p.vector3s.Add("roundings", new Point3(0.995f, -9.995f, 8388607.5f));
    return p;
  }

  // ---- a played career, as the older versions saved it ------------------------------

  static Parts PlayedCareer(int money, int victories, string lastChoice) {
    var p = new Parts();
    p.booleans.Add("career_gamestarted", true);
    p.booleans.Add("character_isalive", true);
    p.booleans.Add("sound_enabled", true);

    var i = p.integers;
    i.Add("character_id", 7);
    i.Add("character_level", 9);
    i.Add("character_aging", 3);
    i.Add("character_wounds", 2);
    i.Add("character_gender", 2);
    i.Add("career_victories", victories);
    i.Add("career_glory", 12450);
    i.Add("career_experience", 8120);
    i.Add("career_money", money);
    i.Add("career_lastregion", 1);
    i.Add("career_version", 2);
    i.Add("career_title_glory", 12000);
    i.Add("player_epicpoints", 815);
    i.Add("player_state", 1);
    i.Add("player_lastchoice", 3);
    i.Add("player_lastscreen", 2);
    i.Add("player_lastadventure", 31);
    i.Add("preferred_gender", 2);
    i.Add("totalstats_gamesstarted", 6);
    i.Add("totalstats_deaths", 5);
    i.Add("totalstats_fights", 121);
    i.Add("totalstats_victories", 97);
    i.Add("totalstats_epicpointsspent", 1400);
    i.Add("totalstats_moneyspent", 23750);
    i.Add("totalstats_moneytakentograve", 910);
    i.Add("totalstats_totalglory", 164300);
    i.Add("totalstats_bestcareerglory", 48200);
    i.Add("totalstats_maxlevel", 17);
    i.Add("totalstats_eternalTournamentCount", 2);
    i.Add("totalstats_bestdeath", 48200);
    i.Add("totalstats_bestwin", 31);
    i.Add("genericopponent-adventureid_0", 31);
    i.Add("genericopponent-adventureid_1", 44);

    p.floats.Add("career_positions_home--x", 12.5f);
    p.floats.Add("career_positions_home--y", 0.0f);
    p.floats.Add("career_positions_home--z", -7.75f);
    p.floats.Add("career_positions_thickwood--x", -30.25f);
    p.floats.Add("career_positions_thickwood--y", 1.5f);
    p.floats.Add("career_positions_thickwood--z", 4.0f);
    p.vector3s.Add("career_positions_home", new Point3(12.5f, 0.0f, -7.75f));

    var s = p.strings;
    s.Add("character_name", "Ástríðr");
    s.Add("character_model", "female_a");
    s.Add("character_texture", "female_a_dark");
    s.Add("character_equipment", "basicsword;basicshield;helmet_norman;necklace_thor");
    s.Add("character_selectedequipment", "basicsword;basicshield;helmet_norman");
    s.Add("character_availableskins", "female_a;female_b");
    s.Add("character_perks", "elk_clan;warrior;hunter");
    s.Add("character_homeupgrades", "home_main_0;home_main_1");
    s.Add("career_tags", "3;5;8");
    s.Add("career_choices", "1;0;2;2");
    s.Add("career_adventures", "12;31;44");
    s.Add("career_memories", "MIKLAGARD;TRIBAL_KING");
    s.Add("career_defeatedclans", "4;2;0;1");
    s.Add("career_defeatedreligions", "3;1");
    s.Add("career_huntcounts", "Beaver:2;Elk:1");
    s.Add("career_title_text", "the Unbroken");
    s.Add("career_position_regions", "Home;Thickwood");
    s.Add("career_last_choice_text", lastChoice);
    s.Add("totalstats_bestcharacter", "Hallveig the Grey");
    s.Add("totalstats_bestcharacterdeath", "Hallveig the Grey fell at the ford");
    s.Add("totalstats_defeatedclans", "20;11;6;3");
    s.Add("totalstats_defeatedreligions", "14;9");
    s.Add("totalstats_charactersclan", "3;2;1");
    s.Add("totalstats_charactersreligion", "4;2");
    s.Add("unlocked_items", "0:hunter;2:Beaver");
    s.Add("equipment_persistence", "helmet_norman|necklace_thor");
    s.Add("gameversion", "v-1.3.2(2017.04.11)");
    s.Add("characterdata-genericopponent_0", "101|1|0|Ulf the Raider||basicsword|warrior||6|male_a|male_a_light|1||1");
    s.Add("genericopponent-basename_0", "_raider");
    s.Add("characterdata-genericopponent_1", "102|0|1|Bjorn|||||8|||1||1");
    s.Add("genericopponent-basename_1", "_berserker");
    return p;
  }

  // The cycler had written slot 1, then slot 2; its stored index names slot 2.
  static void Career() {
    File.WriteAllText(Path.Combine(outDir, "career", "SaveSlotCycler_currentSlotIndex.txt"), "2\n");
    Write(Path.Combine("career", "save-1"), PlayedCareer(410, 22, "went to the market"), false, true);
    Write(Path.Combine("career", "save-2"), PlayedCareer(1275, 23, "crossed the ford"), false, true);
  }

  static object Record(Parts p, bool namespaced) {
    if (namespaced) {
      var r = new Skerry.Chronicle.SaveManager.GameSaveData();
      r.booleans = p.booleans;
      r.integers = p.integers;
      r.floats = p.floats;
      r.vector3s = p.vector3s;
      r.strings = p.strings;
      r.checksum = p.checksum;
      return r;
    }
    var g = new global::SaveManager.GameSaveData();
    g.booleans = p.booleans;
    g.integers = p.integers;
    g.floats = p.floats;
    g.vector3s = p.vector3s;
    g.strings = p.strings;
    g.checksum = p.checksum;
    return g;
  }

  static void Slot(string name, Parts p, bool namespaced = true) {
    Write(Path.Combine("slots", name), p, namespaced, p.checksum != null);
  }

  static void Write(string name, Parts p, bool namespaced, bool withChecksum) {
    if (withChecksum) p.checksum = Checksum(p);
    Serialize(name + ".sav", Record(p, namespaced));
    File.WriteAllText(Path.Combine(outDir, name + ".txt"), Dump(p), new UTF8Encoding(false));
  }

  static void Serialize(string file, object graph) {
    using (var stream = File.Create(Path.Combine(outDir, file))) new BinaryFormatter().Serialize(stream, graph);
  }

  // As the older game computed it: the values' own texts in the dictionaries' order, then the constant.
  static string Checksum(Parts p) {
    var text = new StringBuilder();
    if (p.booleans == null) {
      Console.Error.WriteLine("null savedata.booleans");
    } else if (p.booleans.Count > 0) {
      foreach (bool value in p.booleans.Values) text.Append(value.ToString());
    } else {
      text.Append("False");
    }
    if (p.floats != null && p.floats.Count > 0) {
      foreach (float value in p.floats.Values) text.Append(value.ToString());
    } else {
      text.Append("0");
    }
    if (p.strings != null) {
      foreach (string value in p.strings.Values)
        if (value != null) text.Append(value);
    }
    if (p.vector3s != null && p.vector3s.Count > 0) {
      foreach (Point3 value in p.vector3s.Values) text.Append(value.ToString());
    } else {
      text.Append(new Point3(0, 0, 0).ToString());
    }
    if (p.integers != null && p.integers.Count > 0) {
      foreach (int value in p.integers.Values) text.Append(value.ToString());
    } else {
      text.Append("0");
    }
    text.Append(Salt);
    using (var sha = SHA1.Create()) return Convert.ToBase64String(sha.ComputeHash(Encoding.ASCII.GetBytes(text.ToString())));
  }

  // ---- dumps --------------------------------------------------------------------------

  // Bytes beyond ASCII stay as they are (the dump is UTF-8 text, as the string was written);
  // control characters, the quote and the backslash are escaped.
  static string Quote(string s) {
    if (s == null) return "null";
    var bytes = new List<byte>();
    bytes.Add((byte)'"');
    foreach (byte b in Encoding.UTF8.GetBytes(s)) {
      if (b >= 0x80 || (b >= 0x20 && b < 0x7F && b != '"' && b != '\\')) {
        bytes.Add(b);
      } else {
        bytes.AddRange(Encoding.ASCII.GetBytes("\\x" + b.ToString("x2")));
      }
    }
    bytes.Add((byte)'"');
    return Encoding.UTF8.GetString(bytes.ToArray());
  }

  static string Bits(float f) { return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8"); }

  static void Section<T>(StringBuilder sb, string name, Dictionary<string, T> dict, Func<T, string> text) {
    if (dict == null) {
      sb.Append(name).Append(" null\n");
      return;
    }
    sb.Append(name).Append(' ').Append(dict.Count).Append('\n');
    foreach (KeyValuePair<string, T> entry in dict) sb.Append(Quote(entry.Key)).Append(' ').Append(text(entry.Value)).Append('\n');
  }

  static string Dump(Parts p) {
    var sb = new StringBuilder();
    Section(sb, "booleans", p.booleans, v => v ? "true" : "false");
    Section(sb, "integers", p.integers, v => v.ToString());
    Section(sb, "floats", p.floats, v => Bits(v));
    Section(sb, "vector3s", p.vector3s, v => Bits(v.x) + " " + Bits(v.y) + " " + Bits(v.z));
    Section(sb, "strings", p.strings, v => Quote(v));
    sb.Append("checksum ").Append(Quote(p.checksum)).Append('\n');
    return sb.ToString();
  }

  // ---- single strings, as the graveyard file holds its text -------------------------

  static void Strings() {
    var texts = new List<KeyValuePair<string, string>> {
      new KeyValuePair<string, string>("empty", ""),
      new KeyValuePair<string, string>("short", "Hallveig"),
      new KeyValuePair<string, string>("unicode", "Þórr ok Óðinn — ᚠᚢᚦ 🪓 北欧"),
      new KeyValuePair<string, string>("graveyard", "{\"0\":\"{\\\"name\\\":\\\"Hallveig the Grey\\\",\\\"glory\\\":48200}\"}"),
      new KeyValuePair<string, string>("127-bytes", Repeat("a", 127)),
      new KeyValuePair<string, string>("128-bytes", Repeat("b", 128)),
      new KeyValuePair<string, string>("16383-bytes", Repeat("c", 16383)),
      new KeyValuePair<string, string>("16384-bytes", Repeat("ö", 8192)),
    };
    foreach (var text in texts) {
      Serialize(Path.Combine("strings", text.Key + ".sav"), text.Value);
      File.WriteAllText(Path.Combine(outDir, "strings", text.Key + ".txt"), Quote(text.Value) + "\n", new UTF8Encoding(false));
    }
  }

  // ---- records the reader must refuse --------------------------------------------------

  static void Refused() {
    var ordinal = FewEntries();
    ordinal.integers = new Dictionary<string, int>(ordinal.integers, StringComparer.Ordinal);
    Serialize(Path.Combine("refused", "ordinal-comparer.sav"), Record(ordinal, true));

    var ignoreCase = FewEntries();
    ignoreCase.strings = new Dictionary<string, string>(ignoreCase.strings, StringComparer.OrdinalIgnoreCase);
    Serialize(Path.Combine("refused", "ignore-case-comparer.sav"), Record(ignoreCase, true));

    var four = new Skerry.Chronicle.FourAxes.SaveManager.GameSaveData();
    four.vector3s.Add("camp", new Point4(1, 2, 3, 4));
    Serialize(Path.Combine("refused", "four-axes.sav"), four);

    var doubleAxes = new Skerry.Chronicle.DoubleAxes.SaveManager.GameSaveData();
    doubleAxes.vector3s.Add("camp", new Point3d(1, 2, 3));
    Serialize(Path.Combine("refused", "double-axes.sav"), doubleAxes);

    var doubles = new Skerry.Chronicle.DoubleFloats.SaveManager.GameSaveData();
    doubles.floats.Add("career_positions_home--x", 1.5);
    Serialize(Path.Combine("refused", "double-floats.sav"), doubles);

    var extra = new Skerry.Chronicle.ExtraMember.SaveManager.GameSaveData();
    extra.integers.Add("career_money", 5);
    Serialize(Path.Combine("refused", "extra-member.sav"), extra);

    var sorted = new Skerry.Chronicle.SortedIntegers.SaveManager.GameSaveData();
    sorted.integers.Add("career_money", 5);
    Serialize(Path.Combine("refused", "sorted-integers.sav"), sorted);

    Serialize(Path.Combine("refused", "other-record.sav"), new Skerry.Chronicle.OtherRecord.SaveManager.GameSaveData());
    Serialize(Path.Combine("refused", "a-string.sav"), "not a slot record");
  }
}
