// Two plugins in one assembly, one with its texts in constants, beside a dependency attribute.
using BepInEx;

namespace Example.Trash
{
    [BepInPlugin(Guid, Name, Version)]
    [BepInDependency("com.example.jotunn")]
    public class TrashPlugin : BaseUnityPlugin
    {
        public const string Guid = "com.example.trashitems";
        public const string Name = "Trash Items Mod";
        public const string Version = "1.2.10";
    }

    [BepInPlugin("com.example.trashitems.extras", "Trash Extras", "0.3.0")]
    public class ExtrasPlugin : BaseUnityPlugin
    {
    }

    public class Helper
    {
    }
}
