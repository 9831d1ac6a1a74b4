// One plugin whose texts the build passes in: PLUGIN_GUID, PLUGIN_NAME, PLUGIN_VERSION.
using BepInEx;

namespace Example.Single
{
    [BepInPlugin(Texts.Guid, Texts.Name, Texts.Version)]
    public class Plugin : BaseUnityPlugin
    {
    }
}
