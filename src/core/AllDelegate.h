// AllDelegate: the payload records of the event bus's typed events.
//
// Each record is a value type that names itself with SKEWERS_TYPE, so the bus delivers it
// under the record's simple name ("GameEndUIPop"), or that name + "_" + an extra key. Fields
// keep the game's names, in declaration order; every field starts at its default.
#pragma once

#include <cstdint>

#include "platform/base/Math.h"
#include "platform/base/TypeInfo.h"

namespace skewers {

class AllDelegate {
 public:
  AllDelegate() = default;

  /// Fired by nobody; listened to by nobody.
  struct GameEntry {
    SKEWERS_TYPE(GameEntry, void, "Quil.AllDelegate+GameEntry")

   public:
    std::int32_t currentLevel = 0;
    bool isCurrentLevelRnd = false;

    GameEntry() = default;
    GameEntry(std::int32_t currentLevel_, bool isCurrentLevelRnd_)
        : currentLevel(currentLevel_), isCurrentLevelRnd(isCurrentLevelRnd_) {}
    virtual ~GameEntry() = default;
    GameEntry(const GameEntry&) = default;
    GameEntry& operator=(const GameEntry&) = default;
    bool operator==(const GameEntry&) const = default;
  };

  /// A new game begins: fired by the process machine when it activates NewGaming.
  struct GameStartNew {
    SKEWERS_TYPE(GameStartNew, void, "Quil.AllDelegate+GameStartNew")

   public:
    std::int32_t currentLevel = 0;
    bool lastIsWin = false;

    GameStartNew() = default;
    GameStartNew(std::int32_t currentLevel_, bool lastIsWin_)
        : currentLevel(currentLevel_), lastIsWin(lastIsWin_) {}
    virtual ~GameStartNew() = default;
    GameStartNew(const GameStartNew&) = default;
    GameStartNew& operator=(const GameStartNew&) = default;
    bool operator==(const GameStartNew&) const = default;
  };

  /// Before a new game: fired and awaited by the process machine when it enters NewGaming.
  struct BeforeGameStart {
    SKEWERS_TYPE(BeforeGameStart, void, "Quil.AllDelegate+BeforeGameStart")

   public:
    bool lastIsWin = false;
    std::int32_t currentLevel = 0;
    bool isCurrentLevelRnd = false;

    BeforeGameStart() = default;
    BeforeGameStart(bool lastIsWin_, std::int32_t currentLevel_, bool isCurrentLevelRnd_)
        : lastIsWin(lastIsWin_), currentLevel(currentLevel_), isCurrentLevelRnd(isCurrentLevelRnd_) {}
    virtual ~BeforeGameStart() = default;
    BeforeGameStart(const BeforeGameStart&) = default;
    BeforeGameStart& operator=(const BeforeGameStart&) = default;
    bool operator==(const BeforeGameStart&) const = default;
  };

  /// A game ended: fired and awaited by the process machine when it enters an end state.
  struct GameEnd {
    SKEWERS_TYPE(GameEnd, void, "Quil.AllDelegate+GameEnd")

   public:
    std::int32_t currentLevel = 0;
    bool is2ndLose = false;
    bool isToSettle = false;

    GameEnd() = default;
    GameEnd(std::int32_t currentLevel_, bool is2ndLose_, bool isToSettle_)
        : currentLevel(currentLevel_), is2ndLose(is2ndLose_), isToSettle(isToSettle_) {}
    virtual ~GameEnd() = default;
    GameEnd(const GameEnd&) = default;
    GameEnd& operator=(const GameEnd&) = default;
    bool operator==(const GameEnd&) const = default;
  };

  /// The end window may open: fired by the process machine when it activates an end state;
  /// the rate-my-app prompt listens.
  struct GameEndUIPop {
    SKEWERS_TYPE(GameEndUIPop, void, "Quil.AllDelegate+GameEndUIPop")

   public:
    std::int32_t currentLevel = 0;
    bool is2ndLose = false;
    bool isWin = false;

