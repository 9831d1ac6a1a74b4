// A stand-in for the plugin loader's library: only the attribute plugins carry and their base class.
using System;

namespace BepInEx
{
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = false)]
    public class BepInPlugin : Attribute
    {
        public BepInPlugin(string GUID, string Name, string Version)
        {
            this.GUID = GUID;
            this.Name = Name;
            this.Version = Version;
        }

        public string GUID { get; }
        public string Name { get; }
        public string Version { get; }
    }

    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public class BepInDependency : Attribute
    {
        public BepInDependency(string DependencyGUID) { this.DependencyGUID = DependencyGUID; }

        public string DependencyGUID { get; }
    }

    public abstract class BaseUnityPlugin
    {
    }
}
