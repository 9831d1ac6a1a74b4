// A plugin whose assembly defines the attribute itself, so its constructor is a method of this
// assembly rather than a reference to another one; and an attribute of the same name elsewhere.
using System;

namespace BepInEx
{
    [AttributeUsage(AttributeTargets.Class)]
    public class BepInPlugin : Attribute
    {
        public BepInPlugin(string guid, string name, string version) { }
    }
}

namespace Other
{
    [AttributeUsage(AttributeTargets.Class)]
    public class BepInPlugin : Attribute
    {
        public BepInPlugin(string guid, string name, string version) { }
    }

    [BepInEx.BepInPlugin("com.example.own", "Own Attribute", "2.0.0")]
    public class OwnPlugin
    {
    }

    [Other.BepInPlugin("com.example.other", "Not A Plugin", "1.0.0")]
    public class Decoy
    {
    }

    [BepInEx.BepInPlugin("com.example.nulls", null, "1.0.0")]
    public class NullName
    {
    }
}
