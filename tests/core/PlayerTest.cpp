/*
 * Follows the Player through a whole life: questions about its data, starting a character, saving,
 * dying, resuming a game and reacting to save synchronisation. The static Player calls work on the
 * current player and its controller, and the tests read the outcome from those objects, the stored
 * JSON, the active scene and the dialogs. Resuming depends on the saved player state, on whether
 * the character lives, on the region and on a stored mark for a clean exit. Scene loads, and the
 * answers to synchronisation events, show up after a frame has run, so the tests advance the
 * engine before checking them.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "online/SocialManager.h"
#include "presentation/LoadingScreen.h"
#include "rules/Experience.h"

namespace kelvard::test {
namespace {

using State = PlayerData::State;

class PlayerTest : public CoreTest {
 protected:
  // Called by the tests instead of SetUp, because some need to work without a player and others
  // must register their scenes before the managers exist.
  Managers StartRun() {
    Managers m = MakeManagers();
    Player::Load();
    return m;
  }
};

TEST_F(PlayerTest, QuestionsWithoutAPlayerAreAllFalse) {
  Engine();
  EXPECT_EQ(Player::Instance(), nullptr);
  EXPECT_EQ(Player::GetCharacterData(), nullptr);
  EXPECT_EQ(Player::GetCareerData(), nullptr);
  EXPECT_EQ(Player::GetPlayerData(), nullptr);
  EXPECT_FALSE(Player::HasMemory("HUNTED_ANY"));
  EXPECT_FALSE(Player::HasTag(Adventure::Tag::Honor, 0));
  EXPECT_FALSE(Player::HasMoney(0));
  // Without a controller even a negative price is refused, whereas a controller accepts it as
  // already paid.
  EXPECT_FALSE(Player::PaySilver(-5));
  EXPECT_FALSE(Player::PayEpic(1));
  // These three return nothing to check; the test is that they do no harm when there is no player.
  Player::AddEpic(5);
  Player::AddMoney(5);
  Player::Save();
}

TEST_F(PlayerTest, HasTagCountsAtLeastOnce) {
  auto m = StartRun();
  struct Case {
    int held;
    int asked;
    bool expected;
  };
  // The requested count is effectively raised to at least one: asking for 0 or -3 with none held
  // is false, and asking for 0 with one held is true. Above that it is a minimum, so one held does
  // not satisfy two.
  const Case cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, true}, {1, 2, false}, {2, 2, true}, {0, -3, false}};
  for (const auto& c : cases) {
    m.controller->careerData->tags.assign(static_cast<std::size_t>(c.held), Adventure::Tag::Honor);
    EXPECT_EQ(Player::HasTag(Adventure::Tag::Honor, c.asked), c.expected) << c.held << " held, " << c.asked;
  }
  m.controller->careerData->memories = {"MIKLAGARD"};
  m.controller->characterData->perks = {"elk_clan"};
  m.controller->careerData->money = 30;
  EXPECT_TRUE(Player::HasMemory("MIKLAGARD"));
  EXPECT_TRUE(Player::HasPerk("elk_clan"));
  EXPECT_FALSE(Player::HasPerk("bear_clan"));
  // The limit is inclusive: 30 held covers 30 but not 31.
  EXPECT_TRUE(Player::HasMoney(30));
  EXPECT_FALSE(Player::HasMoney(31));
}

TEST_F(PlayerTest, SetNewCharacterStartsALifeAtLevelOne) {
  auto m = StartRun();
  m.player->totalStats->gamesStarted = 4;
  m.controller->careerData->tags = {Adventure::Tag::Cruel};
  auto created = std::make_shared<CharacterData>();
  // The chosen starting level is converted into experience. Level 3 becomes the cost of levels 1
  // and 2, 1200 together, while the level itself goes back to 1.
  created->level = 3;
  created->gender = Gender::Female;
  created->clan = Clan::Bear;

  Player::SetNewCharacter(created);

  // The controller adopts the very object passed in, so the caller's pointer keeps showing the
  // live character.
  EXPECT_EQ(m.controller->characterData.get(), created.get());
  EXPECT_TRUE(created->isAlive);
  // The id follows the count of started games: four earlier games make this one number 5.
  EXPECT_EQ(created->id, 5);
  EXPECT_EQ(created->level, 1);
  EXPECT_EQ(m.controller->careerData->experience, 1200);
  EXPECT_EQ(m.controller->careerData->experience,
            Experience::GetExpForNextLevel(1, 3) + Experience::GetExpForNextLevel(2, 3));
  EXPECT_TRUE(m.controller->careerData->tags.empty()) << "a new life has a new career";
  EXPECT_EQ(m.player->totalStats->gamesStarted, 5);
  EXPECT_EQ(m.player->totalStats->charactersClan[static_cast<int>(Clan::Bear)], 1);
  EXPECT_EQ(m.player->playerData->preferredGender, Gender::Female);
}

TEST_F(PlayerTest, SetNewCharacterAtLevelOneHasNoExperience) {
  auto m = StartRun();
  auto created = std::make_shared<CharacterData>();
  created->level = 1;
  Player::SetNewCharacter(created);
  // Level 1 has no earlier levels to pay for, so the sum is empty.
  EXPECT_EQ(m.controller->careerData->experience, 0);
  EXPECT_EQ(created->id, 1);
}

TEST_F(PlayerTest, ANewLifeKeepsTheAccountRecords) {
  auto m = StartRun();
  // Points, achievements and statistics belong to the account. Starting a character replaces the
  // career but must carry these into the next save.
  m.player->playerData->epicPoints = 77;
  SaveManager::LocalSave()->completedAchievements = "1";
  Player::SetNewCharacter(std::make_shared<CharacterData>());
  SaveManager::Save(false);
  const auto j = platform::json::Parse(StoredText());
  EXPECT_EQ(j["playerData"]["epicPoints"], 77);
  EXPECT_EQ(j["completedAchievements"], "1");
  EXPECT_EQ(j["totalStats"]["gamesStarted"], 1);
}

TEST_F(PlayerTest, SaveDataWaitsForTheSplash) {
  auto m = StartRun();
  m.player->SaveData(false);
  // Reads the raw setting to show that no save was written at all, rather than one with old
  // content.
  EXPECT_FALSE(platform::EncryptedSettings::GetRaw(SaveManager::saveKeyLocal).has_value());
  FinishSplash();
  LogCapture log;
  m.player->SaveData(false);
  EXPECT_TRUE(log.Contains("SaveData"));
  EXPECT_TRUE(platform::EncryptedSettings::GetRaw(SaveManager::saveKeyLocal).has_value());
}

TEST_F(PlayerTest, SaveDataSkipsTheTestScenes) {
  UseScenes({"Splash", "TestArea"});
  auto m = StartRun();
  // Finishes the splash first, so that the scene is what holds the save back and not the wait
  // tested above.
  FinishSplash();
  platform::SceneManager::LoadScene("TestArea");
  engine_->RunFrames(1);
  ASSERT_EQ(ActiveScene(), "TestArea");
  m.player->SaveData(true);
  EXPECT_FALSE(platform::EncryptedSettings::GetRaw(SaveManager::saveKeyLocal).has_value());
}

TEST_F(PlayerTest, GoingToTheBackgroundMarksACleanExitAndSaves) {
  auto m = StartRun();
  FinishSplash();
  m.controller->careerData->money = 4321;
  m.player->OnApplicationPause(true);
  EXPECT_EQ(platform::PlayerSettings::GetInt(Player::kExitGracefullyKey), 1);
  EXPECT_EQ(platform::json::Parse(StoredText())["careerData"]["money"], 4321);
  m.player->OnApplicationPause(false);
  // The fallback of 7 tells a stored 0 apart from an absent key, which a fallback of 0 would hide.
  EXPECT_EQ(platform::PlayerSettings::GetInt(Player::kExitGracefullyKey, 7), 0);
}

TEST_F(PlayerTest, DieRecordsTheDeath) {
  auto m = StartRun();
  auto& social = platform::GameObject::Create("Social").AddComponent<SocialManager>();
  // The social component was added after Player::Load, so its lists have not been filled by the
  // load chain.
  social.LoadCompletedV2();
  m.controller->characterData->name = "Ulf";
  m.controller->characterData->isAlive = true;
  m.controller->careerData->glory = 40;
  m.controller->careerData->money = 9;
  m.player->Die(15);
  EXPECT_FALSE(m.controller->characterData->isAlive);
  EXPECT_EQ(m.player->totalStats->deaths, 1);
  EXPECT_EQ(m.player->totalStats->moneyTakenToGrave, 9);
  // The best death comes from the argument to Die, 15, and not from the career's glory of 40.
  EXPECT_EQ(m.player->totalStats->bestDeath, 15);
  EXPECT_TRUE(m.player->totalStats->bestCharacter.starts_with("Ulf "));
  EXPECT_TRUE(social.IsAchievementCompleted(SocialManager::Achievement::Mortality));
  // Die itself does not save; the first death's reward does, with the completion in it.
  const auto stored = platform::json::Parse(StoredText());
  EXPECT_EQ(stored["completedAchievements"], "1");
  // The reward has already changed the live balance, so equality shows that the save was written
  // after the points were added.
  EXPECT_EQ(stored["playerData"]["epicPoints"], m.player->playerData->epicPoints);
}

TEST_F(PlayerTest, EraseCareerDataResetsTheLife) {
  auto m = StartRun();
  FinishSplash();
  m.controller->careerData->glory = 500;
  m.controller->characterData->name = "Ulf";
  m.player->EraseCareerData();
  EXPECT_EQ(m.controller->careerData->glory, 0);
  EXPECT_EQ(m.controller->characterData->name, "");
  // The blank career is stored as well, so loading afterwards cannot bring the old glory back.
  EXPECT_EQ(platform::json::Parse(StoredText())["careerData"]["glory"], 0);
}

// ---- resume ----------------------------------------------------------------

class ContinueGameTest : public PlayerTest {
 protected:
  // Prepares a resumable game: scenes before managers, then the state, a living or dead character
  // and a clean exit mark. The loading screen fields are static and would otherwise carry values
  // over from an earlier test.
  Managers Resume(State state, bool alive = true) {
    UseScenes({"Splash", "GameLoader", "MainMenu", "Home", "RuinedVillage", "ForeignStronghold", "Thickwood",
               "Funeral-1"});
    Managers m = StartRun();
    m.player->playerData->playerState = state;
    m.controller->characterData->isAlive = alive;
    platform::PlayerSettings::SetInt(Player::kExitGracefullyKey, 1);
    LoadingScreen::loading = false;
    LoadingScreen::text.reset();
    return m;
  }
  // The load is only requested by ContinueGame; the frame lets it take effect before the active
  // scene is read.
  std::string Continue() {
    Player::ContinueGame();
    engine_->RunFrames(1);
    return ActiveScene();
  }
};

TEST_F(ContinueGameTest, HomeLoadsTheCurrentRegion) {
  Resume(State::Home);
  Region::current = RegionId::RuinedVillage;
  EXPECT_EQ(Continue(), "RuinedVillage");
  EXPECT_TRUE(LoadingScreen::loading);
  EXPECT_EQ(LoadingScreen::text, "Resuming game...");
  // Resuming uses up the clean mark. It stays 0 while the game runs, so a crash before the next
  // proper exit is noticed.
  EXPECT_EQ(platform::PlayerSettings::GetInt(Player::kExitGracefullyKey, 7), 0);
}

TEST_F(ContinueGameTest, HomeWithUndefinedRegionLoadsHome) {
  auto m = Resume(State::Home);
  Region::current = RegionId::Undefined;
  EXPECT_EQ(Continue(), "Home");
  // The fallback is written to the career and to the current region too, which leaves neither of
  // them undefined after the load.
  EXPECT_EQ(m.controller->careerData->lastRegion, RegionId::Home);
  EXPECT_EQ(Region::current, RegionId::Home);
}

TEST_F(ContinueGameTest, FuneralLoadsTheFuneralScene) {
  // The character is dead here, yet the funeral state must win over the rule that sends the dead
  // to the title.
  Resume(State::Funeral, /*alive=*/false);
  EXPECT_EQ(Continue(), "Funeral-1");
  EXPECT_EQ(LoadingScreen::text, "Obituary");
}

