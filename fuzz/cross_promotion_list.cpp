// The cross-promotion list as the panel reads it: its entries (TovikCrossPromotionItem) read with
// JsonHelper, the weighted choice over them, and the local file name taken from the chosen video's
// address. Any text gives a list that is written and read back the same; whenever there is a
// range to draw from, every draw in it chooses an entry, never the app's own; and a name taken as
// a plain file name stays a file of the data folder itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "services/JsonHelper.h"
#include "services/TovikCrossPromotion.h"
#include "services/TovikCrossPromotionItem.h"

namespace {

using TovikSDK::JsonHelper;
using TovikSDK::TovikCrossPromotion;
using TovikSDK::TovikCrossPromotionItem;

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void CheckFileName(const TovikCrossPromotionItem& item)
{
    const std::string name = TovikCrossPromotion::GetFilename(item.videoUrl);
    if (!TovikCrossPromotion::IsPlainFileName(name))
        return;
    const std::filesystem::path folder = "/data";
    const std::filesystem::path dest = folder / name;
    Check(dest.parent_path() == folder && dest.filename() == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kestrel::Engine* engine = [] {
        kestrel::Log::SetStderrEnabled(false);
        return new kestrel::Engine();
    }();
    kestrel::Engine::Scope scope(*engine);
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::vector<TovikCrossPromotionItem> items = JsonHelper::FromJson<TovikCrossPromotionItem>(text);
    const std::string written = JsonHelper::ToJson(items);
    Check(JsonHelper::ToJson(JsonHelper::FromJson<TovikCrossPromotionItem>(written)) == written);

    // The lowest, a middle and the highest draw of the range.
    const std::string own = kestrel::Platform::AppIdentifier();
    for (int pick = 0; pick < 3; ++pick) {
        bool drew = false;
        auto chosen = TovikCrossPromotionItem::ChooseByWeight(items, own, [&](int64_t total) {
            Check(total > 0);
            drew = true;
            return pick == 0 ? 0 : pick == 1 ? total / 2 : total - 1;
        });
        Check(drew == chosen.has_value());
        if (chosen) {
            Check(chosen->identifier != own);
            CheckFileName(*chosen);
        }
    }
    // The panel's own call, with the engine's random source.
    if (auto chosen = TovikCrossPromotionItem::CreateFromJSON(text))
        CheckFileName(*chosen);
    kestrel::Log::FlushRepeated();
    return 0;
}
