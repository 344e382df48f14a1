/*
 * Loads the store asset with a callback that looks a model name up in the factory and wraps its
 * index in a prefab that builds the car on request.
 */
#include "content/cars/StoreCatalog.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace content {

std::shared_ptr<const game::GameStoreScriptable> LoadStoreCatalog(
    const std::shared_ptr<const CarFactory>& factory) {
  const auto resolve = [factory](const std::string& model) -> engine::Prefab {
    const std::vector<CarModel>& models = factory->models();
    for (std::size_t i = 0; i < models.size(); ++i) {
      if (models[i].name != model) continue;
      const int index = static_cast<int>(i);
      // The prefab holds a share of the factory, so it can still build after this function has
      // returned.
      return engine::Prefab{model,
                            [factory, index](engine::Transform* parent) -> engine::GameObject& {
                              return factory->Build(index, parent);
                            }};
    }
    // An unknown name gives a default prefab, not an error.
    return {};
  };
  std::optional<game::GameStoreScriptable> catalog =
      game::GameStoreScriptable::Load(game::GameStoreScriptable::kAssetName, resolve);
  if (!catalog) throw std::runtime_error("the store catalog could not be read");
  return std::make_shared<const game::GameStoreScriptable>(std::move(*catalog));
}

}  // namespace content