TEST_F(ContinueGameTest, AnUncleanExitGoesToTheTitle) {
  Resume(State::Home);
  platform::PlayerSettings::SetInt(Player::kExitGracefullyKey, 0);
  LogCapture log;
  EXPECT_EQ(Continue(), "MainMenu");
  EXPECT_EQ(LoadingScreen::text, "Oops.");
  // Set back to 1 on the way to the title; otherwise every later attempt to continue would be
  // turned away as well.
  EXPECT_EQ(platform::PlayerSettings::GetInt(Player::kExitGracefullyKey), 1);
  EXPECT_TRUE(log.Contains("Did not exit gracefully last time, loading into main menu."));
}

TEST_F(ContinueGameTest, AnAbsentMarkCountsAsClean) {
  Resume(State::Home);
  // An absent key is not the same as a stored 0, which would lead to the title menu.
  platform::PlayerSettings::DeleteKey(Player::kExitGracefullyKey);
  EXPECT_EQ(Continue(), "Home");
}

TEST_F(ContinueGameTest, GameOverOrADeadCharacterGoesToTheTitle) {
  // The character is alive here, so the state alone is enough to reach the title; the next test
  // shows the same for death alone.
  Resume(State::GameOver);
  EXPECT_EQ(Continue(), "MainMenu");
  EXPECT_EQ(LoadingScreen::text, "Title Menu");
}

