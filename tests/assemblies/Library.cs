// A library that plugins use but that holds none: hook assemblies and shared code.
using System;
using BepInEx;

namespace On.Example
{
    [Obsolete("Hooks only")]
    public class Hooks : BaseUnityPlugin
    {
        public static event Action Loaded;

        public static void Raise() { Loaded?.Invoke(); }
    }
}
