#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace kelvard::tools {

// One problem in the shipped content: the file, where in it (a line or a key)
// and what is wrong.
struct ContentFault {
  std::string file;
  std::string where;
  std::string message;

  std::string ToString() const;
};

// Loads every data file the game reads that it knows the shape of and checks
// that ids are unique, references resolve and values are in range.
class ContentValidator {
 public:
  explicit ContentValidator(std::filesystem::path dataRoot);

  // Runs every check; the faults found, in the order found.
  const std::vector<ContentFault>& Run();
  const std::vector<ContentFault>& faults() const { return faults_; }
  int filesChecked() const { return filesChecked_; }

 private:
  void CheckAdventureContent();
  void CheckPerks();
  void CheckPerkReferences();
  void CheckItems();
  void CheckShopOffers();
  void CheckJsonFiles();
  void CheckScene(const std::filesystem::path& file, const std::string& text);
  // Textures, models, clips, sounds and templates that scenes, templates,
  // model parts and the item table name, and the data lacks.
  void CheckAssetReferences();
  void CheckSoundClips(const std::filesystem::path& file, const std::string& text);
  // What the components of a scene or template name: resources, objects of
  // the scene, the lists the game needs filled, camera bounds in order.
  void CheckSceneNames(const std::filesystem::path& file, const platform::Json& scene);
  void CheckComponentValues(const std::filesystem::path& file, const std::string& where, const platform::Json& component,
                            const platform::Json& scene);

  void Fault(const std::filesystem::path& file, std::string where, std::string message);
  std::string Relative(const std::filesystem::path& file) const;

  std::filesystem::path root_;
  std::vector<ContentFault> faults_;
  int filesChecked_ = 0;
};

}  // namespace kelvard::tools