TEST_F(ContinueGameTest, ADeadCharacterInAnAdventureGoesToTheTitle) {
  Resume(State::Adventure, /*alive=*/false);
  EXPECT_EQ(Continue(), "MainMenu");
}

TEST_F(ContinueGameTest, AFailedAdventureRestoreFallsBackToTheRegionOfTheCareer) {
  // A combat state needs the last choice to restart from, and none is set, so the restore fails.
  auto m = Resume(State::CombatIntro);
  // Differs from the other regions in play, which shows that recovery reads the career's last
  // region.
  m.controller->careerData->lastRegion = RegionId::Thickwood;
  LogCapture log;
  EXPECT_EQ(Continue(), "Thickwood");
  EXPECT_EQ(LoadingScreen::text, "Error\nerror\ntrying to recover...");
  EXPECT_TRUE(log.Contains("No last choice defined for combat!")) << "a fight cannot start again without its choice";
  EXPECT_EQ(platform::PlayerSettings::GetInt(Player::kExitGracefullyKey, 7), 0);
}

TEST_F(ContinueGameTest, TheResumeUnpauses) {
  Resume(State::Home);
  // Home is loaded beforehand so that the resume finds its target scene already active; the pause
  // must be lifted even though no load takes place.
  platform::SceneManager::LoadScene("Home");
  engine_->RunFrames(1);
  Game::SetIsPaused(true);
  ASSERT_TRUE(Game::IsPaused());
  EXPECT_EQ(Continue(), "Home");
  EXPECT_FALSE(Game::IsPaused());
  EXPECT_FALSE(LoadingScreen::loading) << "no loading screen when the scene is already up";
}