    GameEndUIPop() = default;
    GameEndUIPop(std::int32_t currentLevel_, bool is2ndLose_, bool isWin_)
        : currentLevel(currentLevel_), is2ndLose(is2ndLose_), isWin(isWin_) {}
    virtual ~GameEndUIPop() = default;
    GameEndUIPop(const GameEndUIPop&) = default;
    GameEndUIPop& operator=(const GameEndUIPop&) = default;
    bool operator==(const GameEndUIPop&) const = default;
  };

  /// Back at the main menu: fired by the process machine when it activates MainMenu.
  struct GameMainMenu {
    SKEWERS_TYPE(GameMainMenu, void, "Quil.AllDelegate+GameMainMenu")

   public:

    GameMainMenu() = default;
    virtual ~GameMainMenu() = default;
    GameMainMenu(const GameMainMenu&) = default;
    GameMainMenu& operator=(const GameMainMenu&) = default;
    bool operator==(const GameMainMenu&) const = default;
  };

  /// A revived game begins: fired by the process machine when it activates ReviveGameing.
  struct GameStartRevive {
    SKEWERS_TYPE(GameStartRevive, void, "Quil.AllDelegate+GameStartRevive")

   public:
    Vector3 positon{};

    GameStartRevive() = default;
    explicit GameStartRevive(Vector3 positon_) : positon(positon_) {}
    virtual ~GameStartRevive() = default;
    GameStartRevive(const GameStartRevive&) = default;
    GameStartRevive& operator=(const GameStartRevive&) = default;
    bool operator==(const GameStartRevive&) const = default;
  };

  /// Fired by nobody; listened to by nobody.
  struct Level_LoseGenerate {
    SKEWERS_TYPE(Level_LoseGenerate, void, "Quil.AllDelegate+Level_LoseGenerate")

   public:
    bool isStart = false;

    Level_LoseGenerate() = default;
    explicit Level_LoseGenerate(bool isStart_) : isStart(isStart_) {}
    virtual ~Level_LoseGenerate() = default;
    Level_LoseGenerate(const Level_LoseGenerate&) = default;
    Level_LoseGenerate& operator=(const Level_LoseGenerate&) = default;
    bool operator==(const Level_LoseGenerate&) const = default;
  };

  /// Fired by nobody; listened to by nobody.
  struct Level_ChangeCompTier {
    SKEWERS_TYPE(Level_ChangeCompTier, void, "Quil.AllDelegate+Level_ChangeCompTier")

   public:
    std::int32_t compTier = 0;

    Level_ChangeCompTier() = default;
    explicit Level_ChangeCompTier(std::int32_t compTier_) : compTier(compTier_) {}
    virtual ~Level_ChangeCompTier() = default;
    Level_ChangeCompTier(const Level_ChangeCompTier&) = default;
    Level_ChangeCompTier& operator=(const Level_ChangeCompTier&) = default;
    bool operator==(const Level_ChangeCompTier&) const = default;
  };

  /// Fired by nobody; listened to by nobody.
  struct Level_ChangeScore {
    SKEWERS_TYPE(Level_ChangeScore, void, "Quil.AllDelegate+Level_ChangeScore")

   public:
    std::int32_t score = 0;

    Level_ChangeScore() = default;
    explicit Level_ChangeScore(std::int32_t score_) : score(score_) {}
    virtual ~Level_ChangeScore() = default;
    Level_ChangeScore(const Level_ChangeScore&) = default;
    Level_ChangeScore& operator=(const Level_ChangeScore&) = default;
    bool operator==(const Level_ChangeScore&) const = default;
  };

  /// Fired by nobody; listened to by nobody.
  struct Level_ChangeExp {
    SKEWERS_TYPE(Level_ChangeExp, void, "Quil.AllDelegate+Level_ChangeExp")

   public:
    float value = 0;

    Level_ChangeExp() = default;
    explicit Level_ChangeExp(float value_) : value(value_) {}
    virtual ~Level_ChangeExp() = default;
    Level_ChangeExp(const Level_ChangeExp&) = default;
    Level_ChangeExp& operator=(const Level_ChangeExp&) = default;
    bool operator==(const Level_ChangeExp&) const = default;
  };
};

}  // namespace skewers