// ---- synchronisation events ---------------------------------------------------

TEST_F(PlayerTest, ALogOutStopsSavingUntilTheNextLoad) {
  auto m = StartRun();
  // Logging out clears the loaded flag, and saving does nothing while it is clear, so no data is
  // written until a new load sets it again.
  SaveManager::LoggedOut.Raise();
  EXPECT_FALSE(m.player->IsLoaded());
  SaveManager::Save(false);
  EXPECT_FALSE(platform::EncryptedSettings::GetRaw(SaveManager::saveKeyLocal).has_value());
  Player::Load();
  EXPECT_TRUE(m.player->IsLoaded());
}

TEST_F(PlayerTest, AConflictInTheStartUpScenesBeforeTheFirstSyncReloadsSilently) {
  UseScenes({"Splash", "GameLoader", "MainMenu"});
  auto m = StartRun();
  platform::SceneManager::LoadScene("GameLoader");
  engine_->RunFrames(1);
  auto dialogs = MakeDialogs();
  auto replacement = std::make_shared<GameSaveState>();
  replacement->playerData->epicPoints = 999;
  // Parks the server's version as the pending save. The value 999 is easy to recognise, so it
  // shows which of the two saves the player holds.
  SaveManager::SetSaveGameTemp(replacement);
  SaveManager::SyncConflicted.Raise();
  engine_->RunFrames(1);
  EXPECT_EQ(m.player->playerData->epicPoints, 999);
  // The dialogs exist at this point, so an invisible one means that no question was asked.
  EXPECT_FALSE(dialogs.manager->IsVisible());
  EXPECT_FALSE(Game::IsPaused());
}

TEST_F(PlayerTest, ALaterConflictPausesAndAsksToReload) {
  UseScenes({"Splash", "GameLoader", "MainMenu", "Home"});
  auto m = StartRun();
  platform::SceneManager::LoadScene("Home");
  engine_->RunFrames(1);
  auto dialogs = MakeDialogs();
  // With a sync already answered and Home active, the same conflict now has to ask before
  // replacing the data.
  SaveManager::SyncSucceeded.Raise();  // the first sync was answered
  auto replacement = std::make_shared<GameSaveState>();
  replacement->playerData->epicPoints = 999;
  SaveManager::SetSaveGameTemp(replacement);

  SaveManager::SyncConflicted.Raise();
  engine_->RunFrames(1);
  EXPECT_TRUE(Game::IsPaused());
  ASSERT_TRUE(dialogs.manager->IsVisible());
  EXPECT_EQ(dialogs.title->text, "Save conflict");
  EXPECT_EQ(dialogs.message->text, "Game data has changed, and the game needs to reload.");
  EXPECT_EQ(dialogs.primaryText->text, "RELOAD");
  EXPECT_NE(m.player->playerData->epicPoints, 999) << "nothing reloads before the answer";

  // The answer triggers the whole sequence: the pending save is loaded, the pause ends and the
  // title menu opens.
  dialogs.primary->Click();
  engine_->RunFrames(1);
  EXPECT_EQ(m.player->playerData->epicPoints, 999);
  EXPECT_FALSE(Game::IsPaused());
  EXPECT_EQ(ActiveScene(), "MainMenu");
}

TEST_F(PlayerTest, ADifferentSaveInstanceAsksCloudOrDevice) {
  UseScenes({"Splash", "GameLoader", "MainMenu", "Home"});
  StartRun();
  auto dialogs = MakeDialogs();
  SaveManager::SyncedToDifferentSaveInstance.Raise();
  engine_->RunFrames(1);
  ASSERT_TRUE(dialogs.manager->IsVisible());
  EXPECT_EQ(dialogs.title->text, "Save conflict");
  EXPECT_EQ(dialogs.primaryText->text, "Cloud");
  EXPECT_EQ(dialogs.secondaryText->text, "Device");

  // The first answer leads to a second dialog on the same controls, a notice with a single
  // confirmation, and the title menu is reached after that one is closed.
  dialogs.primary->Click();
  engine_->RunFrames(1);
  EXPECT_EQ(dialogs.title->text, "Game Loaded");
  EXPECT_EQ(dialogs.primaryText->text, "OK");
  dialogs.primary->Click();
  engine_->RunFrames(1);
  EXPECT_EQ(ActiveScene(), "MainMenu");
}

}  // namespace
}  // namespace kelvard::test
